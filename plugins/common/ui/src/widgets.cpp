/*
 * Draws the plug-in's widgets on a Ui. Each widget measures its content, takes a rectangle and a
 * Response from Ui::allocate_exact or Ui::allocate, paints itself from the palette according to
 * its enabled, hovered and held state, and returns the Response, setting changed where it edits a
 * value. The text box instead places ImGui's own InputText on the allocated rectangle. ComboBox
 * spans several calls: its constructor draws the closed box and opens the pop-up; open_list places
 * and begins the list; list_area, show_chosen and close_list are used only when open_list returned
 * true; and the destructor records, for the next frame, whether the list is open and how many
 * frames it has been open.
 */
#include "lowmoss/ui/widgets.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "lowmoss/format.hpp"

namespace lowmoss::ui {
namespace {

// Corner radius, in points, shared by every framed widget here.
constexpr float kRounding = 3.0f;

// The theme's look of a widget in its state this frame.
struct StateLook {
    Colour fill;
    Colour border;
    float expansion;
};

// Held is checked before hovered so a pressed widget shows the pressed look; a disabled widget
// always gets the resting look. An expansion of 1 grows the frame by a point on each side.
StateLook state_look(const Response& r) {
    if (r.enabled && r.held) return {palette::pressed_fill, palette::accent, 1.0f};
    if (r.enabled && r.hovered) return {palette::raised_fill_hovered, palette::hover_border, 1.0f};
    return {palette::raised_fill, palette::border, 0.0f};
}

Rect expanded(Rect r, float by) {
    return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

// A filled frame with a 1-point border drawn inside its edge. AddRect already runs its path half a
// point inside the rectangle, on the pixel centres; a second inset would split the line over two pixels.
void paint_frame(ImDrawList& painter, Rect r, std::optional<Colour> fill, std::optional<Colour> border,
                 float rounding) {
    if (fill) painter.AddRectFilled(r.min, r.max, fill->packed(), rounding);
    if (border) painter.AddRect(r.min, r.max, border->packed(), rounding, 0, 1.0f);
}

// Takes the style by value, so only the copy is dimmed.
TextStyle for_state(TextStyle style, bool enabled) {
    if (!enabled) style.colour = dimmed(style.colour);
    return style;
}

}  // namespace

Colour dimmed(Colour colour) {
    // Halfway towards the panel fill, as disabled widgets fade into the background.
    const Colour bg = palette::panel_fill;
    // The sum is taken in int, so it cannot overflow before halving; 200 and 40 mix to 120. Alpha
    // is kept as it was.
    const auto mix = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b) / 2); };
    return {mix(colour.r, bg.r), mix(colour.g, bg.g), mix(colour.b, bg.b), colour.a};
}

Response label(Ui& ui, std::string_view text, const TextStyle& style) {
    // The rectangle is exactly the text's size, and Hover sense makes it ignore clicks.
    const Response response = ui.allocate_exact(text_size(text, style), Sense::Hover);
    paint_text(ui.painter(), response.rect.min, Anchor::LeftTop, text, for_state(style, ui.enabled()));
    return response;
}

// Adds the padding on both sides of each axis, then raises the result to the style's minimum size.
ImVec2 button_size(std::string_view text, const ButtonStyle& style) {
    const ImVec2 content = text_size(text, style.text);
    return {std::max(content.x + 2 * kButtonPadding.x, style.min_size.x),
            std::max(content.y + 2 * kButtonPadding.y, style.min_size.y)};
}

Response button(Ui& ui, std::string_view text, const ButtonStyle& style) {
    const Response response = ui.allocate_exact(button_size(text, style), Sense::Click);
    const StateLook look = state_look(response);
    // Fill and stroke from the style replace the state colours, but the growth on hover and press
    // still follows the state.
    Colour fill = style.fill.value_or(look.fill);
    Colour border = style.stroke.value_or(look.border);
    if (!response.enabled) {
        fill = dimmed(fill);
        border = dimmed(border);
    }
    ImDrawList& painter = ui.painter();
    // Only the frame grows; the text is centred on the allocated rectangle, so nothing around the
    // button moves when it is hovered.
    const Rect frame = expanded(response.rect, look.expansion);
    paint_frame(painter, frame, fill, border, kRounding);
    paint_text(painter, response.rect.center(), Anchor::Center, text,
               for_state(style.text, response.enabled));
    return response;
}

namespace {

// A selectable label on its allocated rectangle; its text centred, or left at the padding.
Response paint_selectable(Ui& ui, const Response& response, std::string_view text, bool selected,
                          const TextStyle& style, bool text_left) {
    ImDrawList& painter = ui.painter();
    const StateLook look = state_look(response);
    // An unselected label shows no frame until it is hovered or pressed.
    if (selected || (response.enabled && (response.hovered || response.held))) {
        const bool pressed = response.enabled && response.held;
        // A selected label shows the accent background, except while pressed, when the pressed
        // fill shows instead.
        const Colour fill = selected && !pressed ? palette::accent_background : look.fill;
        const Colour border = selected ? palette::accent : look.border;
        paint_frame(painter, expanded(response.rect, look.expansion), response.enabled ? fill : dimmed(fill),
                    response.enabled ? border : dimmed(border), kRounding);
    }
    const ImVec2 at = text_left ? ImVec2{response.rect.min.x + kButtonPadding.x, response.rect.center().y}
                                : response.rect.center();
    paint_text(painter, at, text_left ? Anchor::LeftCenter : Anchor::Center, text,
               for_state(style, response.enabled));
    return response;
}

}  // namespace

ImVec2 selectable_label_size(std::string_view text, const TextStyle& style, ImVec2 min_size) {
    const ImVec2 content = text_size(text, style);
    return {std::max(content.x + 2 * kButtonPadding.x, min_size.x),
            std::max(content.y + 2 * kButtonPadding.y, min_size.y)};
}

Response selectable_label(Ui& ui, std::string_view text, bool selected, const TextStyle& style,
                          ImVec2 min_size) {
    const ImVec2 size = selectable_label_size(text, style, min_size);
    // Text centred in the label (a label wider than its text, such as a take row, keeps it left).
    const bool wide = min_size.x > text_size(text, style).x + 2 * kButtonPadding.x;
    return paint_selectable(ui, ui.allocate_exact(size, Sense::Click), text, selected, style, wide);
}

// Only RightTop aligns to the right edge; every other anchor draws from the top-left corner.
Response fixed_width_label(Ui& ui, std::string_view text, float width, const TextStyle& style,
                           Anchor anchor) {
    const Response response = ui.allocate_exact({width, text_size(text, style).y}, Sense::Hover);
    const Rect r = response.rect;
    const bool right = anchor == Anchor::RightTop;
    ImDrawList& painter = ui.painter();
    // The clip rectangle keeps text longer than the width from spilling over its neighbours.
    painter.PushClipRect(r.min, r.max, true);
    paint_text(painter, right ? ImVec2{r.max.x, r.min.y} : r.min, right ? Anchor::RightTop : Anchor::LeftTop,
               text, for_state(style, ui.enabled()));
    painter.PopClipRect();
    return response;
}

// Digits 1 to 9 become 0 before measuring, so the width depends only on how many digits there are;
// 12.5% is measured as 00.0%.
float value_text_width(std::string_view sample, const TextStyle& style) {
    std::string zeros(sample);
    std::replace_if(
        zeros.begin(), zeros.end(), [](char c) { return c >= '1' && c <= '9'; }, '0');
    return text_size(zeros, style).x;
}

Response selectable_label(Ui& ui, ExactSize size, std::string_view text, bool selected,
                          const TextStyle& style) {
    // The text is always centred, whatever the size.
    return paint_selectable(ui, ui.allocate_exact(size.size, Sense::Click), text, selected, style, false);
}

// The value is toggled before painting, so the box shows the new state in the frame of the click.
Response checkbox(Ui& ui, std::string_view text, bool& value, const TextStyle& style) {
    constexpr float kBox = 16.0f;
    constexpr float kGap = 6.0f;
    const ImVec2 content = text_size(text, style);
    Response response = ui.allocate_exact({kBox + kGap + content.x, std::max(kBox, content.y)}, Sense::Click);
    if (response.clicked) {
        value = !value;
        response.changed = true;
    }
    ImDrawList& painter = ui.painter();
    const StateLook look = state_look(response);
    // A 16-point box centred vertically on the row, with the label 6 points to its right.
    const float top = response.rect.center().y - kBox * 0.5f;
    const Rect box =
        expanded({{response.rect.min.x, top}, {response.rect.min.x + kBox, top + kBox}}, look.expansion);
    paint_frame(painter, box, response.enabled ? look.fill : dimmed(look.fill),
                response.enabled ? look.border : dimmed(look.border), kRounding);
    if (value) {
        const Colour mark = response.enabled ? palette::text : dimmed(palette::text);
        // The check mark is inset 3 points on every side of the box.
        ImGui::RenderCheckMark(&painter, {box.min.x + 3.0f, box.min.y + 3.0f}, mark.packed(),
                               box.width() - 6.0f);
    }
    paint_text(painter, {response.rect.min.x + kBox + kGap, response.rect.center().y}, Anchor::LeftCenter,
               text, for_state(style, response.enabled));
    return response;
}

Response slider(Ui& ui, float& value, float min, float max, const SliderStyle& style) {
    constexpr float kHeight = 18.0f;
    constexpr float kHandle = 7.0f;
    if (!(value >= min)) value = min;  // also a NaN
    if (value > max) value = max;
    Response response = ui.allocate_exact({style.width, kHeight}, Sense::ClickAndDrag);
    const Rect r = response.rect;
    // The handle's centre travels between points one handle radius inside each end, so the handle
    // never overhangs the track. Span is at least 1 to avoid dividing by zero.
    const float left = r.min.x + kHandle;
    const float span = std::max(1.0f, r.width() - 2 * kHandle);
    // Dragging works only when max exceeds min. With a width of 114 the span is 100, so a pointer
    // 50 points past left gives t = 0.5 and the midpoint of the range.
    if (response.enabled && response.held && response.pointer && max > min) {
        const float t = std::clamp((response.pointer->x - left) / span, 0.0f, 1.0f);
        const float next = std::clamp(min + t * (max - min), min, max);
        if (next != value) {
            value = next;
            response.changed = true;
        }
    }
    // An empty or inverted range always draws the handle at the left end.
    const float t = max > min ? (value - min) / (max - min) : 0.0f;
    const float cx = left + t * span;
    const float cy = r.center().y;
    ImDrawList& painter = ui.painter();
    const StateLook look = state_look(response);
    const auto tone = [&](Colour c) { return response.enabled ? c : dimmed(c); };
    painter.AddRectFilled({r.min.x, cy - 2.0f}, {r.max.x, cy + 2.0f}, tone(palette::raised_fill).packed(),
                          2.0f);
    painter.AddRectFilled({r.min.x, cy - 2.0f}, {cx, cy + 2.0f}, tone(palette::accent_background).packed(),
                          2.0f);
    painter.AddCircleFilled({cx, cy}, kHandle + look.expansion, tone(look.fill).packed());
    // The outline runs half a point inside the filled disc.
    painter.AddCircle({cx, cy}, kHandle + look.expansion - 0.5f, tone(look.border).packed(), 0, 1.0f);

    const auto value_text = [&](float v) {
        std::string text = format_fixed(v, style.decimals);
        text.append(style.suffix);
        return text;
    };
    // The box holds the widest text of the range.
    const float widest = std::max(value_text_width(value_text(min), style.value_text),
                                  value_text_width(value_text(max), style.value_text));
    const std::string shown = value_text(value);
    // The value label is allocated right after the track in the same Ui, so it follows in the
    // layout direction; its width is that of the widest value in the range, so it does not change
    // size while dragging.
    const Response text = fixed_width_label(ui, shown, std::max(widest, text_size(shown, style.value_text).x),
                                            style.value_text);
    // The returned Response reports hovered when the pointer is over the number as well.
    response.hovered = response.hovered || text.hovered;
    return response;
}

Response text_box(Ui& ui, std::string& text, float width, const TextStyle& style) {
    ImGuiStyle& imgui_style = ImGui::GetStyle();
    // The box height is the font size plus ImGui's frame padding above and below.
    const float height = style.size + 2 * imgui_style.FramePadding.y;
    Response response;
    response.id = ui.next_id();
    response.rect = ui.allocate({width, height});
    response.enabled = ui.enabled();
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    // Moves ImGui's cursor so InputText draws on the allocated rectangle instead of where ImGui
    // would place it.
    window->DC.CursorPos = response.rect.min;
    ImGui::PushFont(font(style.face, style.size));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, palette::deepest_background.vec4());
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, palette::deepest_background.vec4());
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, palette::deepest_background.vec4());
    ImGui::PushStyleColor(ImGuiCol_Text, style.colour.vec4());
    // Pushing the Ui-derived id gives each box's fixed label a distinct ImGui id.
    ImGui::PushID(static_cast<int>(response.id));
    ImGui::SetNextItemWidth(width);
    ImGui::BeginDisabled(!response.enabled);
    response.changed = ImGui::InputText("##text", &text);
    ImGui::EndDisabled();
    // Hover is still reported for a disabled box.
    response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
    // Reports focus only while ImGui is editing the text, not through navigation as interact does.
    response.has_focus = ImGui::IsItemActive();
    ImGui::PopID();
    // Pops the four colours pushed above, then the font, in reverse order of pushing.
    ImGui::PopStyleColor(4);
    ImGui::PopFont();
    return response;
}

namespace {
ImGuiID open_key(ImGuiID id) {
    return ImHashStr("open", 4, id);
}
ImGuiID pressed_open_key(ImGuiID id) {
    return ImHashStr("pressed-open", 12, id);
}
ImGuiID frames_open_key(ImGuiID id) {
    return ImHashStr("frames-open", 11, id);
}
// A list is measured in its first frame and shown from the second: its scroll is set in both.
constexpr int kOpeningFrames = 2;
}  // namespace

ComboBox::ComboBox(Ui& ui, std::string_view id, std::string_view closed_text, float width,
                   const TextStyle& style)
    : width_(width) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiStorage* const storage = ImGui::GetStateStorage();
    popup_id_ = ImHashStr(id.data(), id.size(), ui.id());
    const ImVec2 content = text_size(closed_text, style);
    // The box's item id is derived from the pop-up id, so it does not consume the Ui's counter.
    response_ = ui.allocate_exact({width, content.y + 2 * ImGui::GetStyle().FramePadding.y + 2.0f},
                                  Sense::Click, ImHashStr("box", 3, popup_id_));
    // A press on the box while its list is open closes the list (ImGui already did, at the press):
    // the release must not open it again.
    if (response_.hovered && g.IO.MouseClicked[0])
        storage->SetBool(pressed_open_key(popup_id_), storage->GetBool(open_key(popup_id_)));
    // Opens the list on the release only when the press did not find it already open.
    if (response_.clicked && !storage->GetBool(pressed_open_key(popup_id_))) ImGui::OpenPopupEx(popup_id_);

    const StateLook look = state_look(response_);
    ImDrawList& painter = ui.painter();
    const Rect r = response_.rect;
    paint_frame(painter, r, response_.enabled ? look.fill : dimmed(look.fill),
                response_.enabled ? look.border : dimmed(look.border), kRounding);
    const float arrow = 4.0f;
    // A downward triangle 4 points across each side of its centre, 10 points in from the right
    // edge.
    const ImVec2 tip{r.max.x - 10.0f, r.center().y + arrow * 0.5f};
    painter.AddTriangleFilled({tip.x - arrow, tip.y - arrow}, {tip.x + arrow, tip.y - arrow}, tip,
                              (response_.enabled ? palette::text : dimmed(palette::text)).packed());
    // Clips the text short of the arrow so long choices do not run under it.
    painter.PushClipRect(r.min, {r.max.x - 2 * arrow - 8.0f, r.max.y}, true);
    paint_text(painter, {r.min.x + ImGui::GetStyle().FramePadding.x, r.center().y}, Anchor::LeftCenter,
               closed_text, for_state(style, response_.enabled));
    painter.PopClipRect();
}

ComboBox::~ComboBox() {
    ImGuiStorage* const storage = ImGui::GetStateStorage();
    const bool open = ImGui::IsPopupOpen(popup_id_, ImGuiPopupFlags_None);
    storage->SetBool(open_key(popup_id_), open);
    // Counts consecutive open frames and resets to 0 once the list closes, so each opening gets
    // its opening frames again. The first open frame reads 0, the second reads 1, both below
    // kOpeningFrames; the third reads 2.
    storage->SetInt(frames_open_key(popup_id_), open ? storage->GetInt(frames_open_key(popup_id_)) + 1 : 0);
}

void ComboBox::show_chosen(const Rect& entry) {
    // Acts only inside an open list during its opening frames, so the user can scroll freely
    // afterwards.
    if (!open_ || !opening_) return;
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    // The entry's centre, relative to the window's top, is scrolled to the middle of the list.
    ImGui::SetScrollFromPosY(entry.center().y - window->Pos.y, 0.5f);
}

namespace {
// The list's window from earlier frames (BeginPopupEx names it after the pop-up's id), if any.
ImGuiWindow* list_window(ImGuiID popup_id) {
    // The name needs 8 characters of prefix, 8 hex digits and a terminator, which fits in 20.
    char name[20];
    ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", popup_id);
    return ImGui::FindWindowByName(name);
}
}  // namespace

bool ComboBox::open_list() {
    if (!ImGui::IsPopupOpen(popup_id_, ImGuiPopupFlags_None)) return false;
    // A plug-in's window shows nothing beyond its edge: the list goes below the box when it fits
    // there, else above it (ImGui's combo policy), and is never taller than the larger of the two
    // rooms, scrolling instead.
    constexpr float kGap = 2.0f;
    const Rect box = response_.rect;
    // The box grown by the gap above and below; the list is placed to avoid covering it.
    const ImRect avoid(box.min.x, box.min.y - kGap, box.max.x, box.max.y + kGap);
    ImGuiWindow* const window = list_window(popup_id_);
    const ImRect outer = ImGui::GetPopupAllowedExtentRect(window);
    // The larger of the room below and above the box, never negative; it caps the list's height.
    const float room = std::max({outer.Max.y - avoid.Max.y, avoid.Min.y - outer.Min.y, 0.0f});
    // The list is at least as wide as the box.
    ImGui::SetNextWindowSizeConstraints({width_, 0.0f}, {FLT_MAX, room});
    ImVec2 at = avoid.GetBL();
    // Its size is known from the frame before (the first frame of a list is measured, not shown).
    if (window != nullptr && window->WasActive) {
        ImGuiDir side = ImGuiDir_Down;
        at = ImGui::FindBestWindowPosForPopupEx(avoid.GetBL(), ImGui::CalcWindowNextAutoFitSize(window),
                                                &side, outer, avoid, ImGuiPopupPositionPolicy_ComboBox);
    }
    ImGui::SetNextWindowPos(at);
    // Read before the pop-up begins; show_chosen uses it during this frame.
    opening_ = ImGui::GetStateStorage()->GetInt(frames_open_key(popup_id_)) < kOpeningFrames;
    open_ = ImGui::BeginPopupEx(popup_id_, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar |
                                               ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove);
    return open_;
}

Ui ComboBox::list_area() {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // As wide as the box less the pop-up's padding, or wider if the list window is.
    const float inner =
        std::max(width_ - 2 * ImGui::GetStyle().WindowPadding.x, ImGui::GetContentRegionAvail().x);
    // The height of 4096 is only a bound for top-down allocation; entries' ids are seeded from the
    // pop-up id.
    return Ui({at, {at.x + inner, at.y + 4096.0f}}, Direction::TopDown, Align::Min, popup_id_);
}

void ComboBox::close_list() {
    // Any click in the list closes it, after its entries have seen the click; the release that ends
    // a press on its scroll bar does not.
    const ImGuiID scroll_bar = ImGui::GetWindowScrollbarID(ImGui::GetCurrentWindow(), ImGuiAxis_Y);
    // The scroll bar was active last frame, so this release ends a press on it.
    const bool scrolling = ImGui::GetCurrentContext()->ActiveIdPreviousFrame == scroll_bar;
    // Escape counts once per press, not on key repeat.
    const bool escape = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if ((ImGui::IsMouseReleased(0) && ImGui::IsWindowHovered() && !scrolling) || escape)
        ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
    // Cleared so a later show_chosen in the same frame does nothing.
    open_ = false;
}

}  // namespace lowmoss::ui
