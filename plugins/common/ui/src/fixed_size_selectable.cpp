/*
 * Draws a clickable label of an exact size with its text centred. It reserves the rectangle,
 * paints a grown state frame when the item is selected, hovered or pressed, then paints the text
 * on top. A disabled item keeps its selected frame and text, both dimmed.
 */
#include "fixed_size_selectable.hpp"

#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {

Response fixed_size_selectable(Ui& ui, std::string_view text, bool selected, ImVec2 size,
                               const TextStyle& style) {
    const Response response = ui.allocate_exact(size, Sense::Click);
    const bool live = response.enabled;
    // Press and hover count only while the item is enabled, so a disabled item shows at most its
    // selected frame.
    const bool pressed = live && response.held;
    const bool hovered = live && response.hovered;
    ImDrawList& painter = ui.painter();
    if (selected || pressed || hovered) {
        // Hovered and pressed frames grow by one point, as the theme's widget states do.
        const float grow = pressed || hovered ? 1.0f : 0.0f;
        // Pressed wins over selected, and selected over hovered. For example, a selected and
        // hovered item gets the selection background and accent border, grown by one point.
        const Colour fill = pressed    ? palette::pressed_fill
                            : selected ? palette::accent_background
                                       : palette::raised_fill_hovered;
        const Colour border = selected ? palette::accent : pressed ? palette::accent : palette::hover_border;
        const Rect r{{response.rect.min.x - grow, response.rect.min.y - grow},
                     {response.rect.max.x + grow, response.rect.max.y + grow}};
        painter.AddRectFilled(r.min, r.max, (live ? fill : dimmed(fill)).packed(), 3.0f);
        // The border is inset half a point so the one-point stroke lies inside r instead of
        // straddling its edge.
        painter.AddRect({r.min.x + 0.5f, r.min.y + 0.5f}, {r.max.x - 0.5f, r.max.y - 0.5f},
                        (live ? border : dimmed(border)).packed(), 3.0f, 0, 1.0f);
    }
    TextStyle shown = style;
    if (!live) shown.colour = dimmed(shown.colour);
    paint_text(painter, response.rect.center(), Anchor::Center, text, shown);
    return response;
}

}  // namespace lowmoss::ui
