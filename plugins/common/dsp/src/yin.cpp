#include "lowmoss/dsp/yin.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lowmoss/dsp/numeric.hpp"
#include "yin_pick.hpp"

// Every sum here is rounded step by step in 32-bit float, in index order: the results are defined to
// that precision. The build compiles this file with contraction off so no multiply-add gets fused.

namespace lowmoss::dsp {
namespace {

constexpr float kFallbackAcceptance = 0.35f;
constexpr float kEnergyFloorPerSample = 1e-9f;
constexpr float kCurvatureFloor = 1e-12f;
constexpr std::uint64_t kSmallestLag = 2;

// Sums (x[k] - x[k + lag])^2 over k = 0 .. window - 1 for `Lags` neighbouring lags at once. Each lag keeps
// its own accumulator in index order, so the result is exactly the one-lag-at-a-time sum; the lags side by
// side give the compiler independent chains to run in parallel.
template <std::size_t Lags>
void difference_block(const float* x, std::size_t window, std::size_t first_lag, float* out) noexcept {
    float sums[Lags] = {};
    const float* shifted = x + first_lag;
    for (std::size_t k = 0; k < window; ++k) {
        const float xk = x[k];
        for (std::size_t j = 0; j < Lags; ++j) {
            const float diff = xk - shifted[k + j];
            sums[j] += diff * diff;
        }
    }
    std::copy(sums, sums + Lags, out);
}

// IEEE 754 total order as a signed integer key: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float value) noexcept {
    const auto bits = std::bit_cast<std::int32_t>(value);
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

}  // namespace

namespace detail {

std::optional<YinEstimate> pick_lag(std::span<const float> d, std::uint64_t tau_min, std::uint64_t tau_max,
                                    float threshold, float sample_rate) noexcept {
    std::optional<std::uint64_t> chosen;
    for (std::uint64_t tau = tau_min; tau < tau_max; ++tau) {
        if (d[tau] < threshold) {
            while (tau + 1 < tau_max && d[tau + 1] < d[tau]) ++tau;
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

}  // namespace detail

YinDetector::YinDetector(std::uint64_t max_lag)
    : buffer_(static_cast<std::size_t>(
                  std::min<std::uint64_t>(max_lag, std::numeric_limits<std::size_t>::max() - 2) + 2),
              0.0f) {}

std::optional<YinEstimate> YinDetector::detect(std::span<const float> samples, float sample_rate, float fmin,
                                               float fmax) noexcept {
    const std::uint64_t length = buffer_.size();
    const std::uint64_t tau_max =
        std::min(saturating_unsigned<std::uint64_t>(std::ceil(sample_rate / fmin)), length - 2);
    const std::uint64_t tau_min =
        std::max(kSmallestLag, saturating_unsigned<std::uint64_t>(std::floor(sample_rate / fmax)));

    const std::uint64_t n = samples.size();
    if (n < tau_max + 2) return std::nullopt;
    if (tau_max <= tau_min || tau_max - tau_min <= 2) return std::nullopt;  // fewer than three lags
    const std::uint64_t window = n - tau_max - 1;
    if (window < tau_max) return std::nullopt;

    const float* x = samples.data();
    float energy = 0.0f;
    for (std::uint64_t k = 0; k < window; ++k) energy += x[k] * x[k];
    // An infinite or NaN sample in the window (or squares that overflow) makes every later sum meaningless.
    if (!std::isfinite(energy)) return std::nullopt;
    if (energy < static_cast<float>(window) * kEnergyFloorPerSample) return std::nullopt;

    // Raw differences d(lag) for lag 1 ..= tau_max + 1 first, then normalised in place.
    float* d = buffer_.data();
    const std::size_t last_lag = static_cast<std::size_t>(tau_max) + 1;
    std::size_t lag = 1;
    for (; lag + 32 <= last_lag + 1; lag += 32) difference_block<32>(x, window, lag, d + lag);
    for (; lag + 8 <= last_lag + 1; lag += 8) difference_block<8>(x, window, lag, d + lag);
    for (; lag <= last_lag; ++lag) difference_block<1>(x, window, lag, d + lag);

    d[0] = 1.0f;
    float running = 0.0f;
    for (lag = 1; lag <= last_lag; ++lag) {
        const float diff = d[lag];
        running += diff;
        d[lag] = running > 0.0f ? (diff * static_cast<float>(lag)) / running : 1.0f;
    }
    // The running sum covers every sample read: a non-finite one would leave the normalised values
    // after it NaN or falsely zero.
    if (!std::isfinite(running)) return std::nullopt;

    return detail::pick_lag(buffer_, tau_min, tau_max, threshold_, sample_rate);
}

}  // namespace lowmoss::dsp
