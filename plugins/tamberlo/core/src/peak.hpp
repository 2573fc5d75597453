// Peak normalization shared by rendered slices and wavetables.
#pragma once

#include <cmath>
#include <span>

#include "lowmoss/numeric.hpp"
#include "tamberlo/core/wavetable.hpp"

namespace tamberlo {

// Scales the buffer so that its peak becomes -0.3 dBFS, by one factor computed once in 32-bit float.
inline void scale_to_target(std::span<float> samples, float peak) noexcept {
    const float gain = kNormalizeTarget / peak;
    for (float& x : samples) x *= gain;
}

}  // namespace tamberlo
