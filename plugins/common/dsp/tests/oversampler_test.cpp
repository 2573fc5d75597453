/*
 * Checks the window and kernel builders and the two-stage half-band oversampler's initial and
 * reset state. A periodic Hann window and a Kaiser-windowed half-band sinc kernel are checked
 * value by value. The oversampler's four stages pair a 63-tap and a 23-tap kernel on the way up
 * and mirror them on the way down, with gains normalised for up- and down-sampling. Reset is run
 * inside an allocation-counting scope to prove it clears state without allocating. MeterState's
 * window length is derived from milliseconds with a floor of 64 points.
 */
#include "lowmoss/dsp/oversampler.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/allocation_counter.hpp"

namespace lowmoss::dsp {
namespace {

float sum(const std::vector<float>& v) {
    // Starting from −0.0 keeps the total exact, since −0.0 + x is x for every x, including +0.0.
    float s = -0.0f;
    for (float x : v) s += x;
    return s;
}

TEST(HannWindow, IsPeriodic) {
    // A periodic window of N points uses w[i] = 0.5 − 0.5·cos(2πi/N). For N = 4 that is 0, 0.5, 1,
    // 0.5, and the symmetry is w[i] = w[N − i], not w[N − 1 − i].
    const std::vector<float> four = hann_window(4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], 0.0f);
    EXPECT_FLOAT_EQ(four[1], 0.5f);
    EXPECT_FLOAT_EQ(four[2], 1.0f);
    EXPECT_FLOAT_EQ(four[3], 0.5f);
    EXPECT_TRUE(hann_window(0).empty());
    const std::vector<float> w = hann_window(100);
    for (std::size_t i = 1; i < 50; ++i) EXPECT_NEAR(w[i], w[100 - i], 1e-6f) << i;
}

TEST(HalfbandKernel, IsSymmetricWithKaiserEnds) {
    // A half-length of 31 gives 2·31 + 1 = 63 taps with 0.5 at the centre, and its mirror halves
    // are exactly equal.
    const std::vector<float> k = halfband_kernel(31);
    ASSERT_EQ(k.size(), 63u);
    EXPECT_NEAR(k[31], 0.5f, 1e-6f);
    for (std::size_t i = 0; i < 31; ++i) EXPECT_EQ(k[i], k[62 - i]) << i;
    // Every second tap off the centre is a zero of the half-band sinc.
    for (std::size_t m = 2; m <= 30; m += 2) EXPECT_NEAR(k[31 + m], 0.0f, 1e-6f) << m;
    // The outermost taps: sinc(31) times the window's end value 1 / I0(9).
    const float sinc_end = std::sin(-31.0f * 3.1415927f / 2.0f) / (-31.0f * 3.1415927f);
    EXPECT_FLOAT_EQ(k[0], sinc_end / 1093.58838f);
    EXPECT_EQ(halfband_kernel(11).size(), 23u);
}

TEST(HalfbandOversampler, StagesAreNormalised) {
    const HalfbandOversampler o;
    EXPECT_EQ(o.up1.taps.size(), 63u);
    EXPECT_EQ(o.up2.taps.size(), 23u);
    EXPECT_EQ(o.down1.taps.size(), 23u);
    EXPECT_EQ(o.down2.taps.size(), 63u);
    // Up stages sum to 2 to restore the level halved by inserting zeros between samples, and down
    // stages sum to 1 for unity DC gain.
    EXPECT_NEAR(sum(o.up1.taps), 2.0f, 1e-6f);
    EXPECT_NEAR(sum(o.up2.taps), 2.0f, 1e-6f);
    EXPECT_NEAR(sum(o.down1.taps), 1.0f, 1e-6f);
    EXPECT_NEAR(sum(o.down2.taps), 1.0f, 1e-6f);
    // The short down-sampling kernel is the short up-sampling kernel halved exactly, so they
    // cannot drift apart.
    for (std::size_t i = 0; i < o.up2.taps.size(); ++i) EXPECT_EQ(o.down1.taps[i], o.up2.taps[i] * 0.5f);
    for (const HalfbandStage* s : {&o.up1, &o.up2, &o.down1, &o.down2}) {
        EXPECT_EQ(s->delay.size(), 2 * s->taps.size());
        for (float d : s->delay) EXPECT_EQ(d, 0.0f);
        EXPECT_EQ(s->pos, 0u);
    }
    EXPECT_EQ(o.counter, 0u);
}

TEST(HalfbandOversampler, ResetClearsSignalStateWithoutAllocating) {
    HalfbandOversampler o;
    const std::vector<float> taps = o.up1.taps;
    for (HalfbandStage* s : {&o.up1, &o.up2, &o.down1, &o.down2}) {
        for (float& d : s->delay) d = 0.25f;
        s->pos = 7;
    }
    o.counter = 99;
    {
        // This control scope proves a vector copy is counted, so the zero seen around reset()
        // below cannot come from a counter that sees nothing.
        const test::AllocationScope control;
        const std::vector<float> copy = taps;
        EXPECT_GE(control.allocations(), 1u);  // the counter sees allocations
    }
    {
        const test::AllocationScope scope;
        o.reset();
        EXPECT_EQ(scope.allocations(), 0u);
    }
    for (const HalfbandStage* s : {&o.up1, &o.up2, &o.down1, &o.down2}) {
        for (float d : s->delay) EXPECT_EQ(d, 0.0f);
        EXPECT_EQ(s->pos, 0u);
    }
    EXPECT_EQ(o.counter, 0u);
    // Reset must clear delays, positions and the counter but leave the built kernel unchanged.
    EXPECT_EQ(o.up1.taps, taps);
}

TEST(MeterState, WindowIsAtLeast64Points) {
    struct Case {
        float rate;
        float ms;
        std::size_t points;
    };
    // Points are rate·ms/1000 with a floor of 64: 48000·10/1000 = 480 and 44100·50/1000 = 2205,
    // while 1 ms gives 48 and is raised to 64. Negative and NaN durations also land on 64.
    const Case cases[] = {
        {48000.0f, 1.0f, 64},
        {48000.0f, -5.0f, 64},
        {48000.0f, std::numeric_limits<float>::quiet_NaN(), 64},
        {48000.0f, 10.0f, 480},
        {44100.0f, 50.0f, 2205},
    };
    for (const Case& c : cases) {
        const MeterState m(c.rate, c.ms);
        EXPECT_EQ(m.window.size(), c.points) << c.ms;
        EXPECT_EQ(m.window, hann_window(c.points));
        EXPECT_EQ(m.sample_rate, c.rate);
        // Levels start at −120 and every accumulator starts at zero, with no frames filled.
        for (float level : m.levels) EXPECT_EQ(level, -120.0f);
        for (float cell : m.history) EXPECT_EQ(cell, 0.0f);
        for (float cell : m.bands) EXPECT_EQ(cell, 0.0f);
        EXPECT_EQ(m.filled, 0u);
    }
}

}  // namespace
}  // namespace lowmoss::dsp
