// Failures thrown by a click's work (memory running out while a take is copied, sliced or rendered).
// Left alone they would leave the frame, where the toolkit drops them without a word; these put
// them into the status line instead.
#pragma once

#include <string_view>
#include <utility>

#include "tamberlo/ui/editor_state.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

// A preview that could not be rendered or queued, from the waveform or the play button.
inline constexpr std::string_view kPlayingAction = "Playing the slice";

// kNotEnoughMemory for std::bad_alloc, else kUnexpectedFailure. Only inside a catch handler.
std::string_view thrown_failure_reason() noexcept;

// Runs `work`; when it throws, `on_failure` gets the reason and writes the status. Should even that
// find no memory, the status stays as it was.
template <typename Work, typename OnFailure>
void catch_click_failure(Work&& work, OnFailure&& on_failure) noexcept {
    try {
        work();
    } catch (...) {
        const std::string_view reason = thrown_failure_reason();
        try {
            on_failure(reason);
        } catch (...) {
        }
    }
}

// The usual form: "{action} failed: {reason}" becomes the status.
template <typename Work>
void report_click_failure(EditorState& state, std::string_view action, Work&& work) noexcept {
    catch_click_failure(std::forward<Work>(work),
                        [&](std::string_view reason) { state.status = action_failed_text(action, reason); });
}

}  // namespace tamberlo::ui
