// The family palette: sRGB bytes, opaque unless an alpha is given (unmultiplied).
#pragma once

#include <cstdint>

#include "imgui.h"

namespace lowmoss::ui {

// sRGB bytes with straight (unmultiplied) alpha; a default Colour is opaque black.
struct Colour {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;

    // vec4 divides each byte by 255, so accent's green of 1 becomes about 0.0039.
    constexpr ImU32 packed() const { return IM_COL32(r, g, b, a); }
    // Keeps r, g and b and replaces only the alpha; accent.with_alpha(128) is the accent at about
    // half opacity.
    constexpr Colour with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }
    ImVec4 vec4() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Compares all four bytes, alpha included, so two colours that differ only in alpha are
    // unequal.
    constexpr bool operator==(const Colour&) const = default;
};

namespace palette {
inline constexpr Colour accent{255, 1, 96};
inline constexpr Colour accent_background{110, 6, 46};
inline constexpr Colour pressed_fill{58, 18, 34};
inline constexpr Colour text{232, 233, 236};
inline constexpr Colour caption_grey{140, 146, 156};
inline constexpr Colour border{44, 47, 53};
inline constexpr Colour hover_border{78, 82, 90};
inline constexpr Colour raised_fill{35, 38, 43};
inline constexpr Colour raised_fill_hovered{45, 48, 54};
inline constexpr Colour panel_gradient_top{34, 36, 41};
inline constexpr Colour panel_gradient_bottom{25, 27, 31};
// Holds the same bytes as panel_gradient_bottom but is a separate constant, so changing one leaves
// the other as it is.
inline constexpr Colour window_fill{25, 27, 31};
inline constexpr Colour background_gradient_top{20, 21, 24};
inline constexpr Colour background_gradient_bottom{14, 15, 17};
// Holds the same bytes as background_gradient_bottom under its own name; each must be changed on
// its own.
inline constexpr Colour panel_fill{14, 15, 17};
inline constexpr Colour deepest_background{9, 10, 11};
// Foreground strokes of the hovered, active and open widget states.
inline constexpr Colour hovered_foreground{240, 240, 240};
inline constexpr Colour active_foreground{255, 255, 255};
inline constexpr Colour open_foreground{210, 210, 210};
inline constexpr Colour white{255, 255, 255};
}  // namespace palette

}  // namespace lowmoss::ui
