// The lag choice of the YIN detector, apart from the difference function so it can be checked on
// hand-made curves.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "lowmoss/dsp/yin.hpp"

namespace lowmoss::dsp::detail {

inline constexpr float kFallbackAcceptance = 0.35f;
inline constexpr float kCurvatureFloor = 1e-12f;

// IEEE 754 total order as a signed integer key: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline std::int32_t total_order_key(float value) noexcept {
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// From the normalised difference `d` (2 <= tau_min, tau_min + 2 < tau_max): the first dip below
// `threshold` followed down to its bottom, else the smallest value if it is at most 0.35; refined by a
// parabola through its neighbours. Nothing when no lag qualifies or the chosen value is not finite.
//
// `ready(lag)` makes d[0 ..= lag] valid before it is read (returning false gives up), so the caller can
// compute the curve lazily: a dip is usually found long before the largest lag.
template <typename Ready>
std::optional<YinEstimate> pick_lag(std::span<const float> d, std::uint64_t tau_min, std::uint64_t tau_max,
                                    float threshold, float sample_rate, Ready&& ready) noexcept {
    std::optional<std::uint64_t> chosen;
    for (std::uint64_t tau = tau_min; tau < tau_max; ++tau) {
        if (!ready(tau)) return std::nullopt;
        if (d[tau] < threshold) {
            while (tau + 1 < tau_max) {
                if (!ready(tau + 1)) return std::nullopt;
                if (!(d[tau + 1] < d[tau])) break;
                ++tau;
            }
            chosen = tau;
            break;
        }
    }
    if (!chosen) {
        std::uint64_t best = tau_min;
        for (std::uint64_t tau = tau_min + 1; tau < tau_max; ++tau) {
            if (total_order_key(d[tau]) < total_order_key(d[best])) best = tau;
        }
        if (d[best] > kFallbackAcceptance) return std::nullopt;
        chosen = best;
    }

    const std::uint64_t tau = *chosen;
    if (!ready(tau + 1)) return std::nullopt;
    const float a = d[tau - 1];
    const float b = d[tau];
    const float c = d[tau + 1];
    // A NaN or infinite value at the chosen lag means the curve is meaningless there, not a perfect dip.
    if (!std::isfinite(b)) return std::nullopt;

    float shift = 0.0f;
    const float den = (a - (b + b)) + c;
    if (std::fabs(den) > kCurvatureFloor) {
        shift = ((a - c) * 0.5f) / den;
        shift = std::isnan(shift) ? 0.0f : std::clamp(shift, -1.0f, 1.0f);
    }
    return YinEstimate{sample_rate / (static_cast<float>(tau) + shift), std::clamp(1.0f - b, 0.0f, 1.0f)};
}

// The whole curve given up front.
inline std::optional<YinEstimate> pick_lag(std::span<const float> d, std::uint64_t tau_min,
                                           std::uint64_t tau_max, float threshold,
                                           float sample_rate) noexcept {
    return pick_lag(d, tau_min, tau_max, threshold, sample_rate, [](std::uint64_t) { return true; });
}

}  // namespace lowmoss::dsp::detail
