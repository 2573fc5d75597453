/*
 * Paints panel backgrounds and headers. gradient_rect and paint_mesh write a vertical gradient
 * straight into the draw list. PanelFrame draws a framed panel behind content whose size is known
 * only after it is laid out. The constructor splits the painter into two channels and sends the
 * content to channel 1. finish measures the content, allocates the frame in the outer area and
 * paints it into channel 0. It then merges the channels so the frame lies beneath the content, and
 * draws a highlight row on top.
 */
#include "lowmoss/ui/panels.hpp"

#include <algorithm>

#include "imgui_internal.h"
#include "lowmoss/ui/hairline.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {
constexpr float kPanelMargin = 14.0f;
constexpr Colour kHighlight{255, 255, 255, 16};
}  // namespace

// Top colour goes to the two upper corners and bottom colour to the two lower ones, forming
// triangles 0-1-2 and 0-2-3.
GradientMesh gradient_rect(Rect rect, Colour top, Colour bottom) {
    const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    GradientMesh mesh;
    mesh.vertices = {{{rect.min, white, top.packed()},
                      {{rect.max.x, rect.min.y}, white, top.packed()},
                      {rect.max, white, bottom.packed()},
                      {{rect.min.x, rect.max.y}, white, bottom.packed()}}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

void paint_mesh(ImDrawList& painter, const GradientMesh& mesh) {
    painter.PrimReserve(static_cast<int>(mesh.indices.size()), static_cast<int>(mesh.vertices.size()));
    // The mesh's indices count from 0, so each is offset by the draw list's current vertex index.
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    for (const auto& v : mesh.vertices) painter.PrimWriteVtx(v.pos, v.uv, v.colour);
    for (const std::uint32_t i : mesh.indices) painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
}

void section_caption(Ui& ui, std::string_view text) {
    label(ui, text, TextStyle{11.0f, palette::caption_grey, Face::Proportional});
}

void panel_background(Ui& ui) {
    // The whole window, its margins included: the area's own rectangle stops at them, and ImGui
    // clips a window's painter a few points inside its edges.
    const ImRect window = ImGui::GetCurrentWindow()->Rect();
    // The union of the window and the area covers both, whichever reaches further.
    const Rect whole{ImMin(window.Min, ui.max_rect().min), ImMax(window.Max, ui.max_rect().max)};
    ImDrawList& painter = ui.painter();
    // Passing false stops the rectangle being intersected with the current clip, so the gradient
    // reaches the window's edges.
    painter.PushClipRect(whole.min, whole.max, false);
    paint_mesh(painter,
               gradient_rect(whole, palette::background_gradient_top, palette::background_gradient_bottom));
    painter.PopClipRect();
}

void mode_toggle(bool& advanced, Ui& ui) {
    const TextStyle style{12.0f, palette::text, Face::Proportional};
    // Hover texts of the toggle are the kit's own tooltips.
    const Response main = selectable_label(ui, "MAIN", !advanced, style);
    // Passing the text through "%s" keeps it from being read as a format.
    if (main.hovered) ImGui::SetTooltip("%s", "The controls that matter for a first result.");
    if (main.clicked) advanced = false;
    const Response all = selectable_label(ui, "ADVANCED", advanced, style);
    if (all.hovered) ImGui::SetTooltip("%s", "Every control, for fine tuning.");
    if (all.clicked) advanced = true;
}

bool mode_toggle_row(Ui& ui, bool& advanced) {
    ui.horizontal(Align::Center, [&](Ui& row) { mode_toggle(advanced, row); });
    // Returns the value after this frame's clicks.
    return advanced;
}

namespace detail {

void header_start(Ui& row, std::string_view name, std::string_view subtitle, bool* advanced) {
    const Response bar = row.allocate_exact({4.0f, 26.0f}, Sense::Hover);
    row.painter().AddRectFilled(bar.rect.min, bar.rect.max, palette::accent.packed(), 1.0f);
    label(row, name, TextStyle{26.0f, palette::text, Face::Medium});
    label(row, subtitle, TextStyle{12.0f, palette::caption_grey, Face::Proportional});
    // A null advanced pointer leaves the mode toggle out.
    if (advanced != nullptr) {
        row.space(14.0f);
        mode_toggle_row(row, *advanced);
    }
}

// The content area is inset by the margin on every side of the outer area's available space, and
// takes the outer area's next id.
PanelFrame::PanelFrame(Ui& ui)
    : outer_(ui),
      content_(
          [&] {
              // The content area starts inside the margin at the outer area's cursor.
              const Rect avail = ui.available_rect();
              return Rect{{avail.min.x + kPanelMargin, avail.min.y + kPanelMargin},
                          {avail.max.x - kPanelMargin, avail.max.y - kPanelMargin}};
          }(),
          Direction::TopDown, Align::Min, ui.next_id()) {
    // Content painted before finish goes to channel 1, above the frame that finish paints later
    // into channel 0.
    splitter_.Split(&ui.painter(), 2);
    splitter_.SetCurrentChannel(&ui.painter(), 1);
}

void PanelFrame::finish() {
    // The flag keeps the destructor from allocating and painting a second time after an explicit
    // finish.
    if (finished_) return;
    finished_ = true;
    ImDrawList& painter = outer_.painter();
    const ImVec2 at = content_.max_rect().min;
    // The extent is read only now, after all content has been laid out.
    const ImVec2 size = content_.content_extent();
    const Rect frame{{at.x - kPanelMargin, at.y - kPanelMargin},
                     {at.x + size.x + kPanelMargin, at.y + size.y + kPanelMargin}};
    outer_.allocate_rect(frame);
    // Painting is skipped when the frame is off-screen, but the frame is still allocated and the
    // channels still merged.
    if (ImGui::IsRectVisible(frame.min, frame.max)) {
        splitter_.SetCurrentChannel(&painter, 0);
        paint_mesh(painter,
                   gradient_rect(frame, palette::panel_gradient_top, palette::panel_gradient_bottom));
        // AddRect runs its path half a point inside the rectangle already: on the pixel centres of
        // the frame's outermost rows and columns, one whole pixel wide.
        painter.AddRect(frame.min, frame.max, palette::border.packed(), 0.0f, 0, 1.0f);
    }
    // The merge always runs, so the painter leaves the split state whether or not anything was
    // painted.
    splitter_.Merge(&painter);
    // The first row inside the top border.
    horizontal_hairline(painter, frame.min.x + 1.0f, frame.max.x - 1.0f, frame.min.y + 1.0f,
                        kHighlight.packed());
}

PanelFrame::~PanelFrame() {
    if (!finished_) finish();
}

}  // namespace detail
}  // namespace lowmoss::ui
