// The one mono mix of a take's frames: (left + right) * 0.5 in 32-bit float.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "chunked_append.hpp"

namespace tamberlo {

// The mono value of frame k of interleaved stereo samples.
inline float mono_of_frame(const float* interleaved, std::size_t k) noexcept {
    return (interleaved[2 * k] + interleaved[2 * k + 1]) * 0.5f;
}

// Fills `out` with the mono mix of the first out.size() frames of `interleaved`.
inline void mix_to_mono(const float* interleaved, std::span<float> out) noexcept {
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = mono_of_frame(interleaved, k);
}

// The mono mix of the first `frames` frames of `interleaved` as a new vector.
inline std::vector<float> mono_vector(const float* interleaved, std::size_t frames) {
    std::vector<float> out;
    append_chunked(out, frames, [interleaved](std::span<float> chunk, std::size_t first) {
        mix_to_mono(interleaved + 2 * first, chunk);
    });
    return out;
}

}  // namespace tamberlo
