#include <algorithm>
#include <string_view>

#include "editor_look.hpp"
#include "lowmoss/ui/fitted_text.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/frame_start.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

namespace {

// The takes list and the waveform share one row height: this one wherever the window holds it.
constexpr float kMiddleRowHeight = 300.0f;
// Below this the middle row would stop being of use; the minimum window leaves far more.
constexpr float kLeastMiddleRowHeight = 120.0f;
// Under this key the frame keeps how much the column needs besides the middle row's content (the
// panels' margins, the options panel, the status line), measured in the frame before.
constexpr std::string_view kAroundMiddleKey = "around-middle";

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

    // The status line must stay inside the window: where the window is too low for the whole
    // middle row, the row gives up the height that the parts below it need.
    const float middle_top = ui.available_rect().top();
    const float around = ui.recall(kAroundMiddleKey, 0.0f);
    const float middle =
        std::clamp(ui.max_rect().bottom() - middle_top - around, kLeastMiddleRowHeight, kMiddleRowHeight);
    ui.horizontal(kit::Align::Min, [&](Ui& row) {
        kit::panel(row, [&](Ui& content) {
            content.set_width(190.0f);
            // Exactly the row's height: a long list scrolls inside it instead of growing the row.
            const kit::Rect column{
                content.available_rect().min,
                {content.available_rect().min.x + 190.0f, content.available_rect().min.y + middle}};
            content.child(column, kit::Direction::TopDown, kit::Align::Min,
                          [&](Ui& list) { takes_list(list, state); });
        });
        row.space(4.0f);
        kit::panel(row, [&](Ui& content) {
            content.set_width(content.available_width());
            waveform_view(content, settings, state, handles, middle);
        });
    });
    ui.space(6.0f);

    kit::panel(ui, [&](Ui& content) {
        content.set_width(content.available_width());
        content.vertical([&](Ui& column) { options_column(column, settings, state, handles); });
    });

    ui.separator(6.0f);
    // A long result (a deep output folder) is shortened to the window, its whole text on hover.
    kit::fitted_label(ui, status_line_text(state.status, state.hint), ui.available_width(),
                      look::text(kit::kBodyTextSize, kit::palette::caption_grey));
    ui.keep(kAroundMiddleKey, ui.min_rect().bottom() - middle_top - middle);
}

}  // namespace tamberlo::ui
