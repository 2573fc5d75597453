#include <algorithm>
#include <cmath>

#include "lowmoss/dsp/numeric.hpp"
#include "peak.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

constexpr float kLoud = 0.001f;

}  // namespace

std::vector<float> Take::render_slice(const Slice& slice, const Settings& settings) const {
    using lowmoss::dsp::max_ignoring_nan;
    using lowmoss::dsp::saturating_unsigned;
    const float sr = sample_rate;
    const std::uint64_t end = std::min(slice.end, frame_count());
    const std::uint64_t begin = std::min(slice.start, end);

    std::uint64_t start = begin;
    if (settings.trim) {
        for (std::uint64_t i = 0; i < end - begin; ++i) {
            const std::uint64_t f = begin + i;
            if (max_ignoring_nan(std::fabs(samples[2 * f]), std::fabs(samples[2 * f + 1])) > kLoud) {
                // One millisecond of pre-roll, never before the slice's start.
                start = f - std::min(saturating_unsigned<std::uint64_t>(0.001f * sr), i);
                break;
            }
        }
    }

    std::vector<float> out(samples.begin() + static_cast<std::ptrdiff_t>(2 * start),
                           samples.begin() + static_cast<std::ptrdiff_t>(2 * end));
    const std::uint64_t n = end - start;

    const std::uint64_t fade =
        std::min(n / 2, saturating_unsigned<std::uint64_t>(settings.declick * 0.001f * sr));
    for (std::uint64_t k = 0; k < fade; ++k) {
        const float gain = static_cast<float>(k) / static_cast<float>(fade);
        const std::uint64_t tail = n - 1 - k;
        out[2 * k] *= gain;
        out[2 * k + 1] *= gain;
        out[2 * tail] *= gain;
        out[2 * tail + 1] *= gain;
    }

    if (settings.normalize && !out.empty()) {
        const float peak = peak_of(out);
        if (peak > 1e-6f) scale_to_target(out, peak);
    }
    return out;
}

}  // namespace tamberlo
