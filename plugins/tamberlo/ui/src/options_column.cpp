#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

#include "editor_look.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_rules.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/jobs.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

namespace {

constexpr Division kDivisions[] = {Division::Quarter, Division::Eighth, Division::Sixteenth,
                                   Division::EighthTriplet, Division::SixteenthTriplet};

bool choice(Ui& ui, std::string_view text, bool selected) {
    return kit::selectable_label(ui, text, selected, look::text(13.0f)).clicked;
}

// A switch: a selectable label showing the setting; a click flips it.
void toggle(Ui& ui, std::string_view text, bool& value, std::string_view hover, EditorState& state) {
    const kit::Response response = kit::selectable_label(ui, text, value, look::text(13.0f));
    if (response.clicked) value = !value;
    if (response.hovered) state.hint = std::string(hover);
}

void hinted_slider(Ui& ui, float& value, float max, int decimals, std::string_view suffix,
                   std::string_view hover, EditorState& state) {
    kit::SliderStyle style;
    style.decimals = decimals;
    style.suffix = suffix;
    const kit::Response response = kit::slider(ui, value, 0.0f, max, style);
    if (response.hovered) state.hint = std::string(hover);
}

void selected_slice_line(Ui& ui, const Settings& settings, EditorState& state, const EngineHandles& handles) {
    Take* take = state.current_take();
    if (take == nullptr || !state.selected_slice || *state.selected_slice >= take->slices.size()) {
        kit::label(ui, kNoSliceText, look::text(13.0f, look::kFaint));
        return;
    }
    const std::size_t index = *state.selected_slice;
    Slice& slice = take->slices[index];
    const float seconds = static_cast<float>(slice.end - slice.start) / take->sample_rate;
    kit::label(ui, slice_line_text(index + 1, slice_note_text(settings, slice), seconds), look::text(13.0f));
    kit::checkbox(ui, "Export", slice.export_);
    if (kit::button(ui, "\u25b6").clicked && handles.preview_queues &&
        play_slice(*handles.preview_queues, *take, index, settings)) {
        handles.preview_queued();
    }
}

constexpr std::string_view kKeyBoxId = "song-key";

// The key box's list. The box sits near the bottom of the window and the list has 25 entries, more
// than the window is tall: the kit's list below the box would be cut off at the window's edge, so
// this one goes where there is more room (below, else above) and scrolls within that room.
void key_list(Ui& ui, const kit::Rect& box, Settings& settings) {
    // The pop-up the kit's box opens: its id is the box's id hashed into the row's id.
    const ImGuiID popup = ImHashStr(kKeyBoxId.data(), kKeyBoxId.size(), ui.id());
    if (!ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None)) return;

    const ImGuiStyle& style = ImGui::GetStyle();
    const kit::TextStyle entry_style;
    const std::vector<KeyMenuEntry> entries = key_menu_entries();
    const float entry_height = kit::text_size("C", entry_style).y + 2.0f * kit::kButtonPadding.y;
    float widest = 0.0f;
    for (const KeyMenuEntry& entry : entries)
        widest = std::max(widest, kit::text_size(entry.label, entry_style).x);
    const auto count = static_cast<float>(entries.size());
    const float content = count * entry_height + (count - 1.0f) * style.ItemSpacing.y;
    const float full = content + 2.0f * style.WindowPadding.y;
    const float width = std::max(box.width(), widest + 2.0f * kit::kButtonPadding.x +
                                                  2.0f * style.WindowPadding.x + style.ScrollbarSize);

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float below = display.y - box.bottom() - 2.0f;
    const float above = box.top() - 2.0f;
    const bool down = full <= below || below >= above;
    const float height = std::min(full, down ? below : above);
    ImGui::SetNextWindowPos({box.left(), down ? box.bottom() + 2.0f : box.top() - 2.0f - height});
    ImGui::SetNextWindowSize({width, height});
    if (!ImGui::BeginPopupEx(popup, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoSavedSettings |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize)) {
        return;
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    Ui list({at, {at.x + ImGui::GetContentRegionAvail().x, at.y + content}}, kit::Direction::TopDown,
            kit::Align::Min, popup);
    // A pick closes the list; a click on its scroll bar does not.
    if (key_menu(list, settings)) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace

void slice_by_row(Ui& ui, Settings& settings, EditorState& state) {
    kit::section_caption(ui, "SLICE BY");
    if (choice(ui, "GRID", settings.mode == Mode::Grid)) settings.mode = Mode::Grid;
    if (choice(ui, "TRANSIENTS", settings.mode == Mode::Transient)) settings.mode = Mode::Transient;
    ui.space(8.0f);
    if (settings.mode == Mode::Transient) {
        kit::section_caption(ui, "SENSITIVITY");
        hinted_slider(ui, settings.sensitivity, 100.0f, 0, " %", kSensitivityHint, state);
    } else {
        for (const Division division : kDivisions) {
            if (choice(ui, division_caption(division), settings.division == division))
                settings.division = division;
        }
    }
    ui.separator(6.0f);
    kit::section_caption(ui, "DECLICK");
    hinted_slider(ui, settings.declick, 20.0f, 1, " ms", kDeclickHint, state);
}

bool key_menu(Ui& ui, Settings& settings) {
    bool picked = false;
    for (KeyMenuEntry& entry : key_menu_entries()) {
        ui.scope(entry.label, [&](Ui& item) {
            const bool selected = settings.key == entry.key;
            if (kit::selectable_label(item, entry.label, selected, {}, {item.available_width(), 0.0f})
                    .clicked) {
                settings.key = entry.key;
                picked = true;
            }
        });
    }
    return picked;
}

void processing_row(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    toggle(ui, "TRIM SILENCE", settings.trim, kTrimHint, state);
    toggle(ui, "NORMALIZE", settings.normalize, kNormalizeHint, state);
    toggle(ui, "WAVETABLE", settings.wavetable, kWavetableHint, state);
    toggle(ui, "KEEP TAKES", settings.keep_takes, kKeepTakesHint, state);

    const kit::Rect box = [&] {
        kit::ComboBox key_box(ui, kKeyBoxId, key_box_text(settings.key), 130.0f, look::text(13.0f));
        if (key_box.response().hovered) state.hint = std::string(kKeyHint);
        return key_box.response().rect;
    }();
    key_list(ui, box, settings);

    ui.separator(6.0f);
    selected_slice_line(ui, settings, state, handles);
}

void folder_export_row(Ui& ui, Settings& settings, EditorState& state) {
    kit::section_caption(ui, "FOLDER");
    refill_folder_text(state, settings);
    const kit::Response box = kit::text_box(ui, state.folder_text, 420.0f);
    // Stored untrimmed: clearing the box means the default folder, and the box shows it again.
    if (box.changed) settings.folder = state.folder_text;
    if (box.hovered) state.hint = std::string(kFolderHint);

    kit::ButtonStyle export_style;
    export_style.text = look::text(14.0f, kit::palette::white);
    export_style.fill = look::kCaptureFill;
    export_style.stroke = kit::palette::accent;
    const bool had_enabled = ui.enabled();
    ui.set_enabled(had_enabled && !state.export_job && state.selected_take.has_value());
    const bool export_clicked = kit::button(ui, "EXPORT", export_style).clicked;
    ui.set_enabled(had_enabled);
    if (export_clicked) start_export(state, settings);

    if (kit::button(ui, "OPEN FOLDER", look::plain_button(look::text(13.0f))).clicked)
        open_folder(state, settings);
}

void options_column(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    const SlicingOptions before = slicing_options(settings);
    ui.horizontal(kit::Align::Center, [&](Ui& row) { slice_by_row(row, settings, state); });
    ui.horizontal(kit::Align::Center, [&](Ui& row) { processing_row(row, settings, state, handles); });
    apply_slicing_change(state, settings, before);
    ui.space(4.0f);
    ui.separator(6.0f);
    ui.horizontal(kit::Align::Center, [&](Ui& row) { folder_export_row(row, settings, state); });
}

}  // namespace tamberlo::ui
