/*
 * Covers the whole display with one fixed, undecorated ImGui window and gives a top-down Ui inset
 * by the margin. The constructor begins that window and the destructor ends it, so a panel's
 * lifetime brackets the window's content.
 */
#include "lowmoss/ui/central_panel.hpp"

#include <algorithm>

namespace lowmoss::ui {

Rect CentralPanel::begin(ImVec2 minimum) {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {kCentralMargin, kCentralMargin});
    ImGui::Begin("##lowmoss-central", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav |
                     ImGuiWindowFlags_NoScrollWithMouse);
    // The window takes these styles when Begin runs, so they are popped at once and do not reach
    // its content.
    ImGui::PopStyleVar(3);
    // The rectangle is never smaller than the minimum: a 300x200 display with a 400x150 minimum
    // gives {0,0}-{400,200}, laying content out past the visible edge.
    return {{0, 0}, {std::max(io.DisplaySize.x, minimum.x), std::max(io.DisplaySize.y, minimum.y)}};
}

CentralPanel::CentralPanel(ImVec2 minimum)
    : window_rect_(begin(minimum)),
      ui_({{window_rect_.min.x + kCentralMargin, window_rect_.min.y + kCentralMargin},
           {window_rect_.max.x - kCentralMargin, window_rect_.max.y - kCentralMargin}},
          Direction::TopDown, Align::Min, ImGui::GetID("central")) {}

// Ends the window that begin opened.
CentralPanel::~CentralPanel() {
    ImGui::End();
}

}  // namespace lowmoss::ui
