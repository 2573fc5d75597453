// A selectable label of an exact size with its text centred: the kit's selectable_label sizes itself
// to its text and the button padding, which the root-note grid's 30 x 22 buttons cannot use.
#pragma once

#include <string_view>

#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// The look of selectable_label (selected: accent border on the selection background; hovered and
// pressed: the theme's state fills), exactly size large.
Response fixed_size_selectable(Ui& ui, std::string_view text, bool selected, ImVec2 size,
                               const TextStyle& style = {});

}  // namespace lowmoss::ui
