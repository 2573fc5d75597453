// The key-lock settings of the family's pitch-following effects: which scale detected notes lock
// to, its root (a grid of twelve note buttons) and whether bends are followed; for a fixed note,
// the grid with an octave stepper instead. They change only the Pitch record they are given.
#pragma once

#include <cstdint>
#include <string_view>

#include "lowmoss/dsp/pitch.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// "C", "C#", ... "B" for note modulo 12.
std::string_view pitch_class_name(std::uint8_t note);

// The note a click on the grid's button of pitch class pc (0 ..= 11) gives: the same octave as
// note, kept within 12 ..= 72. Computed in int, so notes near 255 do not wrap.
std::uint8_t root_note_for(std::uint8_t note, int pitch_class);
// The stepper's "−" and "+": an octave down while note > 23, up while note + 12 <= 72, else note.
std::uint8_t octave_down(std::uint8_t note);
std::uint8_t octave_up(std::uint8_t note);
// floor(note / 12) - 1, as the stepper shows it.
int octave_number(std::uint8_t note);

// The content of the pitch-source panel's drop-down (a top-down area): at least 220 points wide;
// for a fixed note the note grid with the octave stepper, else KEY LOCK, ROOT and "Follow bends".
void key_lock_panel(Ui& ui, bool fixed_note, dsp::Pitch& pitch);

// Two rows of six note buttons (C to F, F# to B), and a third row with the octave stepper.
void root_note_grid(Ui& ui, dsp::Pitch& pitch, bool with_octave_stepper);

// "OCTAVE", "−", the octave number, "+", and the note's name with its octave, in a row.
void octave_stepper(Ui& row, std::uint8_t& note);

}  // namespace lowmoss::ui
