/*
 * Draws the TAKES section: a caption, a note when there are no takes, one selectable row per take
 * label in a scroll area, and a REMOVE TAKE button under the list while a take is selected.
 */
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>

#include "editor_look.hpp"
#include "imgui.h"
#include "lowmoss/format.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

void takes_list(Ui& ui, EditorState& state) {
    kit::section_caption(ui, "TAKES");
    if (state.takes.empty()) kit::label(ui, kNoTakesText, look::text(kit::kBodyTextSize, look::kFaint));

    const kit::TextStyle row_text = look::text(13.0f);
    const kit::ButtonStyle remove_style = look::plain_button(look::text(12.0f));
    constexpr float kRemoveGap = 8.0f;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    // A clicked row is only recorded while the rows are drawn. The selection changes after the
    // list is finished, so it never changes part-way through the rows.
    std::optional<std::size_t> clicked;
    if (!state.take_labels.empty()) {
        // The rows scroll inside the list when they need more than the room REMOVE TAKE leaves.
        const float width = ui.available_width();
        // n rows have n − 1 gaps, so the sum starts one gap below zero: three 26-high rows with
        // spacing 4 give −4 + 3 × 30 = 86.
        float rows_height = -spacing;
        for (const std::string& label : state.take_labels)
            rows_height += kit::selectable_label_size(label, row_text, {width, 26.0f}).y + spacing;
        // Room is kept for the button only when a take is selected, because only then is it drawn.
        const float remove_height =
            state.selected_take ? spacing + kRemoveGap + kit::button_size("REMOVE TAKE", remove_style).y
                                : 0.0f;
        // Never negative, even when the button takes all the remaining height.
        const float room = std::max(0.0f, ui.available_rect().height() - remove_height);
        ui.scroll_area({width, std::min(rows_height, room)}, [&](Ui& rows) {
            for (std::size_t i = 0; i < state.take_labels.size(); ++i) {
                rows.scope(lowmoss::format_padded(i, 0), [&](Ui& row) {
                    const bool selected = state.selected_take == i;
                    const kit::Response response = kit::selectable_label(
                        row, state.take_labels[i], selected, row_text, {row.available_width(), 26.0f});
                    if (response.clicked) clicked = i;
                });
            }
        });
    }
    // Clicking the selected take again still clears the slice selection.
    if (clicked) state.select_take(*clicked);

    if (!state.selected_take) return;
    ui.space(kRemoveGap);
    if (kit::button(ui, "REMOVE TAKE", remove_style).clicked) state.remove_selected_take();
}

}  // namespace tamberlo::ui
