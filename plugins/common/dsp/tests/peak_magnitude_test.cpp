/*
 * Checks peak_magnitude, the largest absolute sample of a buffer, against a one-sample-at-a-time
 * reference. The reference skips NaN because any comparison with NaN is false, and keeps
 * infinities. Each special value is placed at every index of buffers from 0 to 37 samples long.
 */
#include "lowmoss/dsp/peak_magnitude.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lowmoss::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The plain definition, one sample at a time.
float reference_peak(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float x : samples)
        if (std::fabs(x) > peak) peak = std::fabs(x);
    return peak;
}

TEST(PeakMagnitude, SkipsNaNAndKeepsInfinityAtEveryPlaceAndLength) {
    // Each special value at every position of buffers that cover the vector body and the tail.
    const float specials[] = {kNaN, -kNaN, -0.75f, kInf, -kInf, 1e-45f, -0.0f};
    for (std::size_t length = 0; length <= 37; ++length) {
        for (float special : specials) {
            for (std::size_t at = 0; at < length; ++at) {
                std::vector<float> samples(length);
                for (std::size_t i = 0; i < length; ++i) samples[i] = 0.25f * std::sin(float(i));
                samples[at] = special;
                EXPECT_EQ(peak_magnitude(samples), reference_peak(samples)) << length << " " << at;
            }
        }
    }
}

TEST(PeakMagnitude, EmptyAndAllNaNGiveZero) {
    // The peak starts at 0, so an empty or all-NaN buffer returns 0.
    EXPECT_EQ(peak_magnitude({}), 0.0f);
    const std::vector<float> nans(40, kNaN);
    EXPECT_EQ(peak_magnitude(nans), 0.0f);
    const std::vector<float> negatives(40, -0.5f);
    EXPECT_EQ(peak_magnitude(negatives), 0.5f);
}

}  // namespace
}  // namespace lowmoss::dsp
