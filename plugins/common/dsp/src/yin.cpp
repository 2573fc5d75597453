#include "lowmoss/dsp/yin.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lowmoss/numeric.hpp"
#include "yin_pick.hpp"

// Every sum here is rounded step by step in 32-bit float, in index order: the results are defined to
// that precision. The build compiles this file with contraction off so no multiply-add gets fused.

namespace lowmoss::dsp {
namespace {

constexpr float kEnergyFloorPerSample = 1e-9f;
constexpr std::uint64_t kSmallestLag = 2;
constexpr std::size_t kLagsPerStep = 32;  // how far ahead of the dip search the curve is computed

// Sums (x[k] - x[k + lag])^2 over k = 0 .. window - 1 for `Lags` neighbouring lags at once. Each lag keeps
// its own accumulator in index order, so the result is exactly the one-lag-at-a-time sum; the lags side by
// side give the compiler independent chains to run in parallel (and to vectorise).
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

void differences(const float* x, std::size_t window, std::size_t first, std::size_t last, float* d) noexcept {
    std::size_t lag = first;
    for (; lag + kLagsPerStep <= last + 1; lag += kLagsPerStep)
        difference_block<kLagsPerStep>(x, window, lag, d + lag);
    for (; lag + 8 <= last + 1; lag += 8) difference_block<8>(x, window, lag, d + lag);
    for (; lag <= last; ++lag) difference_block<1>(x, window, lag, d + lag);
}

}  // namespace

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

    // An infinite or NaN sample spoils only what reads it: the energy when it lies in the window, else
    // the differences from the first lag that reaches it on, whose running sum it makes non-finite
    // (caught below). A sample that only lags past the chosen dip reach leaves the pitch as it is.
    const float* x = samples.data();
    float energy = 0.0f;
    for (std::uint64_t k = 0; k < window; ++k) energy += x[k] * x[k];
    if (!std::isfinite(energy)) return std::nullopt;  // such a sample in the window, or squares that overflow
    if (energy < static_cast<float>(window) * kEnergyFloorPerSample) return std::nullopt;

    // The normalised difference d'(lag), computed in steps of kLagsPerStep lags as far as the search reads
    // it: the first dip usually lies far below the largest lag.
    float* d = buffer_.data();
    d[0] = 1.0f;
    float running = 0.0f;
    std::uint64_t computed = 0;  // d'[0 ..= computed] are valid
    // The first lag whose running sum is not finite: from there on d' is NaN or zero, meaningless. The
    // lags before it hold their true values, however far ahead the steps have computed.
    std::uint64_t overflow = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t last_lag = tau_max + 1;
    auto ready = [&](std::uint64_t lag) noexcept {
        while (computed < lag) {
            const std::uint64_t first = computed + 1;
            const std::uint64_t last = std::min(last_lag, computed + kLagsPerStep);
            differences(x, static_cast<std::size_t>(window), static_cast<std::size_t>(first),
                        static_cast<std::size_t>(last), d);
            for (std::uint64_t tau = first; tau <= last; ++tau) {
                const float diff = d[tau];
                running += diff;
                d[tau] = running > 0.0f ? (diff * static_cast<float>(tau)) / running : 1.0f;
                if (!std::isfinite(running) && overflow > tau) overflow = tau;
            }
            computed = last;
        }
        return lag < overflow;
    };
    return detail::pick_lag(buffer_, tau_min, tau_max, threshold_, sample_rate, ready);
}

}  // namespace lowmoss::dsp
