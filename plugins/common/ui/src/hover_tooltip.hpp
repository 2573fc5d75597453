// The toolkit's hover tooltip for the kit's pitch widgets (the only kit widgets that have tooltips).
#pragma once

#include <string_view>

#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// Shows text in ImGui's tooltip while the item is hovered and enabled. The text is drawn as given
// (never a format) and wrapped at a readable width.
void hover_tooltip(const Response& item, std::string_view text);

}  // namespace lowmoss::ui
