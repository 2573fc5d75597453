#include <cstddef>
#include <optional>
#include <string>

#include "editor_look.hpp"
#include "lowmoss/dsp/numeric.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

void takes_list(Ui& ui, EditorState& state) {
    kit::section_caption(ui, "TAKES");
    if (state.takes.empty()) kit::label(ui, kNoTakesText, look::text(kit::kBodyTextSize, look::kFaint));

    std::optional<std::size_t> clicked;
    for (std::size_t i = 0; i < state.take_labels.size(); ++i) {
        ui.scope(lowmoss::dsp::format_padded(i, 0), [&](Ui& row) {
            const bool selected = state.selected_take == i;
            const kit::Response response = kit::selectable_label(
                row, state.take_labels[i], selected, look::text(13.0f), {row.available_width(), 26.0f});
            if (response.clicked) clicked = i;
        });
    }
    // Clicking the selected take again still clears the slice selection.
    if (clicked) state.select_take(*clicked);

    if (!state.selected_take) return;
    ui.space(8.0f);
    if (kit::button(ui, "REMOVE TAKE", look::plain_button(look::text(12.0f))).clicked)
        state.remove_selected_take();
}

}  // namespace tamberlo::ui
