#include "lowmoss/ui/hairline.hpp"

#include <algorithm>
#include <cmath>

namespace lowmoss::ui {
namespace {

// Physical pixels per point of the frame being built.
float pixel_scale() {
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

// Where the pixel that holds v begins, and how long one point is in whole pixels, in points.
struct PixelSpan {
    float start;
    float length;
};
PixelSpan pixel_span(float v) {
    const float scale = pixel_scale();
    // A coordinate a rounding error below a pixel's edge belongs to that pixel.
    const float start = std::floor(v * scale + 1e-3f) / scale;
    return {start, std::max(1.0f, std::round(scale)) / scale};
}

float on_grid(float v) {
    const float scale = pixel_scale();
    return std::round(v * scale) / scale;
}

}  // namespace

void horizontal_hairline(ImDrawList& painter, float left, float right, float y, ImU32 colour) {
    const PixelSpan row = pixel_span(y);
    painter.AddRectFilled({on_grid(left), row.start}, {on_grid(right), row.start + row.length}, colour);
}

void vertical_hairline(ImDrawList& painter, float x, float top, float bottom, ImU32 colour) {
    const PixelSpan column = pixel_span(x);
    painter.AddRectFilled({column.start, on_grid(top)}, {column.start + column.length, on_grid(bottom)},
                          colour);
}

}  // namespace lowmoss::ui
