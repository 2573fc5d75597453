// The framework's editor adapter for Dear ImGui: the window-size record, the editor state kept for
// the plug-in's lifetime, a build step run once per opened window (before its first frame) and an
// update step run every frame, inside the resizable-window container.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "imgui.h"
#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// What the update step gets for one frame.
class Frame {
  public:
    Frame(ImGuiContext& context, clap::EditorSize& size, clap::WindowSize minimum) noexcept
        : context_(context), size_(size), minimum_(minimum) {}

    ImGuiContext& context() noexcept { return context_; }
    // Asks for the next frame within this delay even without input (the shortest request wins).
    void request_repaint_after(std::chrono::nanoseconds delay) noexcept {
        if (!repaint_after_ || delay < *repaint_after_) repaint_after_ = delay;
    }
    std::optional<std::chrono::nanoseconds> repaint_after() const noexcept { return repaint_after_; }

    // The resizable-window container: runs body over the window's area (never laid out smaller
    // than `minimum` logical points) and paints the grip in the bottom-right corner; dragging it
    // requests a new size in the EditorSize record (never below the minimum, whole points).
    template <class F>
    void resizable_window(clap::WindowSize minimum, F&& body) {
        minimum_ = minimum;
        run_window(std::function<void(Ui&)>(std::forward<F>(body)));
    }

  private:
    void run_window(const std::function<void(Ui&)>& body);

    ImGuiContext& context_;
    clap::EditorSize& size_;
    clap::WindowSize minimum_;
    std::optional<std::chrono::nanoseconds> repaint_after_;
};

using SetupStep = std::function<void(ImGuiContext&)>;
using UpdateStep = std::function<void(Frame&)>;

// An Editor for the gui extension, on the platform's window shell. The steps carry the state
// (captured by the caller), which lives as long as the returned editor.
std::unique_ptr<clap::Editor> make_imgui_editor(std::shared_ptr<clap::EditorSize> size, SetupStep setup,
                                                UpdateStep update,
                                                clap::WindowSize minimum = clap::kMinimumEditorSize);

// The same with a typed state object owned by the editor: setup(context, state), update(frame, state).
template <class State, class Setup, class Update>
std::unique_ptr<clap::Editor> make_imgui_editor(std::shared_ptr<clap::EditorSize> size,
                                                std::unique_ptr<State> state, Setup setup, Update update,
                                                clap::WindowSize minimum = clap::kMinimumEditorSize) {
    std::shared_ptr<State> shared(std::move(state));
    return make_imgui_editor(
        std::move(size), [shared, setup](ImGuiContext& context) { setup(context, *shared); },
        [shared, update](Frame& frame) { update(frame, *shared); }, minimum);
}

// One frame of an editor without a window (tests and benchmarks): the update step inside the
// central area of the current context, between NewFrame and Render of the caller.
void run_update_step(ImGuiContext& context, clap::EditorSize& size, const UpdateStep& update,
                     clap::WindowSize minimum = clap::kMinimumEditorSize);

}  // namespace lowmoss::ui
