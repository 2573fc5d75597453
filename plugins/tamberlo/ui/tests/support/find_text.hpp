// Finds where a text was painted in the last rendered frame, the way a user finds a label on
// screen: by its glyphs in the draw data, in whichever of the theme's baked fonts it was drawn, so
// that a test does not break when a label's size or face changes.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lowmoss/ui/ui.hpp"

namespace tamberlo::ui::testing {

// The rectangles covering the painted glyphs (spaces excepted) of every occurrence of `text`, in
// drawing order, in any face and size; also where it is part of a longer text.
std::vector<lowmoss::ui::Rect> find_texts(std::string_view text);

// The first of them.
std::optional<lowmoss::ui::Rect> find_text(std::string_view text);

}  // namespace tamberlo::ui::testing
