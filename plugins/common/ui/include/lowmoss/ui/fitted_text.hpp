// Texts that must stay inside a given width, such as a status line whose results name long paths.
#pragma once

#include <string>
#include <string_view>

#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// The text as it fits in `width` points: whole when it fits; else shortened with "…", its start
// kept and, where it holds a path, the path's last part after the "…" (the file or folder a result
// names). Cuts fall between characters, never inside one.
std::string fit_text(std::string_view text, float width, const TextStyle& style);

// A label of the text fitted to `width`; while it is hovered and shortened, the whole text shows
// in a tooltip. Senses hover only.
Response fitted_label(Ui& ui, std::string_view text, float width, const TextStyle& style = {});

}  // namespace lowmoss::ui
