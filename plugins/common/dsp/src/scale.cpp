/*
 * Snaps a note value in semitones to the nearest note of a chosen scale. scale_intervals maps each
 * Scale to pitch classes counted up from the root. quantize then searches the whole notes within
 * seven of the rounded input for the closest one whose class relative to the root is in that
 * table.
 */
#include "lowmoss/dsp/scale.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

namespace {

constexpr std::array<std::int32_t, 7> kMinor{0, 2, 3, 5, 7, 8, 10};
constexpr std::array<std::int32_t, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<std::int32_t, 1> kRootOnly{0};

}  // namespace

std::span<const std::int32_t> scale_intervals(Scale scale) noexcept {
    switch (scale) {
        case Scale::Minor:
            return kMinor;
        case Scale::Major:
            return kMajor;
        case Scale::RootOnly:
            return kRootOnly;
        case Scale::Off:
            break;
    }
    return {};
}

float quantize(Scale scale, std::uint8_t root, float x) noexcept {
    const std::span<const std::int32_t> intervals = scale_intervals(scale);
    // Scale::Off gives an empty table, so the value passes through unrounded.
    if (intervals.empty()) return x;
    const std::int32_t r = saturating_signed<std::int32_t>(round_half_away(x));
    // Candidates reach r +- 7, past the 32-bit range near its ends: count in 64 bits.
    const std::int64_t centre = r;
    const std::int64_t key = root % 12;
    std::int64_t best = centre;
    float best_distance = std::numeric_limits<float>::max();
    // Fifteen consecutive integers cover all 12 classes, so even the root-only table always finds
    // a note. The strict < below keeps the lower of two equally close notes. For example, with
    // Major, root 0 and x = 1.0, both 0 and 2 are 1 away and 0 wins.
    for (std::int64_t i = centre - 7; i <= centre + 7; ++i) {
        // C++ % keeps the dividend's sign, so negative results are folded up: i = -1 with key 0
        // gives -1, then 11.
        std::int64_t pitch_class = (i - key) % 12;
        if (pitch_class < 0) pitch_class += 12;
        bool in_scale = false;
        for (std::int32_t step : intervals) in_scale = in_scale || step == pitch_class;
        if (!in_scale) continue;
        const float distance = std::fabs(static_cast<float>(i) - x);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<float>(best);
}

}  // namespace lowmoss::dsp
