// The family's layout pieces: section captions, the header row with its optional MAIN/ADVANCED
// toggle, framed panels with a gradient behind their content, and the editor background.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "imgui.h"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// A painter mesh: four corners, untextured (the atlas's white texel), and two triangles.
struct GradientMesh {
    struct Vertex {
        ImVec2 pos;
        ImVec2 uv;
        ImU32 colour;
    };
    std::array<Vertex, 4> vertices;
    std::array<std::uint32_t, 6> indices;
};

// Corners in the order top-left, top-right (top colour), bottom-right, bottom-left (bottom colour);
// triangles 0-1-2 and 0-2-3. Not painted yet.
GradientMesh gradient_rect(Rect rect, Colour top, Colour bottom);
void paint_mesh(ImDrawList& painter, const GradientMesh& mesh);

// A caption: size 11 in the caption grey.
void section_caption(Ui& ui, std::string_view text);

// The editor background gradient over the whole window of the area (its margins too) and the
// area; call first in a frame.
void panel_background(Ui& ui);

// "MAIN" / "ADVANCED" selectable labels over the switch (false means MAIN).
void mode_toggle(bool& advanced, Ui& ui);
// mode_toggle in a row of its own; returns the switch afterwards.
bool mode_toggle_row(Ui& ui, bool& advanced);

// The header row: accent bar, the name, the subtitle, the toggle when a switch is given, and the
// caller's content laid out from right to left over the rest of the row.
template <class F>
void header_row(Ui& ui, std::string_view name, std::string_view subtitle, bool* advanced, F&& right);

// A frame with 14 points of margin around the content, a 1-point border, the panel gradient
// beneath it all and a faint highlight line along its top.
template <class F>
void panel(Ui& ui, F&& content);

namespace detail {
void header_start(Ui& row, std::string_view name, std::string_view subtitle, bool* advanced);

// The reserved slot beneath a panel's content: its draw channel 0, filled once the frame is known.
class PanelFrame {
  public:
    explicit PanelFrame(Ui& ui);
    ~PanelFrame();
    PanelFrame(const PanelFrame&) = delete;
    PanelFrame& operator=(const PanelFrame&) = delete;
    Ui& content() { return content_; }
    void finish();

  private:
    Ui& outer_;
    ImDrawListSplitter splitter_;
    Ui content_;
    bool finished_ = false;
};
}  // namespace detail

template <class F>
void header_row(Ui& ui, std::string_view name, std::string_view subtitle, bool* advanced, F&& right) {
    ui.horizontal(Align::Center, [&](Ui& row) {
        detail::header_start(row, name, subtitle, advanced);
        row.right_to_left(Align::Center, right);
    });
}

template <class F>
void panel(Ui& ui, F&& content) {
    detail::PanelFrame frame(ui);
    content(frame.content());
    frame.finish();
}

}  // namespace lowmoss::ui
