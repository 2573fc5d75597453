// The kit's basic widgets on the adapter. Texts are drawn as given: never a format string, and
// ImGui's "##" has no meaning in them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// A text; senses hover only.
Response label(Ui& ui, std::string_view text, const TextStyle& style = {});

struct ButtonStyle {
    TextStyle text{};
    std::optional<Colour> fill;    // the theme's state fills when absent
    std::optional<Colour> stroke;  // the theme's state borders when absent
    ImVec2 min_size{0, 0};
};
// A framed button with the button padding; clicked only while the area is enabled.
Response button(Ui& ui, std::string_view text, const ButtonStyle& style = {});
// The size such a button takes, to lay out around it ahead.
ImVec2 button_size(std::string_view text, const ButtonStyle& style = {});

// A label that shows a selected state (on the selection background), with the button padding.
Response selectable_label(Ui& ui, std::string_view text, bool selected, const TextStyle& style = {},
                          ImVec2 min_size = {0, 0});
// The size such a label takes.
ImVec2 selectable_label_size(std::string_view text, const TextStyle& style = {}, ImVec2 min_size = {0, 0});

// A label in a box of a fixed width, its text at the box's left (or right, for Anchor::RightTop):
// what follows it stays in place whatever the text (a value that changes, a selection that comes
// and goes).
Response fixed_width_label(Ui& ui, std::string_view text, float width, const TextStyle& style = {},
                           Anchor anchor = Anchor::LeftTop);
// The width of a sample value text with each of its digits as wide as a "0": a box this wide holds
// every value with as many digits.
float value_text_width(std::string_view sample, const TextStyle& style = {});

// The same look exactly `size` large, its text centred (cells of a grid, whatever their text).
struct ExactSize {
    ImVec2 size;
};
Response selectable_label(Ui& ui, ExactSize size, std::string_view text, bool selected,
                          const TextStyle& style = {});

// A check box with its text; a click flips value (changed is set).
Response checkbox(Ui& ui, std::string_view text, bool& value, const TextStyle& style = {});

struct SliderStyle {
    float width = 100.0f;  // the rail
    int decimals = 0;      // of the value shown beside it
    std::string_view suffix;
    TextStyle value_text{};
};
// A horizontal slider over [min, max] with the value and suffix shown beside it, in a box as wide
// as the widest value of the range, so that nothing after it moves while it is dragged; the value
// is kept within the range (a NaN becomes min). Dragging or clicking the rail sets it (changed is set).
Response slider(Ui& ui, float& value, float min, float max, const SliderStyle& style = {});

// A single-line text box of the given width; changed is set in frames where the text was edited.
Response text_box(Ui& ui, std::string& text, float width, const TextStyle& style = {});

// A drop-down box: a frame showing closed_text; a click opens its list below it, or above it when
// it does not fit below, never taller than the window's room on that side (it scrolls). Any click
// closes it, except on its scroll bar, and so does Escape. The list's content runs only while it is
// open, in a top-down area of the pop-up; an entry that calls show_chosen is scrolled into view
// when the list opens.
class ComboBox {
  public:
    ComboBox(Ui& ui, std::string_view id, std::string_view closed_text, float width,
             const TextStyle& style = {});
    ~ComboBox();
    ComboBox(const ComboBox&) = delete;
    ComboBox& operator=(const ComboBox&) = delete;

    const Response& response() const { return response_; }
    // Called by the list's content with the chosen entry's rectangle, in the frames it is drawn.
    void show_chosen(const Rect& entry);
    // Runs the list when open. Call at most once.
    template <class F>
    void list(F&& content) {
        if (!open_list()) return;
        Ui area = list_area();
        content(area);
        close_list();
    }

  private:
    bool open_list();
    Ui list_area();
    void close_list();

    Response response_;
    ImGuiID popup_id_ = 0;
    float width_ = 0.0f;
    bool open_ = false;
    bool opening_ = false;  // the list's first frames, before it has been shown scrolled
};

// The colour a disabled widget is drawn in: halfway towards the panel fill, alpha kept.
Colour dimmed(Colour colour);

}  // namespace lowmoss::ui
