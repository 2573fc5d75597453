// The musical rules that the ring, capture and takes share, each defined once: bars counted in
// quarter-note beats, the tempo assumed without a host tempo, and how near a beat counts as on it.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tamberlo {

// The tempo assumed without a transport reading, and the tempo of a take without a tempo map.
inline constexpr double kDefaultTempo = 140.0;

// A position this little short of a bar line or a tempo point counts as on it (the host's song
// position is rounded, and 16 bars of beats in a 64-bit float are not exact).
inline constexpr double kBeatEpsilon = 1e-9;

// Quarter-note beats per bar: max(numerator, 1) * 4 / max(denominator, 1) in 64-bit floating point
// (4/4 gives 4, 6/8 gives 3, 7/8 gives 3.5).
constexpr double beats_per_bar(std::uint32_t numerator, std::uint32_t denominator) noexcept {
    return static_cast<double>(std::max<std::uint32_t>(numerator, 1)) * 4.0 /
           static_cast<double>(std::max<std::uint32_t>(denominator, 1));
}

}  // namespace tamberlo
