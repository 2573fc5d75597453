// The one mono mix of a take's frames: (left + right) * 0.5 in 32-bit float.
#pragma once

#include <cstddef>
#include <span>

namespace tamberlo {

// Fills `out` with the mono mix of the first out.size() frames of `interleaved`.
inline void mix_to_mono(const float* interleaved, std::span<float> out) noexcept {
    for (std::size_t k = 0; k < out.size(); ++k)
        out[k] = (interleaved[2 * k] + interleaved[2 * k + 1]) * 0.5f;
}

}  // namespace tamberlo
