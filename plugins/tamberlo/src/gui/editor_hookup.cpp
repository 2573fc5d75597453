#include "editor_hookup.hpp"

#include <chrono>
#include <utility>

#include "lowmoss/ui/theme.hpp"
#include "tamberlo/plugin/editor_hookup.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/worker_threads.hpp"

namespace tamberlo {

namespace {

// Frames come at least this often while the window is open: the meter, the transport line and the
// job polls depend on it.
constexpr std::chrono::nanoseconds kRepaintAfter = std::chrono::milliseconds(50);

ui::EngineHandles frame_handles(const EditorLinks& links) {
    ui::EngineHandles handles;
    handles.preview_queues = links.shared->preview_queues;
    handles.capture_ring = links.shared->ring();
    // A host may have stopped calling process while the input is silent; the preview must be heard.
    handles.request_process = [&host = *links.host] { host.request_process(); };
    return handles;
}

}  // namespace

void setup_editor(ImGuiContext& context, ui::EditorState& state) {
    (void)state;  // the state outlives windows and is not touched here
    lowmoss::ui::apply_theme(context);
}

void update_editor(lowmoss::ui::Frame& frame, ui::EditorState& state, const EditorLinks& links) {
    const ui::EngineHandles handles = frame_handles(links);
    bool written = false;
    frame.resizable_window(lowmoss::clap::kMinimumEditorSize, [&](lowmoss::ui::Ui& ui) {
        written = ui::draw_editor_frame(ui, links.params->settings, state, handles);
    });
    // The project now holds settings that differ from its saved state: let the host offer to save.
    if (written) links.host->mark_state_dirty();
    frame.request_repaint_after(kRepaintAfter);
}

std::unique_ptr<lowmoss::clap::Editor> create_editor(std::shared_ptr<TamberloParams> params,
                                                     std::shared_ptr<SharedState> shared,
                                                     const lowmoss::clap::Host& host) {
    auto object = std::make_unique<EditorObject>();
    object->links = EditorLinks{params, std::move(shared), &host};
    auto size = params->editor_size;
    return lowmoss::ui::make_imgui_editor(
        std::move(size), std::move(object),
        [](ImGuiContext& context, EditorObject& editor) { setup_editor(context, editor.state); },
        [](lowmoss::ui::Frame& frame, EditorObject& editor) {
            update_editor(frame, editor.state, editor.links);
        },
        lowmoss::clap::kMinimumEditorSize);
}

void wait_for_editor_workers() {
    ui::wait_for_workers(std::chrono::seconds(5));
}

}  // namespace tamberlo
