// Transient detection: where the level of a mono signal rises steeply.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tamberlo {

// The detector's frame sizes at a sample rate.
struct OnsetTiming {
    std::uint64_t hop = 0;       // scan step: max(32, sr / 375)
    std::uint64_t gap = 0;       // smallest distance between two onsets: 40 ms
    std::uint64_t window = 0;    // energy window: gap rounded down to whole hops, at least one hop
    std::uint64_t pre_roll = 0;  // an onset is reported this far before the attack: 0.5 ms
};

OnsetTiming onset_timing(float sample_rate) noexcept;

// Ascending onset frames, at least `gap` apart, where the energy (first difference weighted four times)
// of a window rises over the previous window by 14 dB (sensitivity 0) down to 3 dB (sensitivity 100).
// Linear in the signal's length; a signal shorter than hop + 2 windows has none.
std::vector<std::uint64_t> detect_onsets(std::span<const float> mono, float sample_rate, float sensitivity);

// detect_onsets of the mono mix (left + right) * 0.5 of interleaved stereo frames, mixed as it is read
// (a trailing odd sample is no frame). Keeps only a few windows of energy sums, whatever the length.
std::vector<std::uint64_t> detect_stereo_onsets(std::span<const float> interleaved, float sample_rate,
                                                float sensitivity);

}  // namespace tamberlo
