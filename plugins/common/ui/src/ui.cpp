/*
 * Builds an immediate-mode layout on top of Dear ImGui. A Ui owns a bounding rectangle, a cursor
 * that moves left-to-right, right-to-left or top-down, and the union of the rectangles placed so
 * far. allocate places each item at the cursor, aligned within the row or column, and commit
 * advances the cursor past the item plus ImGui's item spacing. begin_child and end_child nest
 * areas; end_child writes the child's measured size and tallest item into the window's state
 * storage, so the next frame can centre the child before its content is known. interact turns a
 * rectangle and id into a Response by driving ImGui's hover and active-item state. Ids hash a
 * per-scope counter, so the order of calls within a scope decides each item's identity.
 */
#include "lowmoss/ui/ui.hpp"

#include <algorithm>
#include <cfloat>

#include "imgui_internal.h"
#include "lowmoss/ui/hairline.hpp"

namespace lowmoss::ui {
namespace {

// Keys in the window's storage for what an area remembers from the previous frame.
ImGuiID height_key(ImGuiID id) {
    return ImHashStr("h", 1, id);
}
ImGuiID width_key(ImGuiID id) {
    return ImHashStr("w", 1, id);
}
ImGuiID tallest_key(ImGuiID id) {
    return ImHashStr("t", 1, id);
}
// Seeded with an item id rather than an area id; interact keeps its drag flag under this key
// across frames.
ImGuiID dragging_key(ImGuiID id) {
    return ImHashStr("d", 1, id);
}

// Smallest rectangle holding both inputs; commit and end_child use it to grow used_.
Rect united(const Rect& a, const Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// Offset that turns a point given as the anchor of a box into the box's top-left corner; for
// example, Center with size 40x10 gives (-20, -5).
ImVec2 anchor_offset(Anchor anchor, ImVec2 size) {
    switch (anchor) {
        case Anchor::LeftTop:
            return {0, 0};
        case Anchor::CenterTop:
            return {-size.x * 0.5f, 0};
        case Anchor::RightTop:
            return {-size.x, 0};
        case Anchor::LeftCenter:
            return {0, -size.y * 0.5f};
        case Anchor::Center:
            return {-size.x * 0.5f, -size.y * 0.5f};
        case Anchor::RightCenter:
            return {-size.x, -size.y * 0.5f};
    }
    // Reached only for a value outside the listed anchors; it is treated like LeftTop.
    return {0, 0};
}

}  // namespace

// Uses the font picked for the face and size with no wrap width, over exactly the view's bytes, so
// the view needs no terminator.
ImVec2 text_size(std::string_view text, const TextStyle& style) {
    ImFont* const f = font(style.face, style.size);
    return f->CalcTextSizeA(style.size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

// Returns the rectangle the text actually covers, after the floored offset, so callers can
// hit-test or lay out around it.
Rect paint_text(ImDrawList& painter, ImVec2 pos, Anchor anchor, std::string_view text,
                const TextStyle& style) {
    const ImVec2 size = text_size(text, style);
    const ImVec2 offset = anchor_offset(anchor, size);
    // Whole points keep the glyphs on the pixel grid at scale 1.
    const ImVec2 at{ImFloor(pos.x + offset.x), ImFloor(pos.y + offset.y)};
    painter.AddText(font(style.face, style.size), style.size, at, style.colour.packed(), text.data(),
                    text.data() + text.size());
    return {at, {at.x + size.x, at.y + size.y}};
}

Ui::Ui(Rect rect, Direction direction, Align align, ImGuiID id)
    : max_rect_(rect), direction_(direction), align_(align), id_(id) {
    // RightToLeft starts at the top-right corner and moves left; the other directions start at the
    // top-left.
    cursor_ = direction == Direction::RightToLeft ? ImVec2{rect.max.x, rect.min.y} : rect.min;
    // A zero-size rectangle at the cursor; because placed_ is still false, the first commit
    // replaces it instead of uniting with it.
    used_ = {cursor_, cursor_};
    // The tallest height end_child stored for this id last frame, or 0 on the first frame;
    // row_height uses it to centre items before the row is measured.
    remembered_height_ = ImGui::GetStateStorage()->GetFloat(tallest_key(id), 0.0f);
}

// The part of max_rect_ the cursor has not yet passed, in the direction of flow.
Rect Ui::available_rect() const {
    switch (direction_) {
        case Direction::LeftToRight:
            return {{cursor_.x, max_rect_.min.y}, max_rect_.max};
        case Direction::RightToLeft:
            return {max_rect_.min, {cursor_.x, max_rect_.max.y}};
        case Direction::TopDown:
            return {{max_rect_.min.x, cursor_.y}, max_rect_.max};
    }
    return max_rect_;
}

// Negative widths become 0. A right-to-left area keeps its right edge and moves its left edge; the
// others keep the left edge. content_extent reports this width.
void Ui::set_width(float width) {
    set_width_ = std::max(0.0f, width);
    if (direction_ == Direction::RightToLeft) {
        max_rect_.min.x = max_rect_.max.x - set_width_;
    } else {
        max_rect_.max.x = max_rect_.min.x + set_width_;
    }
}

// Only ever raises the value, so several calls in one frame keep the largest.
void Ui::set_min_height(float height) {
    min_height_ = std::max(min_height_, height);
}

void Ui::set_row_height(float height) {
    row_height_ = std::max(row_height_, height);
}

// Never lower than ImGui's frame height, so even an empty row is one standard widget tall.
float Ui::row_height() const {
    // Items of a row are centred in its height of the previous frame (ImGui cannot measure ahead).
    return std::max({row_height_, remembered_height_, min_height_, ImGui::GetFrameHeight()});
}

// Hashes the counter's value before the increment with the scope id; the third call in a scope
// hashes index 2. Inserting an item therefore shifts the ids of every later sibling.
ImGuiID Ui::next_id() {
    const unsigned index = counter_++;
    return ImHashData(&index, sizeof index, id_);
}

Ui::ScopeSaved Ui::push_scope(std::string_view key) {
    // Captures the outer id and counter so pop_scope can restore them; nested scopes must be
    // popped in reverse order.
    const ScopeSaved saved{id_, counter_};
    id_ = ImHashStr(key.data(), key.size(), id_);
    counter_ = 0;
    return saved;
}

void Ui::pop_scope(ScopeSaved saved) {
    // Items after the scope keep their ids whatever the scope held.
    id_ = saved.id;
    // With a saved counter of 3, the next item after the scope gets index 4, whether the scope
    // held none or many items.
    counter_ = saved.counter + 1;
}

void Ui::commit(Rect rect) {
    // The first committed rectangle replaces used_, so the empty starting rectangle at the cursor
    // never enlarges the union.
    used_ = placed_ ? united(used_, rect) : rect;
    placed_ = true;
    // Tallest item height this frame; end_child stores it so next frame's row_height can centre
    // items against it.
    tallest_ = std::max(tallest_, rect.height());
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    switch (direction_) {
        case Direction::LeftToRight:
            cursor_.x = rect.max.x + spacing.x;
            break;
        case Direction::RightToLeft:
            cursor_.x = rect.min.x - spacing.x;
            break;
        case Direction::TopDown:
            cursor_.y = rect.max.y + spacing.y;
            break;
    }
    // Raising ImGui's CursorMaxPos makes the window count this rectangle in its content size, so
    // auto-resizing windows and scroll ranges include items placed outside ImGui's own cursor.
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    window->DC.CursorMaxPos = ImMax(window->DC.CursorMaxPos, rect.max);
}

Rect Ui::allocate(ImVec2 size) {
    // Negative sizes are clamped to zero.
    size = ImMax(size, ImVec2(0, 0));
    Rect rect;
    switch (direction_) {
        case Direction::LeftToRight:
        case Direction::RightToLeft: {
            // A right-to-left item ends at the cursor, so its left edge is the cursor minus its
            // width.
            const float x = direction_ == Direction::LeftToRight ? cursor_.x : cursor_.x - size.x;
            // Centred items sit half the spare row height down; with a row height of 24 and an
            // item 16 tall, y is 4 below the top.
            const float y = align_ == Align::Center
                                ? max_rect_.min.y + std::max(0.0f, (row_height() - size.y) * 0.5f)
                                : max_rect_.min.y;
            rect = {{x, y}, {x + size.x, y + size.y}};
            break;
        }
        case Direction::TopDown: {
            // In a column, centring uses the full width of max_rect_; an item wider than the area
            // is not offset.
            const float x = align_ == Align::Center
                                ? max_rect_.min.x + std::max(0.0f, (max_rect_.width() - size.x) * 0.5f)
                                : max_rect_.min.x;
            rect = {{x, cursor_.y}, {x + size.x, cursor_.y + size.y}};
            break;
        }
    }
    // Only the corner is floored and max is rebuilt from the size, so rounding never changes the
    // width; a min.x of 10.6 becomes 10 with max.x at 10 plus the width.
    rect.min = ImFloor(rect.min);
    rect.max = {rect.min.x + size.x, rect.min.y + size.y};
    commit(rect);
    return rect;
}

// Moves the cursor without committing anything, so used_, tallest_ and spacing are untouched; a
// negative amount moves it back.
void Ui::space(float amount) {
    if (direction_ == Direction::TopDown) {
        cursor_.y += amount;
    } else if (direction_ == Direction::LeftToRight) {
        cursor_.x += amount;
    } else {
        cursor_.x -= amount;
    }
}

void Ui::separator(float spacing) {
    // The line stands across the direction of the layout and takes `spacing` along it.
    ImDrawList& draw = painter();
    const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Separator);
    if (direction_ == Direction::TopDown) {
        const Rect r = allocate({available_width(), spacing});
        // The hairline is drawn through the middle of the strip allocate returned, leaving equal
        // gaps on both sides.
        horizontal_hairline(draw, r.min.x, r.max.x, r.center().y, colour);
    } else {
        const Rect r = allocate({spacing, row_height()});
        vertical_hairline(draw, r.center().x, r.min.y, r.max.y, colour);
    }
}

// The area a new child starts in, shifted by the child's size from last frame so that centred
// children line up. With a row height of 30 and a remembered height of 20, min.y moves down by 5.
// On a child's first frame the remembered size is 0, so the shift is half the row.
Rect Ui::child_rect(ImVec2 remembered) const {
    Rect avail = available_rect();
    if (direction_ != Direction::TopDown && align_ == Align::Center)
        avail.min.y += std::max(0.0f, (row_height() - remembered.y) * 0.5f);
    if (direction_ == Direction::TopDown && align_ == Align::Center)
        avail.min.x += std::max(0.0f, (max_rect_.width() - remembered.x) * 0.5f);
    avail.min = ImFloor(avail.min);
    return avail;
}

Ui Ui::begin_child(Direction direction, Align align, std::optional<Rect> rect) {
    // The child's id comes from this Ui's counter, so it is stable only while the parent's items
    // keep their order.
    const ImGuiID child_id = next_id();
    ImGuiStorage* const storage = ImGui::GetStateStorage();
    const ImVec2 remembered{storage->GetFloat(width_key(child_id), 0.0f),
                            storage->GetFloat(height_key(child_id), 0.0f)};
    // An explicit rectangle skips the centring; end_child then only unites it into used_ and does
    // not move the cursor.
    Ui child(rect ? *rect : child_rect(remembered), direction, align, child_id);
    child.enabled_ = enabled_;
    child.explicit_rect_ = rect.has_value();
    return child;
}

// Measures from the area's starting edge to the far edge of what was placed, so leading space from
// space() counts; an area with nothing placed measures 0 before the minimums are applied.
ImVec2 Ui::content_extent() const {
    ImVec2 size;
    if (!placed_) {
        size = {0, 0};
    } else if (direction_ == Direction::RightToLeft) {
        size = {max_rect_.max.x - used_.min.x, used_.max.y - max_rect_.min.y};
    } else {
        size = {used_.max.x - max_rect_.min.x, used_.max.y - max_rect_.min.y};
    }
    if (set_width_ >= 0.0f) size.x = set_width_;
    // A right-to-left child always reports the full width it was given.
    if (direction_ == Direction::RightToLeft) size.x = max_rect_.width();  // takes the rest of the row
    size.y = std::max(size.y, min_height_);
    // Rows are at least as tall as their tallest item and any requested row or minimum height.
    if (direction_ != Direction::TopDown)
        size.y = std::max(size.y, std::max({tallest_, row_height_, min_height_}));
    return size;
}

void Ui::end_child(Ui& child) {
    // Must receive the child returned by this Ui's begin_child; the sizes are stored under the
    // child's id for the next frame's child_rect and for the child's constructor.
    const ImVec2 size = child.content_extent();
    ImGuiStorage* const storage = ImGui::GetStateStorage();
    storage->SetFloat(width_key(child.id_), size.x);
    storage->SetFloat(height_key(child.id_), size.y);
    storage->SetFloat(tallest_key(child.id_),
                      std::max({child.tallest_, child.row_height_, child.min_height_}));
    if (child.explicit_rect_) {
        used_ = placed_ ? united(used_, child.max_rect_) : child.max_rect_;
        placed_ = true;
        return;
    }
    // The child occupies its measured size from its starting corner; a right-to-left child is
    // anchored at its right edge.
    Rect rect{child.max_rect_.min, {child.max_rect_.min.x + size.x, child.max_rect_.min.y + size.y}};
    if (direction_ == Direction::RightToLeft)
        rect = {{child.max_rect_.max.x - size.x, child.max_rect_.min.y},
                {child.max_rect_.max.x, child.max_rect_.min.y + size.y}};
    commit(rect);
}

// Keyed by the current id, scope included, in the window's storage; returns fallback until keep
// has stored a value under the same key in this scope.
float Ui::recall(std::string_view key, float fallback) const {
    return ImGui::GetStateStorage()->GetFloat(ImHashStr(key.data(), key.size(), id_), fallback);
}

void Ui::keep(std::string_view key, float value) {
    ImGui::GetStateStorage()->SetFloat(ImHashStr(key.data(), key.size(), id_), value);
}

Ui Ui::begin_scroll_area(ImVec2 size) {
    // The id is drawn before allocate, and the inner Ui reuses it as its own id, so ids inside the
    // scroll area are seeded from it.
    const ImGuiID area_id = next_id();
    const Rect rect = allocate(size);
    // Moving ImGui's cursor to the allocated corner makes BeginChild put the child window exactly
    // on the rectangle.
    ImGui::GetCurrentWindow()->DC.CursorPos = rect.min;
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.0f, 0.0f});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImGui::GetStyle().ItemSpacing);
    ImGui::BeginChild(area_id, rect.size(), false, ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav);
    // Both style values have already been applied to the child window by BeginChild, so they are
    // popped at once and the inner items use the outer style.
    ImGui::PopStyleVar(2);
    // The inner area is as wide as what the scroll bar leaves and as tall as its content needs.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    // The height of 1e6 keeps top-down allocations from running out of room; the real height comes
    // from what commit records in the child window.
    Ui inner({at, {at.x + width, at.y + 1.0e6f}}, Direction::TopDown, Align::Min, area_id);
    inner.enabled_ = enabled_;
    return inner;
}

void Ui::end_scroll_area(Ui& inner) {
    // The content's height is the scroll range (commit keeps the child window's extent).
    (void)inner;
    // Ends the child window begun in begin_scroll_area; it must be called while that child is
    // still ImGui's current window.
    ImGui::EndChild();
}

ImDrawList& Ui::painter() const {
    return *ImGui::GetWindowDrawList();
}

Response Ui::allocate_exact(ImVec2 size, Sense sense, std::optional<ImGuiID> id) {
    // A caller-supplied id leaves the counter untouched, so the item keeps its identity regardless
    // of sibling order.
    const ImGuiID item = id ? *id : next_id();
    return interact(allocate(size), item, sense);
}

Response Ui::interact(Rect rect, ImGuiID id, Sense sense) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* const window = ImGui::GetCurrentWindow();
    Response response;
    response.rect = rect;
    response.id = id;
    response.enabled = enabled_;
    const ImRect bb(rect.min, rect.max);
    ImGui::KeepAliveID(id);  // else ImGui drops a held item's active state after one frame
    // When ItemAdd rejects the item, for example when it is clipped, only rect, id and enabled are
    // set and every interaction flag stays false.
    if (!ImGui::ItemAdd(bb, id)) return response;
    response.hovered = ImGui::ItemHoverable(bb, id);

    const bool double_clicks = sense == Sense::DoubleClick;
    const bool clicks = sense == Sense::Click || double_clicks || sense == Sense::ClickAndDrag;
    const bool drags = sense == Sense::Drag || sense == Sense::ClickAndDrag;
    if (sense != Sense::Hover && enabled_) {
        if (response.hovered) {
            // Checks the left button, then the right; the right button only activates items that
            // take clicks, and the first pressed button wins.
            for (int button = 0; button < 2; ++button) {
                if (!g.IO.MouseClicked[button] || (button == 1 && !clicks)) continue;
                ImGui::SetActiveID(id, window);
                g.ActiveIdMouseButton = button;
                ImGui::SetFocusID(id, window);
                ImGui::FocusWindow(window);
                // A fresh press clears any drag flag left from an earlier gesture.
                ImGui::GetStateStorage()->SetBool(dragging_key(id), false);
                // A double click is reported on the second press, not on its release.
                if (button == 0 && clicks && g.IO.MouseClickedCount[0] == 2) response.double_clicked = true;
                break;
            }
        }
        // Only activations made with the mouse are handled here; keyboard or gamepad activation
        // falls through.
        if (g.ActiveId == id && g.ActiveIdSource == ImGuiInputSource_Mouse) {
            const int button = g.ActiveIdMouseButton;
            ImGuiStorage* const storage = ImGui::GetStateStorage();
            const bool was_dragging = storage->GetBool(dragging_key(id), false);
            const bool moved =
                g.IO.MouseDragMaxDistanceSqr[button] >= g.IO.MouseDragThreshold * g.IO.MouseDragThreshold;
            if (button >= 0 && g.IO.MouseDown[button]) {
                response.held = true;
                // Only the left button drags; a right-button hold reports held without dragged.
                if (drags && button == 0 && moved) {
                    response.dragged = true;
                    // True only on the first frame of a drag, because the stored flag is already
                    // set on the frames that follow.
                    response.drag_started = !was_dragging;
                    response.drag_delta = g.IO.MouseDelta;
                    storage->SetBool(dragging_key(id), true);
                }
            } else {
                // A release counts as a click only over the item and not at the end of a drag, so
                // dragging off an item or dragging it cancels the click.
                if (response.hovered && !(drags && was_dragging)) {
                    // An item that reads double-clicks takes the release after one as part of it.
                    const bool ends_double_click = double_clicks && g.IO.MouseClickedLastCount[0] == 2;
                    if (button == 0 && clicks && !ends_double_click) response.clicked = true;
                    if (button == 1) response.secondary_clicked = true;
                }
                // Reported on the release frame, and the flag is then cleared so the next press
                // starts clean.
                response.drag_stopped = was_dragging;
                storage->SetBool(dragging_key(id), false);
                ImGui::ClearActiveID();
            }
        }
    } else if (g.ActiveId == id) {
        ImGui::ClearActiveID();  // disabled while held
    }
    // Focus follows ImGui's navigation id in this window, not the mouse.
    response.has_focus = g.NavId == id && g.NavWindow == window;
    // Pointer is set only while the item is hovered or held, so a slider can keep tracking after
    // the pointer leaves its rectangle.
    if ((response.hovered || response.held) && ImGui::IsMousePosValid()) response.pointer = g.IO.MousePos;
    return response;
}

}  // namespace lowmoss::ui
