#include "tamberlo/core/onsets.hpp"

#include <algorithm>
#include <cmath>

#include "lowmoss/dsp/numeric.hpp"

namespace tamberlo {

namespace {

constexpr float kSilentDb = -55.0f;
constexpr double kEnergyFloor = 1e-10;

// Mean energy of the window [from, from + window) in dB, the logarithm in 64 bits.
float window_db(const std::vector<double>& prefix, std::uint64_t from, std::uint64_t window) {
    const double mean = (prefix[from + window] - prefix[from]) / static_cast<double>(window);
    return static_cast<float>(std::log10(mean + kEnergyFloor));
}

}  // namespace

OnsetTiming onset_timing(float sample_rate) noexcept {
    using lowmoss::dsp::saturating_unsigned;
    OnsetTiming t;
    t.hop = std::max<std::uint64_t>(32, saturating_unsigned<std::uint64_t>(sample_rate / 375.0f));
    t.gap = saturating_unsigned<std::uint64_t>(0.04f * sample_rate);
    t.window = t.hop * std::max<std::uint64_t>(1, t.gap / t.hop);
    t.pre_roll = saturating_unsigned<std::uint64_t>(0.0005f * sample_rate);
    return t;
}

std::vector<std::uint64_t> detect_onsets(std::span<const float> mono, float sample_rate, float sensitivity) {
    using lowmoss::dsp::max_ignoring_nan;
    using lowmoss::dsp::min_ignoring_nan;
    const OnsetTiming t = onset_timing(sample_rate);
    const std::uint64_t n = mono.size();
    std::vector<std::uint64_t> onsets;
    if (n < t.hop + 2 * t.window) return onsets;

    // Energy with the first difference weighted four times, which favours attacks over sustain.
    std::vector<double> prefix(n + 1);
    prefix[0] = 0.0;
    float previous = 0.0f;
    for (std::uint64_t k = 0; k < n; ++k) {
        const float x = mono[k];
        const float d = x - previous;
        const float e = d * 4.0f * d + x * x;
        prefix[k + 1] = prefix[k] + static_cast<double>(e);
        previous = x;
    }

    const float threshold = min_ignoring_nan(100.0f, max_ignoring_nan(0.0f, sensitivity)) * -0.11f + 14.0f;
    for (std::uint64_t v = 2 * t.window; v <= n; v += t.hop) {
        const float level = 10.0f * window_db(prefix, v - t.window, t.window);
        if (!(level > kSilentDb)) continue;
        const float rise = level + -10.0f * window_db(prefix, v - 2 * t.window, t.window);
        if (!(rise >= threshold)) continue;

        const std::uint64_t from = v - t.window;
        const std::uint64_t to = std::min(n, v + t.hop);
        float peak = 0.0f;
        for (std::uint64_t k = from; k < to; ++k) peak = max_ignoring_nan(peak, std::fabs(mono[k]));
        const float loud = 0.3f * peak;
        std::uint64_t attack = from;
        for (std::uint64_t k = from; k < to; ++k) {
            if (std::fabs(mono[k]) >= loud) {
                attack = k;
                break;
            }
        }
        const std::uint64_t onset = attack < t.pre_roll ? 0 : attack - t.pre_roll;
        if (onsets.empty() || onset >= onsets.back() + t.gap) {
            onsets.push_back(onset);
            v = onset + t.window + t.gap;
        }
    }
    return onsets;
}

}  // namespace tamberlo
