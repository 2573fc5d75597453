// Where a pitch-following effect takes its note from (the audio, MIDI or a fixed note), with a
// drop-down of the key-lock settings, and the one-line status of the pitch source.
#pragma once

#include <string>

#include "lowmoss/dsp/pitch.hpp"
#include "lowmoss/dsp/tracker.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// The detail button's text: "KEY OFF" / "BENDS" / "E MIN" for the audio, the note with its octave
// ("C2") for a fixed note; empty for MIDI, which has no button.
std::string pitch_detail_text(dsp::PitchSource source, const dsp::Pitch& pitch);

// "following MIDI", "fixed on C2", "detecting pitch" or "detecting pitch, key A root only".
std::string pitch_status_text(dsp::PitchSource source, const dsp::Pitch& pitch);

// One row of the caller's layout: the detail button with its drop-down (not for MIDI), the choices
// NOTE, MIDI and AUDIO, and the caption "PITCH FROM", added in this order (so a right-to-left row
// shows the caption at its left end). The drop-down's open state is ImGui's, under the row's id
// and "pitch-detail".
void pitch_source_panel(Ui& row, dsp::PitchSource& source, dsp::Pitch& pitch);

}  // namespace lowmoss::ui
