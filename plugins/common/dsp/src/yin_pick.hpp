// The lag choice of the YIN detector, apart from the difference function so it can be checked on
// hand-made curves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "lowmoss/dsp/yin.hpp"

namespace lowmoss::dsp::detail {

// From the normalised difference `d_prime` (valid for lags 0 ..= tau_max, 2 <= tau_min, tau_min + 2 <
// tau_max): the first dip below `threshold` followed down to its bottom, else the smallest value if it is
// at most 0.35; refined by a parabola through its neighbours. Nothing when no lag qualifies or the chosen
// value is not finite.
std::optional<YinEstimate> pick_lag(std::span<const float> d_prime, std::uint64_t tau_min,
                                    std::uint64_t tau_max, float threshold, float sample_rate) noexcept;

}  // namespace lowmoss::dsp::detail
