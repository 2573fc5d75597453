// The options column's re-slice rule: which changes of the slicing options re-slice the selected
// take.
#pragma once

#include "tamberlo/core/settings.hpp"
#include "tamberlo/ui/editor_state.hpp"

namespace tamberlo::ui {

// The slicing options as they were at the start of the options column.
struct SlicingOptions {
    Mode mode = Mode::Grid;
    Division division = Division::Sixteenth;
    float sensitivity = 50.0f;
};
SlicingOptions slicing_options(const Settings& settings) noexcept;

// A change of mode or division, or of the sensitivity while in transient mode (NaN counts as changed).
bool slicing_changed(const SlicingOptions& before, const Settings& after) noexcept;

// Re-slices the selected take after such a change and clears the slice selection in every case.
void apply_slicing_change(EditorState& state, const Settings& settings, const SlicingOptions& before);

}  // namespace tamberlo::ui
