/*
 * Draws the pitch source row. For every source but MIDI it first shows a detail button, labelled
 * with the note or key, that toggles a drop-down holding key_lock_panel. Then come three
 * selectable source choices and a caption. pitch_detail_text and pitch_status_text build the
 * button label and the status line from the same source and pitch. ImGui closes an open drop-down
 * at the press on its button. The button therefore records in the window's state storage whether
 * the drop-down was open at that press, and its click only reopens it when it was not.
 */
#include "lowmoss/ui/pitch_source_panel.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "hover_tooltip.hpp"
#include "imgui_internal.h"
#include "lowmoss/dsp/note_names.hpp"
#include "lowmoss/ui/key_lock_panel.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

using dsp::Pitch;
using dsp::PitchSource;
using dsp::Scale;

struct SourceChoice {
    PitchSource value;
    std::string_view label;
    std::string_view tooltip;
};
constexpr std::array<SourceChoice, 3> kSourceChoices = {{
    {PitchSource::FixedNote, "NOTE",
     "You set the note; the audio only starts and stops it. Nothing is detected."},
    {PitchSource::Midi, "MIDI",
     "Notes from MIDI input. In FL, set the channel's MIDI output port and this effect's input port to "
     "the same number."},
    {PitchSource::Audio, "AUDIO",
     "Detect the pitch from the audio. When detection is unsure, tracked processing steps back instead "
     "of guessing."},
}};

constexpr std::string_view kFixedNoteTooltip =
    "The note this plugin follows. Nothing is detected: set the drop's root.";
constexpr std::string_view kDetectionTooltip = "Key lock and Follow bends for detection.";
constexpr float kChoiceSize = 13.0f;

struct ScaleWords {
    std::string_view brief;  // on the detail button
    std::string_view full;   // in the status text
};

// Off has no words (no key lock), and neither has a value outside the enum (a corrupted record).
ScaleWords scale_words(Scale scale) {
    switch (scale) {
        case Scale::Minor:
            return {"MIN", "minor"};
        case Scale::Major:
            return {"MAJ", "major"};
        case Scale::RootOnly:
            return {"ROOT", "root only"};
        case Scale::Off:
            break;
    }
    return {};
}

std::string key_text(std::string_view root, std::string_view word) {
    std::string text(root);
    text += ' ';
    text += word;
    return text;
}

// Whether the drop-down was open when the pointer went down on the button (ImGui closes it at that
// press, before the release that clicks the button).
ImGuiID pressed_while_open_key(ImGuiID popup) {
    // Hashing with the popup's id as seed gives each panel its own flag.
    return ImHashStr("pressed-while-open", 0, popup);
}

template <class F>
void drop_down(Ui& row, ImGuiID popup, const Response& button, F&& content) {
    // Nothing is placed or begun unless the drop-down is open.
    if (!ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None)) return;
    const ImGuiStyle& style = ImGui::GetStyle();
    // The drop-down opens under the button's left edge, half an item spacing below it.
    ImGui::SetNextWindowPos({button.rect.left(), button.rect.bottom() + style.ItemSpacing.y * 0.5f});
    const ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (!ImGui::BeginPopupEx(popup, flags)) return;
    // Kept on the display: near the right edge of the window it opens to the left.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // For example, on a display 800 wide, a 200-wide drop-down at x = 700 moves to 600, and it is
    // never pushed past 0.
    const ImVec2 inside{std::max(0.0f, std::min(pos.x, display.x - size.x)),
                        std::max(0.0f, std::min(pos.y, display.y - size.y))};
    if (inside.x != pos.x || inside.y != pos.y) ImGui::SetWindowPos(inside);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // Subtracting the window padding makes the whole drop-down at least as wide as the button.
    const float min_width = std::max(0.0f, button.rect.width() - 2.0f * style.WindowPadding.x);
    // The 4096-point height only bounds the layout; the auto-resizing window takes the height the
    // content uses.
    Ui area({at, {at.x + min_width, at.y + 4096.0f}}, Direction::TopDown, Align::Min, popup);
    // A disabled row also disables everything inside its drop-down.
    area.set_enabled(row.enabled());
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, at.x + min_width);
    content(area);
    ImGui::EndPopup();
}

}  // namespace

std::string pitch_detail_text(PitchSource source, const Pitch& pitch) {
    switch (source) {
        case PitchSource::Midi:
            return {};
        case PitchSource::FixedNote:
            return dsp::note_name_sharp(pitch.note);
        case PitchSource::Audio:
            break;
    }
    // scale_words gives empty words for Off and for values outside the enum. Audio detection then
    // shows BENDS or KEY OFF instead of a key.
    const std::string_view word = scale_words(pitch.scale).brief;
    if (word.empty()) return pitch.bends ? "BENDS" : "KEY OFF";
    // For example, note 57 with Minor gives "A MIN".
    return key_text(pitch_class_name(pitch.note), word);
}

std::string pitch_status_text(PitchSource source, const Pitch& pitch) {
    switch (source) {
        case PitchSource::Midi:
            return "following MIDI";
        case PitchSource::FixedNote:
            return "fixed on " + dsp::note_name_sharp(pitch.note);
        case PitchSource::Audio:
            break;
    }
    const std::string_view word = scale_words(pitch.scale).full;
    if (word.empty()) return "detecting pitch";
    // For example, note 57 with Major gives "detecting pitch, key A major".
    return "detecting pitch, key " + key_text(pitch_class_name(pitch.note), word);
}

void pitch_source_panel(Ui& row, PitchSource& source, Pitch& pitch) {
    const ImGuiID popup = ImHashStr("pitch-detail", 0, row.id());
    // The button and drop-down use the source as it was on entry, so a choice clicked later in the
    // row this frame changes neither of them.
    const PitchSource at_entry = source;
    if (at_entry != PitchSource::Midi) {
        ImGuiStorage* const storage = ImGui::GetStateStorage();
        const bool open_before = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
        ButtonStyle style;
        style.text = TextStyle{kChoiceSize, palette::accent, Face::Proportional};
        const Response detail = button(row, pitch_detail_text(at_entry, pitch), style);
        hover_tooltip(detail, at_entry == PitchSource::FixedNote ? kFixedNoteTooltip : kDetectionTooltip);
        // The open state is recorded at the press, before ImGui's close on that same press is
        // visible to the click.
        if (detail.hovered && ImGui::IsMouseClicked(0))
            storage->SetBool(pressed_while_open_key(popup), open_before);
        if (detail.clicked) {
            if (storage->GetBool(pressed_while_open_key(popup), false)) {
                if (ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None))
                    ImGui::ClosePopupToLevel(ImGui::GetCurrentContext()->BeginPopupStack.Size, true);
            } else {
                ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
            }
            // The flag is cleared after each click, so the next click starts fresh.
            storage->SetBool(pressed_while_open_key(popup), false);
        }
        drop_down(row, popup, detail,
                  [&](Ui& area) { key_lock_panel(area, at_entry == PitchSource::FixedNote, pitch); });
    }
    for (const SourceChoice& choice : kSourceChoices) {
        const Response r =
            selectable_label(row, choice.label, source == choice.value, TextStyle{kChoiceSize});
        if (r.clicked) source = choice.value;
        hover_tooltip(r, choice.tooltip);
    }
    // The caption is added after the choices in the row.
    section_caption(row, "PITCH FROM");
}

}  // namespace lowmoss::ui
