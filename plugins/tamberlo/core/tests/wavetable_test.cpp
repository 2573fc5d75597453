#include "tamberlo/core/wavetable.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "crossings.hpp"

namespace tamberlo {
namespace {

// A sine of `period` samples whose upward crossings lie at first + j * period; cycle c has amplitude
// level(c), so frames taken from different cycles can be told apart.
template <typename Level>
std::vector<float> cycles(std::size_t frames, double period, double first, Level level) {
    std::vector<float> m(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        const double t = (static_cast<double>(k) - first) / period;
        const double c = std::floor(t);
        m[k] = static_cast<float>(level(c) * std::sin(2.0 * std::numbers::pi * (t - c)));
    }
    return m;
}

float frame_peak(const std::vector<float>& table, std::size_t j) {
    float peak = 0.0f;
    for (std::size_t k = 0; k < kWavetableFrameSize; ++k)
        peak = std::max(peak, std::fabs(table[j * kWavetableFrameSize + k]));
    return peak;
}

TEST(Wavetable, ElevenCrossingsGiveTenFrames) {
    // 160 Hz at 48 kHz: crossings at 10.5 + 300 j, j = 0..10, in 3210 samples.
    const auto m = cycles(3210, 300.0, 10.5, [](double c) { return c < 0 ? 0.5 : 0.5 + 0.01 * c; });
    const auto table = extract_wavetable(m, 48000.0f);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 10 * kWavetableFrameSize);
    // One frame per cycle, in order: the loudest cycle is the last and carries the target peak.
    for (std::size_t j = 1; j < 10; ++j) EXPECT_GT(frame_peak(*table, j), frame_peak(*table, j - 1));
    EXPECT_FLOAT_EQ(frame_peak(*table, 9), kNormalizeTarget);
    // Each frame starts on its crossing.
    EXPECT_NEAR((*table)[0], 0.0f, 1e-3f);
}

TEST(Wavetable, ThreeHundredCyclesGive256SpreadFrames) {
    const auto level = [](double c) { return c < 0 ? 0.2 : 0.2 + 0.002 * c; };
    const auto m = cycles(300 * 300 + 100, 300.0, 20.25, level);  // 301 crossings
    ASSERT_EQ(track_crossings(m, 300.0).size(), 301u);
    const auto table = extract_wavetable(m, 48000.0f);
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->size(), 256 * kWavetableFrameSize);
    const float last = frame_peak(*table, 255);  // from cycle 298
    for (std::size_t j = 0; j < 256; ++j) {
        const double cycle = static_cast<double>(j * 300 / 256);
        EXPECT_NEAR(frame_peak(*table, j) / last, level(cycle) / level(298.0), 1e-3) << "frame " << j;
    }
}

TEST(Wavetable, NothingWithoutUsableCycles) {
    EXPECT_FALSE(extract_wavetable({}, 48000.0f).has_value());
    const float one[] = {0.5f};
    EXPECT_FALSE(extract_wavetable(one, 48000.0f).has_value());
    // Never below zero: no upward crossing.
    auto positive = cycles(8000, 300.0, 0.0, [](double) { return 0.5; });
    for (float& x : positive) x = std::fabs(x) + 0.1f;
    EXPECT_FALSE(extract_wavetable(positive, 48000.0f).has_value());
    EXPECT_FALSE(extract_wavetable(std::vector<float>(8000, 0.0f), 48000.0f).has_value());
}

TEST(Wavetable, CrossingTrackerStopsWhenItWouldFindTheSameCrossingAgain) {
    // A crossing at 0.9 and a period so short that the next search window still holds it.
    const float m[] = {-0.9f, 0.1f, 0.5f, 0.5f, 0.5f, 0.5f};
    const auto same = track_crossings(m, 1.2);
    ASSERT_EQ(same.size(), 1u);
    EXPECT_NEAR(same[0], 0.9, 1e-6);
    // A period far off the signal: tracking falls back to the next crossing, then runs out.
    const float two[] = {-1.0f, 1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    const auto found = track_crossings(two, 1.1);
    ASSERT_FALSE(found.empty());
    for (std::size_t i = 1; i < found.size(); ++i) EXPECT_GT(found[i], found[i - 1]);
}

TEST(Wavetable, CycleOffThePeriodIsSkippedAndTrackingGoesOn) {
    // 30 crossings 300 samples apart, except one interval, late enough to stay out of the pitch
    // detector's window. An interval within 25 % of the period is a cycle, one 25 % off or more is not.
    struct Case {
        double odd_interval;
        std::size_t frames;  // of 29 intervals
    };
    for (const Case c : {Case{450.0, 28}, Case{378.0, 28}, Case{372.0, 29}}) {
        SCOPED_TRACE(c.odd_interval);
        std::vector<double> at = {10.5};
        for (int j = 0; j < 29; ++j) at.push_back(at.back() + (j == 24 ? c.odd_interval : 300.0));
        std::vector<float> m(static_cast<std::size_t>(at.back()) + 50, 0.0f);
        std::size_t cycle = 0;
        for (std::size_t k = 0; k < m.size(); ++k) {
            const double x = static_cast<double>(k);
            while (cycle + 1 < at.size() && x >= at[cycle + 1]) ++cycle;
            const double span = cycle + 1 < at.size() ? at[cycle + 1] - at[cycle] : 300.0;
            m[k] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * (x - at[cycle]) / span));
        }
        EXPECT_EQ(track_crossings(m, 300.0).size(), 30u);
        const auto table = extract_wavetable(m, 48000.0f);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(table->size(), c.frames * kWavetableFrameSize);
    }
}

}  // namespace
}  // namespace tamberlo
