// The kit's layer over Dear ImGui. ImGui places items with one cursor, left to right and top down,
// and its widgets answer a single bool; the family's panels need more, and this layer adds it:
// - Areas (Ui): a rectangle of the window with a direction (left to right, right to left, top
//   down). Items are placed one after another with the theme's item spacing; child areas are run
//   through callbacks, at once, and then take their used size in the parent. Right-aligned groups
//   and rows whose items are centred vertically come from this.
// - Responses: an exact-size item reports hover, click, double-click, secondary click and drag of
//   that one item, so custom controls (the waveform, knobs) draw on the painter and read their
//   input from the item, never from global mouse state.
// - A one-frame layout memory: an immediate-mode frame cannot know a row's height or a later
//   part's size before it is placed, so an area uses what it measured in the previous frame
//   (recall / keep, and each row's tallest item). Only the first frame of a changed layout can be
//   off, and the next one, milliseconds later, sets it right.
// The kit's widgets take the area first or the caller's value first as each one's signature has
// it across the family's plug-ins (mode_toggle_row(ui, advanced), mode_toggle(advanced, ui)); they
// stay so, for every plug-in's panels to call them alike, rather than follow ImGui's own shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "imgui.h"
#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/theme.hpp"

struct ImGuiWindow;

namespace lowmoss::ui {

struct Rect {
    ImVec2 min{0, 0};
    ImVec2 max{0, 0};

    float left() const { return min.x; }
    float top() const { return min.y; }
    float right() const { return max.x; }
    float bottom() const { return max.y; }
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    ImVec2 size() const { return {width(), height()}; }
    ImVec2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    bool contains(ImVec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
};

enum class Direction : std::uint8_t { LeftToRight, RightToLeft, TopDown };
// Where items sit across the layout's direction: for rows, vertically; for columns, horizontally.
enum class Align : std::uint8_t { Min, Center };

// What an allocated rectangle listens to. Every release over a clicking item is a click, the one
// that ends a double-click too (two quick clicks on a button are two clicks); only DoubleClick
// items read the second press of a double-click as the double-click and its release as no click.
enum class Sense : std::uint8_t { Hover, Click, DoubleClick, Drag, ClickAndDrag };

// What happened to an item in this frame.
struct Response {
    Rect rect;
    ImGuiID id = 0;
    bool enabled = true;
    bool hovered = false;            // under the pointer (also while disabled)
    bool held = false;               // pressed and not yet released
    bool clicked = false;            // primary button released over it, not as part of a drag (and
                                     // for Sense::DoubleClick not the release after a double-click)
    bool double_clicked = false;     // second press of a primary double-click (once)
    bool secondary_clicked = false;  // secondary button released over it
    bool drag_started = false;
    bool dragged = false;  // held and moved beyond the drag threshold
    bool drag_stopped = false;
    bool has_focus = false;
    bool changed = false;           // the widget changed the caller's value
    ImVec2 drag_delta{0, 0};        // pointer movement of this frame while dragged
    std::optional<ImVec2> pointer;  // pointer position while interacting (none without a pointer)
};

// Where a text is placed relative to the anchor point.
enum class Anchor : std::uint8_t { LeftTop, CenterTop, RightTop, LeftCenter, Center, RightCenter };

struct TextStyle {
    float size = kBodyTextSize;
    Colour colour = palette::text;
    Face face = Face::Proportional;
};

// Size of a text in points; never interprets the text (no format, no "##").
ImVec2 text_size(std::string_view text, const TextStyle& style);
// Paints a text with its anchor point at pos; returns the painted rectangle.
Rect paint_text(ImDrawList& painter, ImVec2 pos, Anchor anchor, std::string_view text,
                const TextStyle& style);

class Ui {
  public:
    // An area over rect in the current ImGui window. Usually made by the editor adapter.
    Ui(Rect rect, Direction direction, Align align, ImGuiID id);

    // The whole rectangle of the area, and what is left of it for the next item.
    Rect max_rect() const { return max_rect_; }
    Rect available_rect() const;
    ImVec2 available_size() const { return available_rect().size(); }
    float available_width() const { return available_rect().width(); }
    // The rectangle the placed items cover so far.
    Rect min_rect() const { return used_; }
    Direction direction() const { return direction_; }

    // Widens (or narrows) the area to the given width / sets a minimum height for it.
    void set_width(float width);
    void set_min_height(float height);
    // Lets the items of a row be centred in at least this height (rows only).
    void set_row_height(float height);

    // Places the next item of exactly this size and returns its rectangle; the item spacing follows.
    Rect allocate(ImVec2 size);
    // Counts a rectangle that the caller placed at the cursor as the next item.
    void allocate_rect(Rect rect) { commit(rect); }
    // The size this area takes in its parent: what its items cover, its set width, its minimum
    // height, and for right-to-left areas the whole width.
    ImVec2 content_extent() const;
    // Places and senses. The id is derived from the area and the item's place in it, unless given.
    Response allocate_exact(ImVec2 size, Sense sense, std::optional<ImGuiID> id = std::nullopt);
    // The same senses over a rectangle placed by the caller.
    Response interact(Rect rect, ImGuiID id, Sense sense);

    // Moves the cursor along the layout's direction.
    void space(float amount);
    // A separator line across the layout's direction (upright in a row), with spacing on both sides.
    void separator(float spacing);

    // Child areas, run at once. horizontal: a row as wide as the available width, left to right.
    template <class F>
    void horizontal(Align align, F&& content) {
        run_child(Direction::LeftToRight, align, std::nullopt, content);
    }
    template <class F>
    void vertical(F&& content) {
        run_child(Direction::TopDown, Align::Min, std::nullopt, content);
    }
    // Right to left over the rest of the area: the first item sits at the right edge.
    template <class F>
    void right_to_left(Align align, F&& content) {
        run_child(Direction::RightToLeft, align, std::nullopt, content);
    }
    // A child over an explicit rectangle (which then counts as used in this area).
    template <class F>
    void child(Rect rect, Direction direction, Align align, F&& content) {
        run_child(direction, align, rect, content);
    }
    // A top-down area of this size placed as the next item; content taller than it scrolls
    // (the wheel over it, a scroll bar at its right edge), clipped to it.
    template <class F>
    void scroll_area(ImVec2 size, F&& content) {
        Ui inner = begin_scroll_area(size);
        content(inner);
        end_scroll_area(inner);
    }
    // A number this area keeps from one frame to the next under key (fallback until one is kept),
    // for layouts that depend on what a later part of the frame measured.
    float recall(std::string_view key, float fallback) const;
    void keep(std::string_view key, float value);
    // Items inside get ids scoped by key (a take row, a slice...).
    template <class F>
    void scope(std::string_view key, F&& content) {
        const ScopeSaved saved = push_scope(key);
        content(*this);
        pop_scope(saved);
    }

    // The painter of the window, clipped to the area's clip rectangle.
    ImDrawList& painter() const;
    // Items added while the area is disabled are dimmed and sense hover only.
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

    ImGuiID next_id();
    ImGuiID id() const { return id_; }

  private:
    Ui begin_child(Direction direction, Align align, std::optional<Rect> rect);
    Ui begin_scroll_area(ImVec2 size);
    void end_scroll_area(Ui& inner);
    void end_child(Ui& child);
    template <class F>
    void run_child(Direction direction, Align align, std::optional<Rect> rect, F& content) {
        Ui child = begin_child(direction, align, rect);
        content(child);
        end_child(child);
    }
    struct ScopeSaved {
        ImGuiID id;
        unsigned counter;
    };
    ScopeSaved push_scope(std::string_view key);
    void pop_scope(ScopeSaved saved);
    Rect child_rect(ImVec2 remembered) const;
    void commit(Rect rect);
    float row_height() const;

    Rect max_rect_;
    Rect used_;
    Direction direction_;
    Align align_;
    ImGuiID id_;
    ImVec2 cursor_;
    float min_height_ = 0.0f;
    float set_width_ = -1.0f;         // the width given by set_width, if any
    float row_height_ = 0.0f;         // the least height its items are centred in (rows)
    float remembered_height_ = 0.0f;  // the row's tallest item in the previous frame
    float tallest_ = 0.0f;            // the tallest item placed in this frame
    unsigned counter_ = 0;
    bool placed_ = false;
    bool explicit_rect_ = false;
    bool enabled_ = true;
};

}  // namespace lowmoss::ui
