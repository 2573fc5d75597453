/*
 * Draws a rotary knob and turns input on it into changes of a float value. The knob reserves a
 * square and takes keyboard focus when a drag starts. Vertical drags, double clicks and arrow keys
 * held while focused change the value. It then paints a track arc, a value arc, a shadowed
 * gradient body, a cap and a pointer, all placed by knob_fraction's 0..1 position on a 270° arc.
 * captioned_knob adds a caption and an ImGui DragFloat box below that edit the same value.
 */
#include "lowmoss/ui/knob.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "imgui_internal.h"
#include "lowmoss/numeric.hpp"
#include "lowmoss/ui/small_labels.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

// With y pointing down, the arc starts at the lower left and ends at 3π/4 + 3π/2 = 9π/4, the lower
// right.
constexpr float kArcStart = 2.356194f;  // 3π/4, lower left
constexpr float kArcSweep = 4.712389f;  // 3π/2 clockwise through the top
constexpr int kArcSegments = 64;
// The value change is the range times the drag delta over this travel. Dragging up gives a
// negative delta, so it raises the value. For example, range 0..100 dragged up 18 points: 100 ×
// -18 / -180 = +10, or +1 with Shift held.
constexpr float kDragTravel = -180.0f;  // points for the whole range; upwards raises the value
constexpr float kFineFactor = 0.1f;
constexpr float kStep = 1.0f;
constexpr float kFineStep = 0.1f;
constexpr Colour kTrack{70, 74, 82};
constexpr Colour kShadow{0, 0, 0, 140};
constexpr Colour kBodyTop{78, 82, 90};
constexpr Colour kBodyBottom{28, 30, 34};
constexpr Colour kBodyOutline{10, 11, 12};
constexpr Colour kCapTop{44, 47, 52};
constexpr Colour kCapBottom{33, 35, 40};
constexpr Colour kCapHighlight{255, 255, 255, 22};
constexpr int kDiscSegments = 48;

// Clamps without std::clamp's precondition (start <= end): a broken range never is undefined.
float clamp_into(float value, KnobRange range) {
    return std::min(std::max(value, range.start), range.end);
}

// Makes the given context current only for the lookup and restores the previous one. Each ImGuiKey
// is mapped through KeyMap and checked against KeysDown's bounds before asking ImGui.
bool pressed_in_frame(ImGuiContext& context, ImGuiKey first, ImGuiKey second) {
    ImGuiContext* const previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(&context);
    const ImGuiIO& io = context.IO;
    const auto pressed = [&](ImGuiKey key) {
        const int index = io.KeyMap[key];
        // Repeat included: a held key steps at the platform's repeat rate.
        return index >= 0 && index < IM_ARRAYSIZE(io.KeysDown) && ImGui::IsKeyPressed(index, true);
    };
    const bool result = pressed(first) || pressed(second);
    ImGui::SetCurrentContext(previous);
    return result;
}

// Spreads 65 points over t of the sweep: t = 1 paints the whole track, t = 0.5 stops at the top.
void paint_arc(ImDrawList& painter, ImVec2 c, float radius, float t, Colour colour) {
    std::array<ImVec2, kArcSegments + 1> points;
    for (int i = 0; i <= kArcSegments; ++i) {
        const float a = kArcStart + (static_cast<float>(i) / kArcSegments) * kArcSweep * t;
        points[static_cast<size_t>(i)] = {c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    }
    painter.AddPolyline(points.data(), static_cast<int>(points.size()), colour.packed(), ImDrawFlags_None,
                        2.5f);
}

// Blends linearly from top at f = 0 to bottom at f = 1, then rounds and saturates into 0..255.
std::uint8_t channel_at(std::uint8_t top, std::uint8_t bottom, float f) {
    const float value = static_cast<float>(top) + (static_cast<float>(bottom) - static_cast<float>(top)) * f;
    return round_saturating_unsigned<std::uint8_t>(value);
}

// The number box's printf format: ImGui's default decimals, the suffix taken literally.
std::string number_format(std::string_view suffix) {
    // Doubling each '%' makes printf print it literally. For example, the suffix " %" gives "%.3f
    // %%".
    std::string format = "%.3f";
    for (const char c : suffix) {
        format += c;
        if (c == '%') format += '%';
    }
    return format;
}

void number_box(Ui& ui, float& value, KnobRange range, std::string_view suffix) {
    // The box keeps the value in the range, also one that was outside before it was drawn.
    value = std::clamp(value, range.start, std::max(range.start, range.end));
    const std::string format = number_format(suffix);
    const TextStyle style{};  // the button text style
    ImFont* const face = font(style.face, style.size);
    char shown[64];
    // The text is formatted first only to measure it, so the box is exactly as wide as the number
    // plus the frame padding.
    ImFormatString(shown, sizeof shown, format.c_str(), static_cast<double>(value));
    const ImGuiStyle& imgui_style = ImGui::GetStyle();
    const ImVec2 size{text_size(shown, style).x + 2 * imgui_style.FramePadding.x,
                      style.size + 2 * imgui_style.FramePadding.y};
    const ImGuiID id = ui.next_id();
    const Rect rect = ui.allocate(size);
    // Moves ImGui's cursor onto the allocated rectangle so that DragFloat draws there.
    ImGui::GetCurrentWindow()->DC.CursorPos = rect.min;
    ImGui::PushFont(face);
    // Pushing the area's id keeps every box's "##value" ID distinct.
    ImGui::PushID(static_cast<int>(id));
    ImGui::SetNextItemWidth(size.x);
    ImGui::BeginDisabled(!ui.enabled());
    ImGui::DragFloat("##value", &value, 0.1f, range.start, range.end, format.c_str(),
                     ImGuiSliderFlags_AlwaysClamp);
    ImGui::EndDisabled();
    ImGui::PopID();
    ImGui::PopFont();
}

}  // namespace

float knob_fraction(float value, KnobRange range) {
    const float t = (value - range.start) / (range.end - range.start);
    // A zero-width range gives 0/0 = NaN at its start, which returns 0. It gives -inf below the
    // start, which returns 0, and +inf above it, which the min turns into 1.
    if (!(t > 0.0f)) return 0.0f;  // also a NaN
    return std::min(t, 1.0f);
}

bool knob_step_up_pressed(ImGuiContext& context) {
    return pressed_in_frame(context, ImGuiKey_UpArrow, ImGuiKey_RightArrow);
}

bool knob_step_down_pressed(ImGuiContext& context) {
    return pressed_in_frame(context, ImGuiKey_DownArrow, ImGuiKey_LeftArrow);
}

// Paints a triangle fan of kDiscSegments slices around a centre vertex, coloured by height so the
// top edge gets top and the bottom edge gets bottom. Vertex 0 is the centre and vertex 1 sits at
// angle 0. The loop's last vertex, at 2π, lands on vertex 1 again, which closes the fan. The
// triangles are (0, k, k+1) for k = 1..48, which use exactly kVertices = 50 vertices.
void gradient_disc(ImDrawList& painter, ImVec2 centre, float radius, Colour top, Colour bottom) {
    const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
    const auto colour_at = [&](float y) {
        const float f = (y - (centre.y - radius)) / (2.0f * radius);
        return IM_COL32(channel_at(top.r, bottom.r, f), channel_at(top.g, bottom.g, f),
                        channel_at(top.b, bottom.b, f), 255);
    };
    constexpr int kVertices = kDiscSegments + 2;
    painter.PrimReserve(kDiscSegments * 3, kVertices);
    const auto base = static_cast<ImDrawIdx>(painter._VtxCurrentIdx);
    painter.PrimWriteVtx(centre, white, colour_at(centre.y));
    painter.PrimWriteVtx({centre.x + radius, centre.y}, white, colour_at(centre.y));
    for (int k = 1; k <= kDiscSegments; ++k) {
        const float theta = static_cast<float>(k) * 2.0f * IM_PI / kDiscSegments;
        const ImVec2 p{centre.x + radius * std::cos(theta), centre.y + radius * std::sin(theta)};
        painter.PrimWriteVtx(p, white, colour_at(p.y));
    }
    for (int k = 1; k <= kDiscSegments; ++k) {
        painter.PrimWriteIdx(base);
        painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + k));
        painter.PrimWriteIdx(static_cast<ImDrawIdx>(base + k + 1));
    }
}

Response rotary_knob(Ui& ui, float& value, KnobRange range, float default_value, float size, Colour colour) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    Response response = ui.allocate_exact({size, size}, Sense::ClickAndDrag);
    // Taking focus at the start of a drag is what lets the arrow keys step the knob afterwards.
    if (response.drag_started) ImGui::SetFocusID(response.id, window);
    // A disabled knob keeps no focus from before: its keys stay still.
    response.has_focus = response.enabled && g.NavId == response.id && g.NavWindow == window;

    if (response.dragged) {
        const float f = g.IO.KeyShift ? kFineFactor : 1.0f;
        value =
            clamp_into(value + (range.end - range.start) * response.drag_delta.y / kDragTravel * f, range);
    }
    // A double click resets the value and overrides a drag in the same frame.
    if (response.double_clicked) value = default_value;
    if (response.has_focus) {
        const float s = g.IO.KeyShift ? kFineStep : kStep;
        // Each step clamps only toward the side it moves, so a value outside the range moves back
        // by steps.
        if (knob_step_up_pressed(g)) value = std::min(value + s, range.end);
        if (knob_step_down_pressed(g)) value = std::max(value - s, range.start);
    }

    const float t = knob_fraction(value, range);
    const ImVec2 c = response.rect.center();
    // For a size of 60: r = 27.6, body rb = 20.6, cap rc ≈ 15.2.
    const float r = 0.46f * size;
    const float rb = r - 7.0f;
    const float rc = 0.74f * rb;
    ImDrawList& painter = ui.painter();
    paint_arc(painter, c, r - 1.5f, 1.0f, kTrack);
    // The value arc is skipped below a thousandth of the sweep or for a fully transparent colour.
    if (t >= 0.001f && colour.a != 0) paint_arc(painter, c, r - 1.5f, t, colour);
    painter.AddCircleFilled({c.x, c.y + 2.0f}, r - 6.0f, kShadow.packed());
    gradient_disc(painter, c, rb, kBodyTop, kBodyBottom);
    painter.AddCircle(c, rb, kBodyOutline.packed(), 0, 1.0f);
    gradient_disc(painter, c, rc, kCapTop, kCapBottom);
    painter.AddCircle(c, rc, kCapHighlight.packed(), 0, 1.0f);
    // The pointer uses the same angle as the end of the value arc. It runs from 35% of the cap
    // radius to 2 points inside the cap's rim.
    const float a = kArcStart + t * kArcSweep;
    const ImVec2 dir{std::cos(a), std::sin(a)};
    painter.AddLine({c.x + 0.35f * rc * dir.x, c.y + 0.35f * rc * dir.y},
                    {c.x + (rc - 2.0f) * dir.x, c.y + (rc - 2.0f) * dir.y}, palette::text.packed(), 2.0f);
    if (response.has_focus) painter.AddCircle(c, r + 2.0f, colour.packed(), 0, 1.0f);
    return response;
}

Response captioned_knob(Ui& ui, std::string_view caption, float& value, KnobRange range, float default_value,
                        std::string_view suffix, float size, Colour colour) {
    const Response knob = rotary_knob(ui, value, range, default_value, size, colour);
    scaled_caption(ui, caption, size);
    // The number box comes after the knob and edits the same value, also clamping it into the
    // range.
    number_box(ui, value, range, suffix);
    return knob;
}

}  // namespace lowmoss::ui
