// Colours and text styles the editor's panels share.
#pragma once

#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/ui.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace tamberlo::ui::look {

using lowmoss::ui::Colour;
using lowmoss::ui::TextStyle;

inline constexpr Colour kCaptureFill{150, 0, 56};
inline constexpr Colour kFaint{70, 74, 82};             // empty-state texts, unmarked slice labels
inline constexpr Colour kTransportText{184, 192, 204};  // transport line, marked slice labels, waveform

inline TextStyle text(float size, Colour colour = lowmoss::ui::palette::text) {
    TextStyle style;
    style.size = size;
    style.colour = colour;
    return style;
}

// A plain button with text of this style.
inline lowmoss::ui::ButtonStyle plain_button(TextStyle text) {
    lowmoss::ui::ButtonStyle style;
    style.text = text;
    return style;
}

}  // namespace tamberlo::ui::look
