/*
 * Draws one level meter row: a fixed 70-point caption box, a bar that fills over the 60 dB below
 * 0, and the level as text in the monospace face. The fill and the text come from
 * meter_fill_fraction and meter_level_text, which treat NaN as silence.
 */
#include "lowmoss/ui/level_meter.hpp"

#include <algorithm>

#include "lowmoss/format.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {
constexpr float kRangeDb = 60.0f;
constexpr Colour kWell = palette::deepest_background;
}  // namespace

float meter_fill_fraction(float level) {
    // For example, -15 gives 45/60 = 0.75, -80 gives 0, and +3 gives 1.
    const float f = (level + kRangeDb) / kRangeDb;
    if (!(f > 0.0f)) return 0.0f;  // also a NaN level
    return std::min(f, 1.0f);
}

std::string meter_level_text(float level) {
    // At or below -60 the text is minus infinity, the same floor at which the bar is empty.
    if (!(level > -kRangeDb)) return "\u2212\u221E";  // also a NaN level
    return format_fixed(level, 1) + " dB";
}

void level_meter(std::string_view caption, float level, Colour colour, float width, Ui& row) {
    const Response box = row.allocate_exact({70.0f, 16.0f}, Sense::Hover);
    paint_text(row.painter(), box.rect.center(), Anchor::Center, caption,
               TextStyle{11.0f, palette::caption_grey, Face::Proportional});

    const Rect bar = row.allocate_exact({width, 10.0f}, Sense::Hover).rect;
    ImDrawList& painter = row.painter();
    // Empty rectangles are skipped: ImGui's anti-aliasing would still show a sliver of them.
    if (bar.width() > 0.0f) {
        painter.AddRectFilled(bar.min, bar.max, kWell.packed(), 1.0f);
        const float right = bar.left() + bar.width() * meter_fill_fraction(level);
        // The fill is painted only when it has width, for the same sliver reason as above.
        if (right > bar.left()) painter.AddRectFilled(bar.min, {right, bar.bottom()}, colour.packed(), 1.0f);
        // The border is inset half a point so the one-point stroke stays inside the bar.
        painter.AddRect({bar.left() + 0.5f, bar.top() + 0.5f}, {bar.right() - 0.5f, bar.bottom() - 0.5f},
                        palette::border.packed(), 1.0f, 0, 1.0f);
    }

    const std::string text = meter_level_text(level);
    label(row, text, TextStyle{12.0f, palette::text, Face::Monospace});
}

void level_meter_row(Ui& ui, std::string_view caption, float level, Colour colour, float width) {
    ui.horizontal(Align::Center, [&](Ui& row) { level_meter(caption, level, colour, width, row); });
}

}  // namespace lowmoss::ui
