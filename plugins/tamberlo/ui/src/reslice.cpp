/*
 * Keeps the slicing settings from before an edit, so that apply_slicing_change re-slices the
 * current take only when a setting that shapes the cuts has changed.
 */
#include "tamberlo/ui/reslice.hpp"

namespace tamberlo::ui {

SlicingOptions slicing_options(const Settings& settings) noexcept {
    return SlicingOptions{settings.mode, settings.division, settings.sensitivity};
}

bool slicing_changed(const SlicingOptions& before, const Settings& after) noexcept {
    // Sensitivity is compared only in Transient mode, since no other mode's cuts depend on it.
    if (after.mode != before.mode || after.division != before.division) return true;
    // != so that a NaN on either side counts as a change.
    return before.mode == Mode::Transient && after.sensitivity != before.sensitivity;
}

void apply_slicing_change(EditorState& state, const Settings& settings, const SlicingOptions& before) {
    if (!slicing_changed(before, settings)) return;
    if (Take* take = state.current_take()) take->reslice(settings, state.note_threads());
    // Cleared even without a current take.
    state.selected_slice.reset();
}

}  // namespace tamberlo::ui
