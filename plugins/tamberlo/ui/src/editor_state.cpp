/*
 * Keeps the editor's takes newest first, with a parallel list of labels, a running take number
 * used in those labels, and the selected take and slice. Selection indices point into these lists
 * and are checked against their sizes before use, so a stale index yields no take rather than a
 * bad access.
 */
#include "tamberlo/ui/editor_state.hpp"

#include <string>
#include <utility>

namespace tamberlo::ui {

void EditorState::add_take(Take take, const Settings& settings) {
    // Everything that can run out of memory first: a failure leaves the list and the counter as they
    // were, never a label without its take.
    take.reslice(settings, note_threads());
    // The number is counter + 1 while the counter itself is raised only later, after the steps
    // that can fail.
    std::string label = take_label(take_counter + 1, take.bars, take.tempo());
    takes.reserve(takes.size() + 1);
    take_labels.reserve(take_labels.size() + 1);
    ++take_counter;
    take_labels.insert(take_labels.begin(), std::move(label));
    takes.insert(takes.begin(), std::move(take));
    constexpr auto keep = static_cast<std::ptrdiff_t>(kMaxTakes);
    // The new take sits at index 0, so trimming past kMaxTakes drops the oldest ones.
    if (takes.size() > kMaxTakes) takes.erase(takes.begin() + keep, takes.end());
    if (take_labels.size() > kMaxTakes) take_labels.erase(take_labels.begin() + keep, take_labels.end());
    // The new take becomes selected, and any old slice selection is cleared.
    selected_take = 0;
    selected_slice.reset();
}

Take* EditorState::current_take() noexcept {
    // No selection or a stale index gives nullptr; callers must check for it.
    if (!selected_take || *selected_take >= takes.size()) return nullptr;
    return &takes[*selected_take];
}

const Take* EditorState::current_take() const noexcept {
    if (!selected_take || *selected_take >= takes.size()) return nullptr;
    return &takes[*selected_take];
}

void EditorState::select_take(std::size_t index) noexcept {
    selected_take = index;
    selected_slice.reset();
}

void EditorState::remove_selected_take() {
    if (!selected_take) return;
    const std::size_t index = *selected_take;
    if (index < takes.size()) takes.erase(takes.begin() + static_cast<std::ptrdiff_t>(index));
    if (index < take_labels.size())
        take_labels.erase(take_labels.begin() + static_cast<std::ptrdiff_t>(index));
    // The selection moves to the newest take, not to the neighbour of the removed one; with no
    // takes left it is cleared.
    if (takes.empty()) {
        selected_take.reset();
    } else {
        selected_take = 0;
    }
    selected_slice.reset();
}

}  // namespace tamberlo::ui
