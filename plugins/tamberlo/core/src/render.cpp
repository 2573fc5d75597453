#include "render.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "lowmoss/dsp/peak_magnitude.hpp"
#include "lowmoss/numeric.hpp"
#include "peak.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

constexpr float kLoud = 0.001f;

// The first frame kept: the slice's start, or with `trim` one millisecond (never before the start)
// ahead of the first frame whose louder channel exceeds kLoud.
std::uint64_t first_kept_frame(const Take& take, std::uint64_t begin, std::uint64_t end,
                               const Settings& settings) {
    using lowmoss::max_ignoring_nan;
    using lowmoss::saturating_unsigned;
    if (!settings.trim) return begin;
    const std::vector<float>& samples = take.samples;
    for (std::uint64_t i = 0; i < end - begin; ++i) {
        const std::uint64_t f = begin + i;
        if (max_ignoring_nan(std::fabs(samples[2 * f]), std::fabs(samples[2 * f + 1])) > kLoud) {
            return f - std::min(saturating_unsigned<std::uint64_t>(0.001f * take.sample_rate), i);
        }
    }
    return begin;
}

// Peaks are the largest magnitude with NaN skipped, as lowmoss::dsp::peak_magnitude finds them, kept as bits:
// with the sign cleared a float's bits order as its magnitude does, and a NaN (anything above infinity's
// bits) counts as 0.
constexpr std::int32_t kMagnitude = 0x7fffffff;
constexpr std::int32_t kInfinityBits = 0x7f800000;

inline std::int32_t magnitude_bits(float x) noexcept {
    const std::int32_t bits = std::bit_cast<std::int32_t>(x) & kMagnitude;
    return bits > kInfinityBits ? 0 : bits;
}

// The bits of the peak of `count` samples.
std::int32_t peak_bits(const float* samples, std::size_t count) noexcept {
    return std::bit_cast<std::int32_t>(lowmoss::dsp::peak_magnitude({samples, count}));
}

// The frames [start, start + frames) of the take that a slice renders, with `fade` frames faded at each end.
struct Extent {
    std::uint64_t start;
    std::uint64_t frames;
    std::uint64_t fade;
};

Extent extent_of(const Take& take, const Slice& slice, const Settings& settings) {
    using lowmoss::saturating_unsigned;
    const std::uint64_t end = std::min(slice.end, take.frame_count());
    const std::uint64_t begin = std::min(slice.start, end);
    const std::uint64_t start = first_kept_frame(take, begin, end, settings);
    const std::uint64_t n = end - start;
    const std::uint64_t fade =
        std::min(n / 2, saturating_unsigned<std::uint64_t>(settings.declick * 0.001f * take.sample_rate));
    return {start, n, fade};
}

// Writes the rendered samples of `extent` to `out` from the take's samples at `in`; `in` may be `out`
// itself. The fade gain is k / fade on the first and the last `fade` frames (fade <= n / 2, so they
// never meet); normalizing multiplies the faded sample by one factor. One pass finds the peak, one
// writes: the slice is still in the cache for the second.
void render_samples(const float* in, std::span<float> out, const Extent& extent, bool normalize) noexcept {
    float* o = out.data();
    const std::uint64_t n = extent.frames;
    const std::uint64_t fade = extent.fade;
    const auto fade_gain = [fade](std::uint64_t k) {
        return static_cast<float>(k) / static_cast<float>(fade);
    };
    const auto faded = [n](std::uint64_t k) {
        return std::array<std::uint64_t, 4>{2 * k, 2 * k + 1, 2 * (n - 1 - k), 2 * (n - 1 - k) + 1};
    };
    const std::size_t middle = 2 * (n - 2 * fade);

    std::optional<float> factor;
    if (normalize) {
        std::int32_t peak = peak_bits(in + 2 * fade, middle);
        for (std::uint64_t k = 0; k < fade; ++k) {
            for (const std::uint64_t at : faded(k))
                peak = std::max(peak, magnitude_bits(in[at] * fade_gain(k)));
        }
        const float level = std::bit_cast<float>(peak);
        if (level > 1e-6f) factor = kNormalizeTarget / level;  // scale_to_target's factor
    }

    for (std::uint64_t k = 0; k < fade; ++k) {
        for (const std::uint64_t at : faded(k)) {
            o[at] = in[at] * fade_gain(k);
            if (factor) o[at] *= *factor;
        }
    }
    if (factor) {
        const float f = *factor;
        for (std::size_t i = 2 * fade; i < 2 * fade + middle; ++i) o[i] = in[i] * f;
    } else if (middle != 0 && in != o) {
        std::memcpy(o + 2 * fade, in + 2 * fade, middle * sizeof(float));
    }
}

}  // namespace

void render_slice_into(const Take& take, const Slice& slice, const Settings& settings,
                       std::vector<float>& out) {
    const Extent extent = extent_of(take, slice, settings);
    // Growing zero-fills only the new part; every sample is written anyway.
    out.resize(2 * extent.frames);
    render_samples(take.samples.data() + 2 * extent.start, out, extent, settings.normalize);
}

std::vector<float> Take::render_slice(const Slice& slice, const Settings& settings) const {
    const Extent extent = extent_of(*this, slice, settings);
    // A new buffer starts as the copy, not zero-filled first, and is rendered in place.
    const auto first = samples.begin() + static_cast<std::ptrdiff_t>(2 * extent.start);
    std::vector<float> out(first, first + static_cast<std::ptrdiff_t>(2 * extent.frames));
    render_samples(out.data(), out, extent, settings.normalize);
    return out;
}

}  // namespace tamberlo
