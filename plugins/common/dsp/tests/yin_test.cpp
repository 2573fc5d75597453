#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "lowmoss/dsp/yin.hpp"
#include "support/allocation_counter.hpp"
#include "yin_pick.hpp"

namespace lowmoss::dsp {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<float> sine(double frequency, double sample_rate, std::size_t n, double amplitude = 0.8) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / sample_rate));
    return x;
}

// The slice labeller's detector: floor(sr / 35) + 4.
YinDetector labeller_detector(float sample_rate) {
    return YinDetector(static_cast<std::uint64_t>(std::floor(sample_rate / 35.0f)) + 4);
}

TEST(YinDetector, FindsSinesOfKnownFrequency) {
    for (const float rate : {44100.0f, 48000.0f}) {
        YinDetector yin = labeller_detector(rate);
        for (const double frequency : {41.2, 55.0, 110.0, 220.0, 440.0}) {
            SCOPED_TRACE(::testing::Message() << frequency << " Hz at " << rate);
            const auto x = sine(frequency, rate, 4096);
            const auto estimate = yin.detect(x, rate, 35.0f, 1000.0f);
            ASSERT_TRUE(estimate.has_value());
            EXPECT_NEAR(estimate->frequency, frequency, frequency * 1e-4);  // 0.011 Hz at 110 Hz
            EXPECT_GT(estimate->clarity, 0.999f);
            EXPECT_LE(estimate->clarity, 1.0f);
        }
    }
}

TEST(YinDetector, DetectAllocatesNothing) {
    YinDetector yin = labeller_detector(44100.0f);
    const auto x = sine(110.0, 44100.0, 4096);
    const test::AllocationScope scope;
    const auto estimate = yin.detect(x, 44100.0f, 35.0f, 1000.0f);
    EXPECT_EQ(scope.allocations(), 0u);
    EXPECT_TRUE(estimate.has_value());
}

TEST(YinDetector, SilenceGivesNoPitchWhateverTheRange) {
    YinDetector yin = labeller_detector(44100.0f);
    const std::vector<float> silence(4096, 0.0f);
    EXPECT_FALSE(yin.detect(silence, 44100.0f, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(silence, 44100.0f, 100.0f, 5000.0f));
    EXPECT_FALSE(yin.detect(silence, 44100.0f, 35.0f, kInf));
    // Just under the energy floor of 1e-9 per sample squared.
    const auto faint = sine(110.0, 44100.0, 4096, 4e-5);
    EXPECT_FALSE(yin.detect(faint, 44100.0f, 35.0f, 1000.0f));
    EXPECT_TRUE(yin.detect(sine(110.0, 44100.0, 4096, 1e-4), 44100.0f, 35.0f, 1000.0f));
}

TEST(YinDetector, BlockMustHoldTwiceTheLargestLagPlusOne) {
    YinDetector yin = labeller_detector(44100.0f);  // max_lag 1264, largest lag ceil(44100 / 35) = 1260
    ASSERT_EQ(yin.buffer().size(), 1266u);
    const auto x = sine(110.0, 44100.0, 2521);
    EXPECT_FALSE(yin.detect(std::span(x).first(2520), 44100.0f, 35.0f, 1000.0f));
    EXPECT_TRUE(yin.detect(x, 44100.0f, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(std::span(x).first(100), 44100.0f, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect({}, 44100.0f, 35.0f, 1000.0f));
}

TEST(YinDetector, SmallDetectorCapsTheLargestLag) {
    // Asked for 30 Hz (lag 1470) the 35 Hz detector examines lags up to 1264 only, so 2 * 1264 + 1
    // samples are enough.
    YinDetector yin = labeller_detector(44100.0f);
    const auto x = sine(110.0, 44100.0, 2529);
    EXPECT_FALSE(yin.detect(std::span(x).first(2528), 44100.0f, 30.0f, 1000.0f));
    const auto estimate = yin.detect(x, 44100.0f, 30.0f, 1000.0f);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(estimate->frequency, 110.0f, 0.05f);
}

TEST(YinDetector, HighFmaxStillSearchesFromLagTwo) {
    // A period of 4 samples is found only if the search starts below 4 (floor(sr / fmax) is 0 or 1).
    YinDetector yin(64);
    const auto x = sine(11025.0, 44100.0, 512);
    for (const float fmax : {30000.0f, 1e9f, kInf}) {
        SCOPED_TRACE(fmax);
        const auto estimate = yin.detect(x, 44100.0f, 1000.0f, fmax);
        ASSERT_TRUE(estimate);
        // Lag 4 (refined to about 3.9 by the normalisation's slope), not a multiple of the period.
        EXPECT_NEAR(estimate->frequency, 11025.0f, 0.03f * 11025.0f);
    }
    // A period of 3 samples: the largest lag 4 leaves lags 2 and 3 only, too few; 5 searches 2, 3, 4.
    const auto three = sine(14700.0, 44100.0, 512);
    EXPECT_FALSE(yin.detect(three, 44100.0f, 44100.0f / 4.0f, kInf));
    const auto found = yin.detect(three, 44100.0f, 44100.0f / 5.0f, kInf);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->frequency, 14700.0f, 0.05f * 14700.0f);
}

TEST(YinDetector, NeedsAtLeastThreeLagsInRange) {
    YinDetector yin = labeller_detector(44100.0f);
    const auto x = sine(980.0, 44100.0, 4096);  // period 45
    // fmax 1000: smallest lag 44. Largest lag 46 = 44 + 2: too narrow; 47 searches 44, 45, 46.
    EXPECT_FALSE(yin.detect(x, 44100.0f, 44100.0f / 45.5f, 1000.0f));
    const auto estimate = yin.detect(x, 44100.0f, 44100.0f / 46.5f, 1000.0f);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(estimate->frequency, 980.0f, 0.5f);
    EXPECT_FALSE(yin.detect(x, 44100.0f, 1000.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(x, 44100.0f, 2000.0f, 1000.0f));  // fmin above fmax
}

TEST(YinDetector, NonFiniteRatesAndRangesGiveNoPitch) {
    YinDetector yin = labeller_detector(44100.0f);
    const auto x = sine(110.0, 44100.0, 4096);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(yin.detect(x, nan, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(x, kInf, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(x, 44100.0f, nan, 1000.0f));
    EXPECT_FALSE(yin.detect(x, 44100.0f, 0.0f, 0.0f));
    EXPECT_FALSE(yin.detect(x, 0.0f, 35.0f, 1000.0f));
    EXPECT_FALSE(yin.detect(x, -44100.0f, 35.0f, 1000.0f));
}

// A non-finite sample costs the pitch only where the detector reads it: in the energy window, or at a
// lag up to the chosen dip (and its right-hand neighbour); a sample that only later lags reach changes
// nothing.
TEST(YinDetector, NonFiniteSamplesCostThePitchOnlyWhereRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        double frequency;
        float rate;
        std::size_t samples;
        std::size_t at;
        float value;
        bool pitch;
    };
    // 110 Hz at 44100 Hz over 4096 samples: largest lag 1260, window 2835, the dip at lag 401 reads up
    // to sample 3236. 98 Hz at 96 kHz over 5494 samples: largest lag 2743, window 2750, the dip at lag
    // 980 reads up to sample 3730.
    for (const Case c : {
             Case{"inf in the energy window", 110.0, 44100.0f, 4096, 100, kInf, false},
             Case{"-inf", 110.0, 44100.0f, 4096, 100, -kInf, false},
             Case{"NaN", 110.0, 44100.0f, 4096, 2000, nan, false},
             Case{"inf past the energy window, read by the dip", 110.0, 44100.0f, 4096, 3000, kInf, false},
             Case{"inf as the last sample, past the dip", 110.0, 44100.0f, 4096, 4095, kInf, true},
             Case{"NaN past the dip", 110.0, 44100.0f, 4096, 3300, nan, true},
             Case{"inf at 4634, past the dip", 98.0, 96000.0f, 5494, 4634, kInf, true},
             Case{"inf at 3700, read by the dip", 98.0, 96000.0f, 5494, 3700, kInf, false},
             Case{"inf at 3730, the dip's neighbour", 98.0, 96000.0f, 5494, 3730, kInf, false},
         }) {
        SCOPED_TRACE(c.what);
        YinDetector yin = labeller_detector(c.rate);
        auto x = sine(c.frequency, c.rate, c.samples);
        const auto clean = yin.detect(x, c.rate, 35.0f, 1000.0f);
        ASSERT_TRUE(clean.has_value());
        x[c.at] = c.value;
        const auto estimate = yin.detect(x, c.rate, 35.0f, 1000.0f);
        ASSERT_EQ(estimate.has_value(), c.pitch);
        if (!c.pitch) continue;
        // Every value read is the one of the clean block: the same estimate, bit for bit.
        EXPECT_EQ(estimate->frequency, clean->frequency);
        EXPECT_EQ(estimate->clarity, clean->clarity);
        EXPECT_NEAR(estimate->frequency, c.frequency, 0.005);
        EXPECT_GT(estimate->clarity, 0.9999f);
    }
}

TEST(YinDetector, OverflowingSumsGiveNoPitch) {
    YinDetector yin = labeller_detector(44100.0f);
    // Finite samples whose squares overflow 32-bit float.
    EXPECT_FALSE(yin.detect(sine(110.0, 44100.0, 4096, 1e20), 44100.0f, 35.0f, 1000.0f));
    // Squares fit, but the sums of differences overflow.
    EXPECT_FALSE(yin.detect(sine(110.0, 44100.0, 4096, 1e17), 44100.0f, 35.0f, 1000.0f));
}

// The first lag at which the running sum of differences, added up as the detector does in 32-bit
// float, is no longer finite (0 if it never overflows up to `last`).
std::size_t first_overflowing_lag(std::span<const float> x, std::size_t window, std::size_t last) {
    float running = 0.0f;
    for (std::size_t lag = 1; lag <= last; ++lag) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < window; ++k) {
            const float diff = x[k] - x[k + lag];
            sum += diff * diff;
        }
        running += sum;
        if (!std::isfinite(running)) return lag;
    }
    return 0;
}

// A loud but finite tone whose running sum only overflows well past the dip: every value the choice
// reads is the plain result, so the pitch is found, wherever the overflow falls among later lags.
TEST(YinDetector, OverflowPastTheLagsReadKeepsThePitch) {
    YinDetector yin = labeller_detector(44100.0f);  // largest lag 1260, window 4096 - 1261
    const std::size_t window = 4096 - 1261;
    int found = 0;
    for (double amplitude = 1e16; amplitude < 1e18; amplitude *= 1.03) {
        const auto x = sine(1000.0, 44100.0, 4096, amplitude);
        const std::size_t overflow = first_overflowing_lag(x, window, 64);
        if (overflow < 47) continue;  // the dip at 44 and its right-hand neighbour must be clean
        SCOPED_TRACE(::testing::Message() << "amplitude " << amplitude << ", overflow at lag " << overflow);
        ++found;
        const auto estimate = yin.detect(x, 44100.0f, 35.0f, 2000.0f);
        ASSERT_TRUE(estimate.has_value());
        EXPECT_NEAR(estimate->frequency, 1000.0f, 1.0f);
    }
    EXPECT_GT(found, 0);  // the sweep reaches the case at all
}

// Against a straightforward double-precision evaluation, up to `last` lags.
void expect_normalised_difference(std::span<const float> x, std::span<const float> d, std::size_t window,
                                  std::size_t last) {
    EXPECT_EQ(d[0], 1.0f);
    double running = 0.0;
    for (std::size_t lag = 1; lag <= last; ++lag) {
        double sum = 0.0;
        for (std::size_t k = 0; k < window; ++k)
            sum += (double{x[k]} - x[k + lag]) * (double{x[k]} - x[k + lag]);
        running += sum;
        ASSERT_NEAR(d[lag], sum * lag / running, 2e-4) << lag;
    }
}

TEST(YinDetector, BufferHoldsTheNormalisedDifference) {
    YinDetector yin = labeller_detector(44100.0f);  // largest lag 1260, window 4096 - 1261
    const auto x = sine(110.0, 44100.0, 4096);
    const auto estimate = yin.detect(x, 44100.0f, 35.0f, 1000.0f);
    ASSERT_TRUE(estimate);
    const auto chosen = static_cast<std::size_t>(std::lround(44100.0f / estimate->frequency));
    expect_normalised_difference(x, yin.buffer(), 4096 - 1261, chosen + 1);

    // Noise has no dip below the threshold: every lag through the largest is examined.
    std::vector<float> noise(4096);
    std::uint32_t state = 12345;
    for (float& v : noise)
        v = static_cast<float>((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
    EXPECT_FALSE(yin.detect(noise, 44100.0f, 35.0f, 1000.0f));
    expect_normalised_difference(noise, yin.buffer(), 4096 - 1261, 1260);
}

// ---- the lag choice, on hand-made curves ----------------------------------------------------------

struct Curve {
    std::vector<float> d;
    explicit Curve(std::size_t size, float fill) : d(size, fill) {}
    Curve& at(std::size_t lag, float value) {
        d[lag] = value;
        return *this;
    }
};

TEST(YinPickLag, FallbackAcceptsUpToExactly035) {
    Curve curve(20, 0.8f);
    curve.at(9, 0.6f).at(10, 0.35f).at(11, 0.6f);
    const auto accepted = detail::pick_lag(curve.d, 2, 18, 0.15f, 1000.0f);
    ASSERT_TRUE(accepted);
    EXPECT_FLOAT_EQ(accepted->frequency, 100.0f);  // symmetric neighbours: no shift
    EXPECT_FLOAT_EQ(accepted->clarity, 0.65f);
    curve.at(10, 0.36f);
    EXPECT_FALSE(detail::pick_lag(curve.d, 2, 18, 0.15f, 1000.0f));
}

TEST(YinPickLag, FirstValueBelowTheThresholdElseTheFirstSmallest) {
    struct Case {
        const char* what;
        std::size_t first_lag;
        float first;
        std::size_t second_lag;
        float second;
        float frequency;  // at 1200 Hz
    };
    const Case cases[] = {
        {"the fallback takes the first of equal minima", 6, 0.3f, 12, 0.3f, 200.0f},
        {"a value equal to the threshold is no dip", 6, 0.15f, 12, 0.1f, 100.0f},
    };
    for (const Case& c : cases) {
        Curve curve(20, 0.8f);
        curve.at(c.first_lag, c.first).at(c.second_lag, c.second);
        const auto estimate = detail::pick_lag(curve.d, 2, 18, 0.15f, 1200.0f);
        ASSERT_TRUE(estimate) << c.what;
        EXPECT_FLOAT_EQ(estimate->frequency, c.frequency) << c.what;  // symmetric neighbours: no shift
    }
}

TEST(YinPickLag, DipWalksDownButNeverReachesTheLargestLag) {
    Curve curve(20, 0.9f);
    for (std::size_t lag = 10; lag <= 18; ++lag) curve.at(lag, 0.14f - 0.01f * (lag - 10));
    // Falling from lag 10 up to and past 17: the walk stops at tau_max - 1 = 17.
    const auto estimate = detail::pick_lag(curve.d, 2, 18, 0.15f, 1700.0f);
    ASSERT_TRUE(estimate);
    EXPECT_NEAR(1700.0f / estimate->frequency, 17.0f, 1.0f);
    EXPECT_FLOAT_EQ(estimate->clarity, 1.0f - curve.d[17]);
}

TEST(YinPickLag, EqualNeighbourStopsTheWalk) {
    Curve curve(20, 0.9f);
    curve.at(8, 0.1f).at(9, 0.1f).at(10, 0.05f);
    const auto estimate = detail::pick_lag(curve.d, 2, 18, 0.15f, 800.0f);
    ASSERT_TRUE(estimate);
    EXPECT_FLOAT_EQ(estimate->clarity, 0.9f);  // stayed at lag 8
}

TEST(YinPickLag, FlatNeighbourhoodGivesTheRateOverTheLagExactly) {
    Curve curve(20, 0.9f);
    // Below the threshold at 6, walks to 7, stops at the equal 8: den = 1e-20 is under the curvature floor.
    curve.at(6, 2e-20f).at(7, 1e-20f).at(8, 1e-20f);
    const auto estimate = detail::pick_lag(curve.d, 2, 18, 0.15f, 44100.0f);
    ASSERT_TRUE(estimate);
    EXPECT_EQ(estimate->frequency, 44100.0f / 7.0f);
}

TEST(YinPickLag, ShiftIsClampedToOneLag) {
    // Only at the smallest lag can the left neighbour (outside the range) lie below the chosen value,
    // putting the parabola's vertex far away.
    Curve dip(20, 0.9f);
    dip.at(1, 0.0f).at(2, 0.1f).at(3, 0.19f);  // shift +9.5
    const auto right = detail::pick_lag(dip.d, 2, 18, 0.15f, 1000.0f);
    ASSERT_TRUE(right);
    EXPECT_FLOAT_EQ(right->frequency, 1000.0f / 3.0f);

    Curve fallback(20, 0.9f);
    fallback.at(1, 0.0f).at(2, 0.3f).at(3, 0.62f);  // shift -15.5
    const auto left = detail::pick_lag(fallback.d, 2, 18, 0.15f, 1000.0f);
    ASSERT_TRUE(left);
    EXPECT_FLOAT_EQ(left->frequency, 1000.0f);
}

TEST(YinPickLag, NonFiniteChosenValueGivesNothing) {
    const float negative_nan = -std::numeric_limits<float>::quiet_NaN();
    Curve curve(20, 0.8f);
    curve.at(7, negative_nan);  // smallest in total order: would pass "not above 0.35"
    EXPECT_FALSE(detail::pick_lag(curve.d, 2, 18, 0.15f, 1000.0f));
    Curve minus_infinity(20, 0.8f);
    minus_infinity.at(7, -kInf);
    EXPECT_FALSE(detail::pick_lag(minus_infinity.d, 2, 18, 0.15f, 1000.0f));
}

}  // namespace
}  // namespace lowmoss::dsp
