// Small label pieces: a grey caption sized by what it labels, and a caption with a value.
#pragma once

#include <string>
#include <string_view>

#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// 14 points for a measure above 100, else 12 (a NaN measure is not above).
float scaled_caption_size(float measure);

// A label in the caption grey at scaled_caption_size(measure).
void scaled_caption(Ui& ui, std::string_view text, float measure);

// The caption (11 points, caption grey), the value (13 points, monospace, in colour) and a space
// of 10 along the layout: under each other in a column, side by side in a row.
void caption_value_pair(Ui& ui, std::string_view caption, std::string value, Colour colour);

}  // namespace lowmoss::ui
