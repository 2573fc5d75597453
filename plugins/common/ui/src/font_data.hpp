// The font files compiled into the library (generated at build time by cmake/embed_files.cmake).
#pragma once

#include <cstdint>
#include <span>

namespace lowmoss::ui::font_data {
std::span<const std::uint8_t> roboto_condensed_regular() noexcept;
std::span<const std::uint8_t> roboto_condensed_medium() noexcept;
// DejaVu Sans: the glyphs Roboto Condensed lacks.
std::span<const std::uint8_t> fallback_face() noexcept;
// DejaVu Sans Mono: the glyphs ImGui's monospace face lacks ("−", "∞"...).
std::span<const std::uint8_t> monospace_fallback_face() noexcept;
}  // namespace lowmoss::ui::font_data
