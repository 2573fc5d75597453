// A Dear ImGui context without a window or GL, for tests: the theme applied, the font atlas built,
// frames run with input injected through io.
#pragma once

#include <functional>
#include <string>

#include "imgui.h"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui::testing {

class HeadlessContext {
  public:
    explicit HeadlessContext(ImVec2 display = {1040, 680}, float scale = 1.0f);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    ImGuiContext& context() { return *context_; }
    ImGuiIO& io();

    // One frame: NewFrame, the central panel with content, Render. dt is io.DeltaTime.
    void frame(const std::function<void(Ui&)>& content, float dt = 1.0f / 60.0f);
    // A frame around raw ImGui calls (no central panel).
    void raw_frame(const std::function<void()>& content, float dt = 1.0f / 60.0f);

    // Input for the next frame.
    void move_mouse(ImVec2 pos);
    void set_button(int button, bool down);
    // Press in one frame, release in the next; content runs in both.
    void click(ImVec2 pos, const std::function<void(Ui&)>& content, int button = 0);

  private:
    ImGuiContext* context_ = nullptr;
    ImGuiContext* previous_ = nullptr;
};

// The ImGui stacks of the current context that a frame left unbalanced, as "colours 1, fonts 2"
// (empty when every push met its pop, every Begin its End, every BeginDisabled its EndDisabled).
// Called between frames.
std::string unbalanced_stacks();

}  // namespace lowmoss::ui::testing
