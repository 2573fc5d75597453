// Single-cycle wavetable extraction from a pitched mono slice.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace tamberlo {

inline constexpr std::size_t kWavetableFrameSize = 2048;
inline constexpr std::size_t kWavetableMaxFrames = 256;
// -0.3 dBFS: the peak of a normalized slice and of a wavetable.
inline constexpr float kNormalizeTarget = 0.96605086f;

// Up to 256 frames of 2048 samples, each one cycle of the signal between two upward zero crossings that
// lie within 25 % of the detected period, spread evenly over the cycles found, then peak-normalized.
// Nothing when there is no pitch (30 to 2000 Hz), no usable cycle, or only silence.
std::optional<std::vector<float>> extract_wavetable(std::span<const float> mono, float sample_rate);

}  // namespace tamberlo
