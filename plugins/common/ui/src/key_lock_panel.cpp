/*
 * Builds the key-lock controls: a row of scale choices, a two-row grid of the twelve pitch
 * classes, and the Follow bends checkbox. With a fixed note it shows only the grid and an octave
 * stepper. Every click writes straight into the Pitch passed by reference. The note helpers keep
 * each result inside Pitch's lowest and highest note, and step by whole octaves of 12.
 */
#include "lowmoss/ui/key_lock_panel.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "hover_tooltip.hpp"
#include "imgui_internal.h"
#include "lowmoss/dsp/note_names.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

using dsp::Pitch;
using dsp::Scale;

constexpr std::array<std::string_view, 12> kPitchClassNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                               "F#", "G",  "G#", "A",  "A#", "B"};

struct ScaleChoice {
    Scale value;
    std::string_view label;
    std::string_view tooltip;
};
constexpr std::array<ScaleChoice, 4> kScaleChoices = {{
    {Scale::Off, "off", "Any pitch, also between notes."},
    {Scale::Minor, "minor", "Only notes of the natural minor scale."},
    {Scale::Major, "major", "Only notes of the major scale."},
    {Scale::RootOnly, "root only", "Only the root: detection picks the octave."},
}};

constexpr std::string_view kFollowBendsTooltip =
    "Retune on every bend and switch notes within 10 ms. Fast, but it flickers on growls. Off holds "
    "each note until a new one is clear.";

constexpr float kPanelMinWidth = 220.0f;
const ImVec2 kNoteButton{30.0f, 22.0f};
// The monospace text style's own size (the face ImGui bakes).
constexpr float kMonospaceSize = 13.0f;

int lowest() {
    return Pitch::kLowestNote;
}
int highest() {
    return Pitch::kHighestNote;
}

// Clamping to 0..255 first keeps the cast to uint8_t from wrapping.
std::uint8_t to_note(int note) {
    return static_cast<std::uint8_t>(std::clamp(note, 0, 255));
}

// The area (and the pop-up window around it) takes at least this width.
void set_min_width(Ui& ui, float width) {
    if (ui.max_rect().width() < width) ui.set_width(width);
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    // Raising CursorMaxPos makes an auto-resizing window measure at least this width, even when no
    // item reaches that far.
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, ui.max_rect().min.x + width);
}

}  // namespace

std::string_view pitch_class_name(std::uint8_t note) {
    return kPitchClassNames[note % 12];
}

// Keeps the octave of note and swaps its pitch class, then clamps into Pitch's range. For example,
// note 62 with pitch class 9 gives base 60, then 69.
std::uint8_t root_note_for(std::uint8_t note, int pitch_class) {
    const int n = note;
    const int base = n - n % 12;
    return to_note(std::clamp(base + pitch_class, lowest(), highest()));
}

std::uint8_t octave_down(std::uint8_t note) {
    const int n = note;
    // The test n > lowest + 11 means n - 12 is still at least the lowest note; otherwise the note
    // is returned unchanged.
    return n > lowest() + 11 ? to_note(n - 12) : note;
}

std::uint8_t octave_up(std::uint8_t note) {
    const int n = note;
    return n + 12 <= highest() ? to_note(n + 12) : note;
}

int octave_number(std::uint8_t note) {
    // For example, 60 gives 4 and 11 gives -1.
    return static_cast<int>(note) / 12 - 1;
}

void octave_stepper(Ui& row, std::uint8_t& note) {
    section_caption(row, "OCTAVE");
    if (button(row, "\u2212").clicked) note = octave_down(note);
    const std::string octave = std::to_string(octave_number(note));
    label(row, octave, TextStyle{kMonospaceSize, palette::text, Face::Monospace});
    if (button(row, "+").clicked) note = octave_up(note);
    label(row, dsp::note_name_sharp(note), TextStyle{kBodyTextSize, palette::accent, Face::Proportional});
}

void root_note_grid(Ui& ui, Pitch& pitch, bool with_octave_stepper) {
    // The button whose index equals the current pitch class is shown selected.
    const int pc = pitch.note % 12;
    // Two rows of six buttons: pitch classes 0 to 5, then 6 to 11.
    for (int first : {0, 6}) {
        ui.horizontal(Align::Center, [&](Ui& row) {
            for (int k = first; k < first + 6; ++k) {
                const Response note = selectable_label(row, ExactSize{kNoteButton},
                                                       kPitchClassNames[static_cast<size_t>(k)], pc == k);
                if (note.clicked) pitch.note = root_note_for(pitch.note, k);
            }
        });
    }
    if (with_octave_stepper) ui.horizontal(Align::Center, [&](Ui& row) { octave_stepper(row, pitch.note); });
}

void key_lock_panel(Ui& ui, bool fixed_note, Pitch& pitch) {
    set_min_width(ui, kPanelMinWidth);
    if (fixed_note) {
        root_note_grid(ui, pitch, true);
        return;
    }
    section_caption(ui, "KEY LOCK");
    ui.horizontal(Align::Center, [&](Ui& row) {
        for (const ScaleChoice& choice : kScaleChoices) {
            const Response r =
                selectable_label(row, choice.label, pitch.scale == choice.value, TextStyle{12.0f});
            if (r.clicked) pitch.scale = choice.value;
            hover_tooltip(r, choice.tooltip);
        }
    });
    // The root grid appears only while a scale is chosen, since Off accepts any pitch.
    if (pitch.scale != Scale::Off) {
        ui.space(4.0f);
        section_caption(ui, "ROOT");
        root_note_grid(ui, pitch, false);
    }
    ui.space(6.0f);
    const Response bends = checkbox(ui, "Follow bends", pitch.bends);
    hover_tooltip(bends, kFollowBendsTooltip);
}

}  // namespace lowmoss::ui
