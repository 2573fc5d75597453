// A one-line level meter: a caption, a bar filling from the left over 60 dB, the level as text.
#pragma once

#include <string>
#include <string_view>

#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// clamp((level + 60) / 60, 0, 1): empty at -60 dB and below, full at 0 dB and above; a NaN level
// is read as -∞ (empty).
float meter_fill_fraction(float level);

// "−∞" at -60 dB and below (and for a NaN), else the level with one decimal and " dB" ("-12.3 dB").
std::string meter_level_text(float level);

// The meter, in the current layout of the row: caption in a 70 x 16 box, the bar width x 10, the text.
void level_meter(std::string_view caption, float level, Colour colour, float width, Ui& row);

// level_meter inside a row of its own whose items are centred vertically.
void level_meter_row(Ui& ui, std::string_view caption, float level, Colour colour, float width);

}  // namespace lowmoss::ui
