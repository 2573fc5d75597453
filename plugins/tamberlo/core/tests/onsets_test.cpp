#include "tamberlo/core/onsets.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tamberlo {
namespace {

TEST(Onsets, TimingAtCommonRates) {
    const OnsetTiming t44 = onset_timing(44100.0f);
    EXPECT_EQ(t44.hop, 117u);
    EXPECT_EQ(t44.gap, 1764u);
    EXPECT_EQ(t44.window, 1755u);
    EXPECT_EQ(t44.pre_roll, 22u);
    const OnsetTiming t48 = onset_timing(48000.0f);
    EXPECT_EQ(t48.hop, 128u);
    EXPECT_EQ(t48.gap, 1920u);
    EXPECT_EQ(t48.window, 1920u);
    EXPECT_EQ(t48.pre_roll, 24u);
    // Absurd rates still give a usable scan step.
    EXPECT_EQ(onset_timing(std::numeric_limits<float>::quiet_NaN()).hop, 32u);
    EXPECT_EQ(onset_timing(-1.0f).window, 32u);
}

// Silence with bursts of a 200 Hz tone starting at the given frames (cosine phase: loud at once).
std::vector<float> bursts(std::size_t frames, const std::vector<std::size_t>& starts, float level = 0.5f,
                          float floor = 0.0f) {
    std::vector<float> m(frames, floor);
    for (const std::size_t s : starts) {
        for (std::size_t k = s; k < frames; ++k) {
            m[k] = level *
                   static_cast<float>(std::cos(2.0 * 3.141592653589793 * 200.0 * double(k - s) / 44100.0));
        }
    }
    return m;
}

TEST(Onsets, FindsAttacksAndRespectsGapAndSensitivity) {
    struct Case {
        const char* what;
        std::vector<float> signal;
        float sensitivity;
        std::vector<std::uint64_t> onsets;
    };
    std::vector<float> step(44100, 0.0f);
    for (std::size_t k = 0; k < step.size(); ++k) {
        const float level = k < 20000 ? 0.25f : 0.5f;  // a 6 dB step
        step[k] = level * static_cast<float>(std::sin(2.0 * 3.141592653589793 * 200.0 * double(k) / 44100.0));
    }
    const Case cases[] = {
        {"silence", std::vector<float>(44100, 0.0f), 50.0f, {}},
        {"one attack, 0.5 ms pre-roll", bursts(44100, {10000}), 50.0f, {10000 - 22}},
        {"too short to scan", bursts(3626, {3000}), 100.0f, {}},
        {"two attacks 30 ms apart give one onset", bursts(44100, {10000, 11323}), 50.0f, {10000 - 22}},
        {"NaN sensitivity reads as 0",
         bursts(44100, {10000}),
         std::numeric_limits<float>::quiet_NaN(),
         {10000 - 22}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_onsets(c.signal, 44100.0f, c.sensitivity), c.onsets) << c.what;
    }
    // A 6 dB step rises above the 3 dB of sensitivity 100, not above the 8.5 dB of sensitivity 50.
    EXPECT_EQ(detect_onsets(step, 44100.0f, 100.0f).size(), 1u);
    EXPECT_TRUE(detect_onsets(step, 44100.0f, 50.0f).empty());
}

TEST(Onsets, ThresholdFallsLinearlyWithSensitivity) {
    // A tone of exactly 8 periods per window whose level doubles on a scan position, so that one window
    // lies wholly before the step and the next wholly after it: the rise is 20 log10(2) = 6.02 dB. The
    // threshold 14 - 0.11 x sensitivity passes 6.02 dB between sensitivities 72 (6.08 dB) and 73 (5.97).
    const OnsetTiming timing = onset_timing(44100.0f);
    const std::size_t step = timing.window + 156 * timing.hop;  // the window after it ends on a scan
    const double frequency = 8.0 * 44100.0 / static_cast<double>(timing.window);
    std::vector<float> m(44100);
    for (std::size_t k = 0; k < m.size(); ++k) {
        const double phase = 2.0 * 3.141592653589793 * frequency * (double(k) - double(step)) / 44100.0;
        m[k] = static_cast<float>((k < step ? 0.25 : 0.5) * std::sin(phase));
    }
    struct Case {
        float sensitivity;
        std::size_t onsets;
    };
    for (const Case c : {Case{0.0f, 0}, Case{72.0f, 0}, Case{73.0f, 1}, Case{100.0f, 1}}) {
        EXPECT_EQ(detect_onsets(m, 44100.0f, c.sensitivity).size(), c.onsets) << c.sensitivity;
    }
}

TEST(Onsets, RepeatedAttacksAreAtLeastAGapApart) {
    std::vector<std::size_t> starts;
    for (std::size_t s = 5000; s < 80000; s += 4410) starts.push_back(s);  // every 100 ms
    std::vector<float> m(88200, 0.0f);
    for (const std::size_t s : starts) {
        for (std::size_t k = s; k < std::min<std::size_t>(s + 2000, m.size()); ++k) {
            m[k] = 0.5f *
                   static_cast<float>(std::cos(2.0 * 3.141592653589793 * 200.0 * double(k - s) / 44100.0));
        }
    }
    const auto onsets = detect_onsets(m, 44100.0f, 50.0f);
    ASSERT_EQ(onsets.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_EQ(onsets[i], starts[i] - 22);
}

}  // namespace
}  // namespace tamberlo
