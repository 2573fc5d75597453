/*
 * Draws the options panel: the slicing mode with its division or sensitivity, declick, the
 * processing switches and song key, the selected slice's line, and the folder and export row.
 * Every widget writes straight into Settings or the selected take. options_column first takes a
 * snapshot of the slicing options; after both rows are drawn it reslices the selected take if they
 * changed. Click work runs inside report_click_failure, so a thrown failure becomes "{action}
 * failed: {reason}". Hovering any control replaces the frame's hint.
 */
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "click_failures.hpp"
#include "editor_look.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/folder_box.hpp"
#include "tamberlo/ui/jobs.hpp"
#include "tamberlo/ui/key_texts.hpp"
#include "tamberlo/ui/open_folder.hpp"
#include "tamberlo/ui/reslice.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

namespace {

// The grid divisions, in the order they are offered.
constexpr Division kDivisions[] = {Division::Quarter, Division::Eighth, Division::Sixteenth,
                                   Division::EighthTriplet, Division::SixteenthTriplet};

// Reports the click only; the caller stores the choice.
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
    // Example: sensitivity runs 0 to 100 with no decimals and " %", declick 0 to 20 with one
    // decimal and " ms".
    const kit::Response response = kit::slider(ui, value, 0.0f, max, style);
    if (response.hovered) state.hint = std::string(hover);
}

constexpr std::string_view kPlayText = "\u25b6";

void selected_slice_line(Ui& ui, const Settings& settings, EditorState& state, const EngineHandles& handles) {
    Take* take = state.current_take();
    // No take, no selected slice, or an index left stale by a reslice all show the placeholder
    // instead.
    if (take == nullptr || !state.selected_slice || *state.selected_slice >= take->slices.size()) {
        kit::label(ui, kNoSliceText, look::text(13.0f, look::kFaint));
        return;
    }
    const std::size_t index = *state.selected_slice;
    Slice& slice = take->slices[index];
    // Example: 24000 samples at 48000 Hz gives 0.50 s.
    const float seconds = static_cast<float>(slice.end - slice.start) / take->sample_rate;
    const kit::TextStyle line_style = look::text(13.0f);
    // Shown counted from 1, while index stays 0-based for play_slice.
    const std::string line = slice_line_text(index + 1, slice_note_text(settings, slice), seconds);
    // One width for every slice, so that the checkbox and the play button stay where they are.
    const float width =
        std::max(kit::value_text_width(slice_line_text(100, "no clear note", 10.0f), line_style),
                 kit::text_size(line, line_style).x);
    kit::fixed_width_label(ui, line, width, line_style);
    // Writes the flag straight into the selected take's slice.
    kit::checkbox(ui, "Export", slice.export_);
    // Playing needs the preview queues; preview_queued is called only when play_slice reports that
    // the slice was queued.
    if (kit::button(ui, kPlayText).clicked && handles.preview_queues) {
        report_click_failure(state, kPlayingAction, [&] {
            if (play_slice(*handles.preview_queues, *take, index, settings)) handles.preview_queued();
        });
    }
}

constexpr std::string_view kKeyBoxId = "song-key";

}  // namespace

void slice_by_row(Ui& ui, Settings& settings, EditorState& state) {
    kit::section_caption(ui, "SLICE BY");
    if (choice(ui, "GRID", settings.mode == Mode::Grid)) settings.mode = Mode::Grid;
    if (choice(ui, "TRANSIENTS", settings.mode == Mode::Transient)) settings.mode = Mode::Transient;
    ui.space(8.0f);
    // Sensitivity is offered only in transient mode; grid mode shows the division choices instead.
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

bool key_menu(Ui& ui, Settings& settings, kit::ComboBox& box) {
    bool picked = false;
    // Each item is drawn in a scope named by its label, which keeps the 25 entries apart.
    for (KeyMenuEntry& entry : key_menu_entries()) {
        ui.scope(entry.label, [&](Ui& item) {
            const bool selected = settings.key == entry.key;
            const kit::Response response =
                kit::selectable_label(item, entry.label, selected, {}, {item.available_width(), 0.0f});
            if (selected) box.show_chosen(response.rect);
            if (response.clicked) {
                // A nullopt entry clears the key.
                settings.key = entry.key;
                picked = true;
            }
        });
    }
    return picked;
}

void processing_row(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    // As high with a slice selected as without: the play button is the row's tallest item.
    ui.set_row_height(kit::button_size(kPlayText).y);
    toggle(ui, "TRIM SILENCE", settings.trim, kTrimHint, state);
    toggle(ui, "NORMALIZE", settings.normalize, kNormalizeHint, state);
    toggle(ui, "WAVETABLE", settings.wavetable, kWavetableHint, state);
    toggle(ui, "KEEP TAKES", settings.keep_takes, kKeepTakesHint, state);

    {
        kit::ComboBox key_box(ui, kKeyBoxId, key_box_text(settings.key), 130.0f, look::text(13.0f));
        if (key_box.response().hovered) state.hint = std::string(kKeyHint);
        key_box.list([&](Ui& list) { key_menu(list, settings, key_box); });
    }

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
    // Disabled while an export is running or when no take is selected; the previous enabled state
    // is restored for the buttons after it.
    ui.set_enabled(had_enabled && !state.export_job && state.selected_take.has_value());
    const bool export_clicked = kit::button(ui, "EXPORT", export_style).clicked;
    ui.set_enabled(had_enabled);
    // A throw in start_export, such as running out of memory while cloning the take, becomes
    // "Export failed: ...".
    if (export_clicked) report_click_failure(state, "Export", [&] { start_export(state, settings); });

    if (kit::button(ui, "OPEN FOLDER", look::plain_button(look::text(13.0f))).clicked)
        report_click_failure(state, "Opening the folder", [&] { open_folder(state, settings); });
}

void options_column(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    // Taken before the rows can change the settings.
    const SlicingOptions before = slicing_options(settings);
    ui.horizontal(kit::Align::Center, [&](Ui& row) { slice_by_row(row, settings, state); });
    ui.horizontal(kit::Align::Center, [&](Ui& row) { processing_row(row, settings, state, handles); });
    // Runs after both rows, so a change clicked in this frame reslices at once, before the folder
    // row and the next frame.
    report_click_failure(state, "Re-slicing", [&] { apply_slicing_change(state, settings, before); });
    ui.space(4.0f);
    ui.separator(6.0f);
    ui.horizontal(kit::Align::Center, [&](Ui& row) { folder_export_row(row, settings, state); });
}

}  // namespace tamberlo::ui
