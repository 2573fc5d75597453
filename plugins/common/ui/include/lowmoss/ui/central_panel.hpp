// The area behind a whole editor window: a borderless ImGui window over the display, with the
// panel fill (14,15,17) and a margin of 8 points around the area handed to the content.
#pragma once

#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

inline constexpr float kCentralMargin = 8.0f;

class CentralPanel {
  public:
    // Between ImGui::NewFrame and ImGui::Render. The content area is never laid out smaller than
    // `minimum` (a window smaller than that clips it).
    explicit CentralPanel(ImVec2 minimum = {0, 0});
    ~CentralPanel();
    CentralPanel(const CentralPanel&) = delete;
    CentralPanel& operator=(const CentralPanel&) = delete;

    Ui& ui() { return ui_; }
    // The whole window rectangle (the margin included).
    Rect window_rect() const { return window_rect_; }

  private:
    static Rect begin(ImVec2 minimum);
    Rect window_rect_;
    Ui ui_;
};

template <class F>
void central_panel(F&& content) {
    CentralPanel panel;
    content(panel.ui());
}

}  // namespace lowmoss::ui
