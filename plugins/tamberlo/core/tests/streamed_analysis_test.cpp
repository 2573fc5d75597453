// The analyses that read a take in place (onsets over the stereo frames with a few windows of energy
// sums, slice notes that mix only their analysis windows) give exactly what the plain forms give: the
// mono mix of the whole take, the whole array of prefix sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "lowmoss/numeric.hpp"
#include "tamberlo/core/onsets.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {
namespace {

// The detector in its plain form: every prefix sum in one array.
std::vector<std::uint64_t> onsets_with_all_prefix_sums(const std::vector<float>& m, float sample_rate,
                                                       float sensitivity) {
    using lowmoss::max_ignoring_nan;
    using lowmoss::min_ignoring_nan;
    const OnsetTiming t = onset_timing(sample_rate);
    const std::uint64_t n = m.size();
    std::vector<std::uint64_t> onsets;
    if (n < t.hop + 2 * t.window) return onsets;
    std::vector<double> p(n + 1, 0.0);
    for (std::uint64_t k = 0; k < n; ++k) {
        const float d = m[k] - (k == 0 ? 0.0f : m[k - 1]);
        p[k + 1] = p[k] + static_cast<double>(d * 4.0f * d + m[k] * m[k]);
    }
    const auto db = [&](std::uint64_t from) {
        return static_cast<float>(std::log10((p[from + t.window] - p[from]) / double(t.window) + 1e-10));
    };
    const float threshold = min_ignoring_nan(100.0f, max_ignoring_nan(0.0f, sensitivity)) * -0.11f + 14.0f;
    for (std::uint64_t v = 2 * t.window; v <= n; v += t.hop) {
        const float level = 10.0f * db(v - t.window);
        if (!(level > -55.0f)) continue;
        const float rise = level + -10.0f * db(v - 2 * t.window);
        if (!(rise >= threshold)) continue;
        // The attack: the first sample of the rising window (and one hop on) at 0.3 of its peak or more.
        const auto first = m.begin() + static_cast<std::ptrdiff_t>(v - t.window);
        const auto last = m.begin() + static_cast<std::ptrdiff_t>(std::min(n, v + t.hop));
        float peak = 0.0f;
        std::for_each(first, last, [&](float x) { peak = max_ignoring_nan(peak, std::fabs(x)); });
        const auto loud = std::find_if(first, last, [&](float x) { return std::fabs(x) >= 0.3f * peak; });
        const auto attack = static_cast<std::uint64_t>((loud == last ? first : loud) - m.begin());
        const std::uint64_t onset = attack < t.pre_roll ? 0 : attack - t.pre_roll;
        if (onsets.empty() || onset >= onsets.back() + t.gap) {
            onsets.push_back(onset);
            v = onset + t.window + t.gap;
        }
    }
    return onsets;
}

// Interleaved stereo with bursts at random places and levels, decaying noise in between, left and
// right different; now and then a NaN or an infinity.
std::vector<float> random_stereo(std::mt19937& rng, std::size_t frames, bool non_finite) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<float> s(2 * frames);
    float level = 0.001f;
    for (std::size_t k = 0; k < frames; ++k) {
        if (rng() % 2500 == 0) level = unit(rng) > 0.0f ? 0.9f : 0.0002f;
        s[2 * k] = level * unit(rng);
        s[2 * k + 1] = 0.5f * level * unit(rng);
        level *= 0.9998f;
    }
    if (non_finite && frames > 8) {
        s[frames] = std::numeric_limits<float>::quiet_NaN();
        s[frames / 3 * 2 + 1] = std::numeric_limits<float>::infinity();
    }
    return s;
}

std::vector<float> mono_of(std::span<const float> stereo) {
    std::vector<float> m(stereo.size() / 2);
    for (std::size_t k = 0; k < m.size(); ++k) m[k] = (stereo[2 * k] + stereo[2 * k + 1]) * 0.5f;
    return m;
}

TEST(StreamedAnalysis, OnsetsEqualThePlainFormOnRandomSignals) {
    std::mt19937 rng(20240229);
    std::size_t found = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const std::size_t frames = std::uniform_int_distribution<std::size_t>(3000, 300000)(rng);
        const std::vector<float> stereo = random_stereo(rng, frames, trial % 4 == 3);
        const std::vector<float> mono = mono_of(stereo);
        for (const float rate : {8000.0f, 44100.0f, 48000.0f, 192000.0f}) {
            for (const float sensitivity : {0.0f, 50.0f, 100.0f}) {
                const auto expected = onsets_with_all_prefix_sums(mono, rate, sensitivity);
                EXPECT_EQ(detect_onsets(mono, rate, sensitivity), expected) << trial << " " << rate;
                EXPECT_EQ(detect_stereo_onsets(stereo, rate, sensitivity), expected) << trial << " " << rate;
                found += expected.size();
            }
        }
    }
    EXPECT_GT(found, 1000u);  // the signals have attacks, so the comparison has something to compare
}

TEST(StreamedAnalysis, StereoOnsetsIgnoreAnOddLastSample) {
    std::mt19937 rng(7);
    std::vector<float> stereo = random_stereo(rng, 50000, false);
    const auto even = detect_stereo_onsets(stereo, 44100.0f, 80.0f);
    stereo.push_back(1.0f);
    EXPECT_EQ(detect_stereo_onsets(stereo, 44100.0f, 80.0f), even);
}

TEST(StreamedAnalysis, SliceNotesEqualTheNotesOfEachSlicesMonoMix) {
    // Sines of several pitches, one per stretch, some stretches long (many windows, a long skip).
    constexpr float kRate = 44100.0f;
    std::vector<float> samples;
    const double pitches[] = {55.0, 110.0, 0.0, 73.4, 41.2, 196.0};
    const std::size_t lengths[] = {3000, 40000, 9000, 150000, 2000, 22050};
    for (std::size_t i = 0; i < std::size(pitches); ++i) {
        for (std::size_t k = 0; k < lengths[i]; ++k) {
            const float v =
                0.5f * static_cast<float>(std::sin(2.0 * 3.141592653589793 * pitches[i] * double(k) / kRate));
            samples.push_back(v);
            samples.push_back(0.8f * v);
        }
    }
    Take take = Take::create(std::move(samples), kRate, 1, 4, 4, {}, false);
    std::vector<std::uint64_t> cuts{0};
    for (const std::size_t length : lengths) cuts.push_back(cuts.back() + length);
    cuts.insert(cuts.begin() + 3, cuts[2] + 150);  // a slice too short for any window
    take.boundaries = cuts;
    take.rebuild_slices();

    lowmoss::dsp::YinDetector detector(lowmoss::saturating_unsigned<std::uint64_t>(kRate / 35.0f) + 4);
    std::size_t with_note = 0;
    for (const Slice& slice : take.slices) {
        EXPECT_EQ(slice.note, slice_note(detector, take.mono(slice.start, slice.end), kRate)) << slice.start;
        with_note += slice.note.has_value();
    }
    EXPECT_GE(with_note, 4u);
    // And the one slice of a fresh take, the whole of it.
    const Take whole = Take::create(take.samples, kRate, 1, 4, 4, {}, false);
    EXPECT_EQ(whole.slices.at(0).note, slice_note(detector, whole.mono(0, whole.frame_count()), kRate));
}

TEST(StreamedAnalysis, CloneIsEqualAndIndependent) {
    std::mt19937 rng(3);
    Take take =
        Take::create(random_stereo(rng, 300000, false), 48000.0f, 2, 7, 8, {{-3.5, 0.0, 121.0}}, true);
    Settings settings;
    settings.mode = Mode::Transient;
    take.reslice(settings);
    ASSERT_GT(take.slices.size(), 2u);
    take.slices[1].export_ = false;
    const Take copy = take.clone();
    EXPECT_TRUE(copy == take);
    EXPECT_NE(copy.samples.data(), take.samples.data());
    take.samples[0] = 2.0f;
    EXPECT_NE(copy.samples[0], 2.0f);
}

}  // namespace
}  // namespace tamberlo
