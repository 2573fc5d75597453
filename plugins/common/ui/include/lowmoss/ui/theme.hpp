// The family's look on Dear ImGui: the Roboto Condensed faces, the dark theme, spacing.
#pragma once

#include <span>

#include "imgui.h"

namespace lowmoss::ui {

// Font families. Proportional is Roboto Condensed Regular, "medium" Roboto Condensed Medium; both
// fall back to the kit's fallback face for glyphs Roboto lacks (such as the play button's "▶").
// Monospace is ImGui's own default face, with the kit's other characters from a monospace
// fallback face in its cell width.
enum class Face { Proportional, Medium, Monospace };

// Text sizes in points. ImGui 1.86 bakes glyphs at fixed sizes, so every (face, size) that the kit
// and its editors draw is baked when the theme is applied, at the window's scale.
inline constexpr float kBodyTextSize = 16.0f;
inline constexpr float kBakedTextSizes[] = {11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 26.0f};
inline const ImVec2 kItemSpacing{10.0f, 8.0f};
inline const ImVec2 kButtonPadding{12.0f, 6.0f};

// Installs the family's fonts and style on the context (made current for the call). Reads the
// window's scale from io.DisplayFramebufferScale.x: glyphs are baked at size x scale and drawn at
// logical size. Calling it again gives the same result; nothing accumulates.
void apply_theme(ImGuiContext& context);

// The baked font of the face closest to the size (the exact one for every size in
// kBakedTextSizes), of the current context. Falls back to ImGui's default font when the theme is
// not applied.
ImFont* font(Face face, float size);

// Every character range the kit and its editors draw: Latin-1, Latin Extended-A, general
// punctuation ("—", "…"), "−", "∞" and "▶". Zero-terminated pairs, as ImGui takes them.
std::span<const ImWchar> glyph_ranges();

}  // namespace lowmoss::ui
