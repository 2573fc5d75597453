/*
 * Checks Take::render_slice and render_slice_into, which copy a slice's interleaved stereo frames
 * and can trim leading quiet, fade both ends and normalize the peak. The first tests pin each step
 * with frame counts worked out by hand at 44.1 kHz. stepwise_render then restates the whole
 * rendering as separate plain passes. The last test compares that against both renderer entry
 * points, bit for bit, over noise, NaN, infinity, subnormal and short inputs, every trim/normalize
 * combination and four declick lengths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "lowmoss/numeric.hpp"
#include "render.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/core/wavetable.hpp"

namespace tamberlo {
namespace {

// NaN fills quiet samples so the tests can check that the trim scan and the peak search skip it
// rather than treat it as loud.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A take at 44.1 kHz whose frames are all `quiet` except frame `loud_at` (left) onwards at 0.5.
Take take_with(std::size_t frames, std::size_t loud_at, float quiet = 0.0f) {
    // Frames are interleaved left, right, so frame f sits at indices 2f and 2f+1; only the left
    // channel of loud frames is set.
    std::vector<float> samples(2 * frames, quiet);
    for (std::size_t f = loud_at; f < frames; ++f) samples[2 * f] = 0.5f;
    return Take::create(std::move(samples), 44100.0f, 1, 4, 4, {}, false);
}

// declick is a length in milliseconds, which stepwise_render converts to frames with 0.001 *
// sample_rate.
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
    // The pre-roll is 0.001 * 44100 = 44.1, taken as 44 frames. Loud at 100 starts at 56, leaving
    // 944 frames; loud at 30 would need -14 and is held at 0. A quiet level of exactly 0.001 is
    // not loud because the test is strictly greater. One float above it makes frame 0 loud, so
    // nothing is trimmed.
    const Case cases[] = {
        {"loud at 30: pre-roll reaches the start", 30, 0.0f, 1000},
        {"loud at 100: starts 56 frames in", 100, 0.0f, 1000 - 56},
        {"never loud: untrimmed", 1000, 0.0f, 1000},
        {"exactly 0.001 is not loud", 1000, 0.001f, 1000},
        {"exactly 0.001 ahead of a loud frame is not loud", 100, 0.001f, 1000 - 56},
        {"the next float above 0.001 is loud", 100, std::nextafter(0.001f, 1.0f), 1000},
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
    // Index 2*500+1 is the right sample of frame 500, so rendering starts at 500 - 44 = 456.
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
    // The fade is the declick in frames, capped at half the slice: 2 ms * 44.1 = 88.2 gives 88,
    // while 20 ms would be 882 but 301 / 2 = 150. Frame k, and its mirror from the end, gets gain
    // k / fade, so the first and last frames are silenced and frame 150 of 301 keeps gain 1.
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
            // Exact equality holds because each sample is 1.0 times the same quotient k / fade
            // that the renderer computes.
            const float gain = edge < c.fade ? static_cast<float>(edge) / static_cast<float>(c.fade) : 1.0f;
            ASSERT_EQ(out[2 * k], gain) << "declick " << c.declick << " frame " << k;
            ASSERT_EQ(out[2 * k + 1], gain) << "declick " << c.declick << " frame " << k;
        }
    }
}

TEST(RenderSlice, NormalizesThePeakToMinusPointThreeDb) {
    std::vector<float> samples(2000);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.37f * std::sin(0.05f * float(i));
    // -0.61 exceeds the sine's 0.37 amplitude, so it is the peak and sets the gain to
    // kNormalizeTarget / 0.61.
    samples[777] = -0.61f;
    samples[778] = kNaN;  // skipped by the peak search
    const Take take = Take::create(std::move(samples), 44100.0f, 1, 4, 4, {}, false);
    const auto out = take.render_slice(take.slices[0], render_settings(false, 0.0f, true));
    float peak = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i != 778) peak = std::max(peak, std::fabs(out[i]));
    }
    // One float step of slack above the target, since peak * (target / peak) can round.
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
    // Start 500 lies past the 100-frame take, so begin is clamped to end = 100 and nothing is
    // copied; likewise 90..5000 keeps frames 90 to 99, 20 floats.
    EXPECT_TRUE(take.render_slice(Slice{500, 600, std::nullopt, true}, Settings{}).empty());
}

// The rendering in its plain steps, one pass each: copy, fade, then peak and scale. The renderer
// fuses these passes; its samples must stay bit for bit the same.
std::vector<float> stepwise_render(const Take& take, const Slice& slice, const Settings& settings) {
    // Clamping end first and then start to end keeps begin <= end, so an inverted or out-of-range
    // slice gives an empty copy instead of a negative length.
    const std::uint64_t end = std::min(slice.end, take.frame_count());
    const std::uint64_t begin = std::min(slice.start, end);
    std::uint64_t start = begin;
    if (settings.trim) {
        for (std::uint64_t f = begin; f < end; ++f) {
            // A frame is loud when its larger channel magnitude exceeds 0.001; max_ignoring_nan
            // keeps a NaN channel from deciding.
            if (lowmoss::max_ignoring_nan(std::fabs(take.samples[2 * f]),
                                          std::fabs(take.samples[2 * f + 1])) > 0.001f) {
                // Backs up by the pre-roll but never before begin: f - min(44, f - begin) at 44.1
                // kHz. With no loud frame, start stays at begin.
                start = f - std::min(lowmoss::saturating_unsigned<std::uint64_t>(0.001f * take.sample_rate),
                                     f - begin);
                break;
            }
        }
    }
    std::vector<float> out(take.samples.begin() + static_cast<std::ptrdiff_t>(2 * start),
                           take.samples.begin() + static_cast<std::ptrdiff_t>(2 * end));
    const std::uint64_t n = end - start;
    // The n / 2 cap keeps head and tail fades from overlapping, so no frame is scaled twice; for n
    // = 1 the fade is 0.
    const std::uint64_t fade = std::min(
        n / 2, lowmoss::saturating_unsigned<std::uint64_t>(settings.declick * 0.001f * take.sample_rate));
    for (std::uint64_t k = 0; k < fade; ++k) {
        const float gain = static_cast<float>(k) / static_cast<float>(fade);
        // Frame k and its mirror n - 1 - k share the gain, which rises from 0 at the edges.
        for (const std::uint64_t f : {k, n - 1 - k}) {
            out[2 * f] *= gain;
            out[2 * f + 1] *= gain;
        }
    }
    if (settings.normalize) {
        float peak = 0.0f;
        // NaN never becomes the peak, but an infinity does, and then target / inf gives a gain of
        // 0, so the scaled samples follow IEEE arithmetic, where 0 times infinity is NaN.
        for (const float x : out) peak = lowmoss::max_ignoring_nan(peak, std::fabs(x));
        if (peak > 1e-6f) {
            const float gain = kNormalizeTarget / peak;
            for (float& x : out) x *= gain;
        }
    }
    return out;
}

// memcmp compares bit patterns, so NaNs with equal bits match and -0.0 differs from +0.0; float ==
// would judge both cases the other way.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(RenderSlice, FusedPassesKeepEverySampleBitForBit) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Fixed seed: every run draws the same noise.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const auto noise = [&](std::size_t frames, float scale) {
        std::vector<float> samples(2 * frames);
        for (float& x : samples) x = scale * uniform(random);
        return samples;
    };
    struct Case {
        const char* what;
        std::vector<float> samples;
    };
    std::vector<Case> cases;
    cases.push_back({"noise", noise(5000, 0.7f)});
    cases.push_back({"quiet noise with a loud end", noise(3001, 0.0005f)});
    // Index 5000 is the left sample of frame 2500; the other samples stay below the 0.001 trim
    // threshold, so a trimmed render starts just before that frame.
    cases.back().samples[5000] = 0.9f;
    cases.push_back({"peak in the fade", noise(4000, 0.1f)});
    // Index 7 is the right sample of frame 3, inside the 88-frame and capped fades but not the
    // 2-frame one, so the peak search must see faded values.
    cases.back().samples[7] = -0.8f;
    cases.push_back({"NaN samples and a negative zero", noise(2003, 0.5f)});
    // 61 is odd, so the NaNs land in left and right samples alike.
    for (std::size_t i = 0; i < cases.back().samples.size(); i += 61) cases.back().samples[i] = kNaN;
    cases.back().samples[1] = -0.0f;
    cases.push_back({"all NaN", std::vector<float>(200, kNaN)});
    cases.push_back({"an infinity", noise(999, 0.3f)});
    // Index 1001 is the right sample of frame 500.
    cases.back().samples[1001] = -kInf;
    // 1e-39 lies below the smallest normal float, so every sample is subnormal and under the 1e-6
    // normalize threshold.
    cases.push_back({"subnormal", noise(777, 1e-39f)});
    cases.push_back({"just above 1e-6", noise(500, 1.01e-6f)});
    // Frame counts around 8 and 16 put slices on both sides of those lengths.
    for (std::size_t frames : {1, 2, 3, 7, 8, 9, 15, 16, 17}) cases.push_back({"short", noise(frames, 0.5f)});

    // render_slice_into writes into this buffer after longer renders; same_bits also compares
    // sizes, so a stale length or leftover 42s would fail.
    std::vector<float> reused(100000, 42.0f);  // a render buffer that held a longer slice
    for (const Case& c : cases) {
        const Take take = Take::create(std::vector<float>(c.samples.begin(), c.samples.end()), 44100.0f, 1, 4,
                                       4, {}, false);
        const std::uint64_t frames = take.frame_count();
        // The whole take, its last two thirds, and its first half plus one frame, so slices start
        // and end away from the take's edges.
        const Slice slices[] = {{0, frames, std::nullopt, true},
                                {frames / 3, frames, std::nullopt, true},
                                {0, frames / 2 + 1, std::nullopt, true}};
        for (const Slice& slice : slices) {
            // Bit 0 of flags turns trim on, bit 1 normalize.
            for (int flags = 0; flags < 4; ++flags) {
                // 0.05 ms is 2 frames at 44.1 kHz and 2 ms is 88; 1000 ms is 44100 frames, which
                // always hits the half-slice cap here.
                for (const float declick : {0.0f, 0.05f, 2.0f, 1000.0f}) {
                    const Settings settings = render_settings(flags & 1, declick, flags & 2);
                    const std::vector<float> expected = stepwise_render(take, slice, settings);
                    EXPECT_TRUE(same_bits(take.render_slice(slice, settings), expected))
                        << c.what << ", frames " << frames << ", slice " << slice.start << ".." << slice.end
                        << ", trim " << settings.trim << ", normalize " << settings.normalize << ", declick "
                        << declick;
                    render_slice_into(take, slice, settings, reused);
                    EXPECT_TRUE(same_bits(reused, expected)) << c.what << " (reused buffer)";
                }
            }
        }
    }
}

}  // namespace
}  // namespace tamberlo
