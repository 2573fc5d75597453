#include "lowmoss/dsp/peak_magnitude.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LOWMOSS_PEAK_SSE2 1
#endif

namespace lowmoss::dsp {

float peak_magnitude(std::span<const float> samples) noexcept {
    const float* data = samples.data();
    const std::size_t count = samples.size();
    std::size_t i = 0;
    float peak = 0.0f;
#if defined(LOWMOSS_PEAK_SSE2)
    // maxps(x, peak) gives `peak` when x is NaN, which is the skip; four running maxima keep the
    // loop from being one long dependency chain.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    __m128 a = _mm_setzero_ps(), b = a, c = a, d = a;
    for (; i + 16 <= count; i += 16) {
        a = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i), magnitude), a);
        b = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i + 4), magnitude), b);
        c = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i + 8), magnitude), c);
        d = _mm_max_ps(_mm_and_ps(_mm_loadu_ps(data + i + 12), magnitude), d);
    }
    a = _mm_max_ps(_mm_max_ps(a, b), _mm_max_ps(c, d));
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, a);
    peak = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
#endif
    for (; i < count; ++i) {
        const float x = std::fabs(data[i]);
        peak = x > peak ? x : peak;  // false for NaN: skipped
    }
    return peak;
}

}  // namespace lowmoss::dsp
