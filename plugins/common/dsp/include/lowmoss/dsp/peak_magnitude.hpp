// The peak of a buffer: the one routine behind the input meter, slice normalization and wavetables.
#pragma once

#include <span>

namespace lowmoss::dsp {

// The largest |x| of the samples, NaN samples skipped; 0 for an empty buffer or one of NaNs only.
// An infinite sample gives infinity. Vectorized where the processor allows; never allocates.
float peak_magnitude(std::span<const float> samples) noexcept;

}  // namespace lowmoss::dsp
