// Finds where a text was painted in the last rendered frame, the way a user finds a label on
// screen: by its glyphs in the draw data, in the font of the given style.
#pragma once

#include <optional>
#include <string_view>

#include "lowmoss/ui/ui.hpp"

namespace tamberlo::ui::testing {

// The look of a text to find: its size and face, in the theme's text colour.
lowmoss::ui::TextStyle style(float size, lowmoss::ui::Face face = lowmoss::ui::Face::Proportional);

// The rectangle covering the painted glyphs of the first occurrence of `text` (spaces excepted).
std::optional<lowmoss::ui::Rect> find_text(std::string_view text, const lowmoss::ui::TextStyle& style);

}  // namespace tamberlo::ui::testing
