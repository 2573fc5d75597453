/*
 * Starts each editor frame: returns finished previews, resets the hint, decays the input meter,
 * takes the newest transport entry and collects finished jobs.
 */
#include "tamberlo/ui/frame_start.hpp"

#include "tamberlo/ui/jobs.hpp"

namespace tamberlo::ui {

void begin_frame(EditorState& state, const EngineHandles& handles) {
    if (handles.preview_queues) handles.preview_queues->drain_returned();
    state.hint = std::string(kDefaultHint);
    if (handles.capture_ring) {
        Ring& ring = *handles.capture_ring;
        state.input_level = decayed_level(state.input_level, ring.take_peak());
        const auto history = ring.transport_history(1);
        if (!history.empty()) state.transport = history.back().state;
    }
    poll_export_job(state);
    poll_save_job(state);
}

}  // namespace tamberlo::ui
