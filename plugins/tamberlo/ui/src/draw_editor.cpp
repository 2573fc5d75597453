#include "editor_look.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_rules.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

namespace {

// The takes list and the waveform share one row height.
constexpr float kMiddleRowHeight = 300.0f;

}  // namespace

void draw_editor(Ui& ui, Settings& settings, EditorState& state, const EngineHandles& handles) {
    kit::panel_background(ui);
    begin_frame(state, handles);

    ui.space(2.0f);
    kit::header_row(ui, "TAMBERLO", "RESAMPLER", nullptr,
                    [&](Ui& right) { input_meter(right, state.input_level); });
    ui.space(6.0f);

    kit::panel(ui, [&](Ui& content) {
        content.set_width(content.available_width());
        content.horizontal(kit::Align::Center,
                           [&](Ui& row) { capture_panel(row, settings, state, handles); });
    });
    ui.space(6.0f);

    ui.horizontal(kit::Align::Min, [&](Ui& row) {
        kit::panel(row, [&](Ui& content) {
            content.set_width(190.0f);
            content.set_min_height(kMiddleRowHeight);
            content.vertical([&](Ui& column) { takes_list(column, state); });
        });
        row.space(4.0f);
        kit::panel(row, [&](Ui& content) {
            content.set_width(content.available_width());
            waveform_view(content, settings, state, handles, kMiddleRowHeight);
        });
    });
    ui.space(6.0f);

    kit::panel(ui, [&](Ui& content) {
        content.set_width(content.available_width());
        content.vertical([&](Ui& column) { options_column(column, settings, state, handles); });
    });

    ui.separator(6.0f);
    kit::label(ui, status_line_text(state.status, state.hint),
               look::text(kit::kBodyTextSize, kit::palette::caption_grey));
}

}  // namespace tamberlo::ui
