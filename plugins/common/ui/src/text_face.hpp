// Picks a face that can draw a whole text. The monospace face is ImGui's own, which has no glyphs
// beyond Latin-1 ("−∞" would show as "??"); such a text is drawn in the proportional face, which
// carries the kit's fallback glyphs.
#pragma once

#include <string_view>

#include "lowmoss/ui/theme.hpp"

namespace lowmoss::ui {

// `wanted` when its font at `size` has every character of text, else Face::Proportional.
Face face_for_text(Face wanted, float size, std::string_view text);

}  // namespace lowmoss::ui
