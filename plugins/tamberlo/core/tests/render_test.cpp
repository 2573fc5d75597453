#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tamberlo/core/take.hpp"
#include "tamberlo/core/wavetable.hpp"

namespace tamberlo {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A take at 44.1 kHz whose frames are all `quiet` except frame `loud_at` (left) onwards at 0.5.
Take take_with(std::size_t frames, std::size_t loud_at, float quiet = 0.0f) {
    std::vector<float> samples(2 * frames, quiet);
    for (std::size_t f = loud_at; f < frames; ++f) samples[2 * f] = 0.5f;
    return Take::create(std::move(samples), 44100.0f, 1, 4, 4, {}, false);
}

Settings render_settings(bool trim, float declick, bool normalize) {
    Settings s;
    s.trim = trim;
    s.declick = declick;
    s.normalize = normalize;
    return s;
}

TEST(RenderSlice, TrimKeepsOneMillisecondOfPreRoll) {
    struct Case {
        const char* what;
        std::size_t loud_at;
        float quiet;
        std::size_t rendered_frames;  // of a 1000-frame slice
    };
    const Case cases[] = {
        {"loud at 30: pre-roll reaches the start", 30, 0.0f, 1000},
        {"loud at 100: starts 56 frames in", 100, 0.0f, 1000 - 56},
        {"never loud: untrimmed", 1000, 0.0f, 1000},
        {"exactly 0.001 is not loud", 1000, 0.001f, 1000},
        {"a NaN channel is ignored", 1000, kNaN, 1000},
    };
    for (const Case& c : cases) {
        const Take take = take_with(1000, c.loud_at, c.quiet);
        EXPECT_EQ(take.render_slice(take.slices[0], render_settings(true, 0.0f, false)).size(),
                  2 * c.rendered_frames)
            << c.what;
    }
    // Only the right channel loud: the larger channel counts.
    std::vector<float> samples(2000, 0.0f);
    samples[2 * 500 + 1] = 0.25f;
    const Take right = Take::create(std::move(samples), 44100.0f, 1, 4, 4, {}, false);
    EXPECT_EQ(right.render_slice(right.slices[0], render_settings(true, 0.0f, false)).size(),
              2u * (1000 - 456));
}

TEST(RenderSlice, FadesBothEnds) {
    struct Case {
        float declick;
        std::size_t frames;
        std::size_t fade;
    };
    const Case cases[] = {
        {2.0f, 1000, 88},   // 2 ms at 44.1 kHz
        {0.0f, 1000, 0},    // no fade
        {20.0f, 301, 150},  // longer than half: each half fades completely, the middle frame untouched
        {2.0f, 1, 0},       // a single frame is never faded
    };
    for (const Case& c : cases) {
        std::vector<float> ones(2 * c.frames, 1.0f);
        const Take take = Take::create(std::move(ones), 44100.0f, 1, 4, 4, {}, false);
        const auto out = take.render_slice(take.slices[0], render_settings(false, c.declick, false));
        ASSERT_EQ(out.size(), 2 * c.frames);
        for (std::size_t k = 0; k < c.frames; ++k) {
            const std::size_t from_end = c.frames - 1 - k;
            const std::size_t edge = std::min(k, from_end);
            const float gain = edge < c.fade ? static_cast<float>(edge) / static_cast<float>(c.fade) : 1.0f;
            ASSERT_EQ(out[2 * k], gain) << "declick " << c.declick << " frame " << k;
            ASSERT_EQ(out[2 * k + 1], gain) << "declick " << c.declick << " frame " << k;
        }
    }
}

TEST(RenderSlice, NormalizesThePeakToMinusPointThreeDb) {
    std::vector<float> samples(2000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.37f * std::sin(0.05f * float(i));
    samples[777] = -0.61f;
    samples[778] = kNaN;  // skipped by the peak search
    const Take take = Take::create(std::move(samples), 44100.0f, 1, 4, 4, {}, false);
    const auto out = take.render_slice(take.slices[0], render_settings(false, 0.0f, true));
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i != 778) peak = std::max(peak, std::fabs(out[i]));
    }
    EXPECT_LE(std::fabs(peak - kNormalizeTarget), std::nextafter(kNormalizeTarget, 1.0f) - kNormalizeTarget);

    // At or below 1e-6 the buffer stays as it is.
    std::vector<float> faint(20, 1e-6f);
    const Take quiet = Take::create(std::move(faint), 44100.0f, 1, 4, 4, {}, false);
    const auto kept = quiet.render_slice(quiet.slices[0], render_settings(false, 0.0f, true));
    EXPECT_EQ(kept, std::vector<float>(20, 1e-6f));
}

TEST(RenderSlice, EmptyAndOutOfRangeSlices) {
    const Take take = take_with(100, 50);
    EXPECT_TRUE(take.render_slice(Slice{40, 40, std::nullopt, true}, Settings{}).empty());
    // A slice reaching past the take is cut at its end rather than read beyond it.
    EXPECT_EQ(
        take.render_slice(Slice{90, 5000, std::nullopt, true}, render_settings(false, 0.0f, false)).size(),
        20u);
    EXPECT_TRUE(take.render_slice(Slice{500, 600, std::nullopt, true}, Settings{}).empty());
}

}  // namespace
}  // namespace tamberlo
