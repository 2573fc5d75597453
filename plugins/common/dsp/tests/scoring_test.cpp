/*
 * Checks score_tracker, which runs the pitch tracker over samples and judges its output against
 * per-sample truth labels of note, silence or transition. It reports duration, note starts and
 * extra starts per second, and wrong-note and miss rates. Generated sine clips probe single rules:
 * output is judged one latency late, half a semitone still counts as right, and empty inputs give
 * zeros rather than divisions by zero. The first test pins exact figures for the eight built-in
 * clips at default settings. A refused tracker configuration returns an error result instead of a
 * score.
 */
#include "lowmoss/dsp/scoring.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace lowmoss::dsp {
namespace {

constexpr float kRate = 48000.0f;
// Only the first field is shown to matter here: a zero there is refused as the minimum frequency
// in the last test.
constexpr TrackerConfig kBass{30.0f, 1000.0f, 1000.0f, 12000.0f};

TruthLabel note(float value) {
    return {LabelKind::Note, value};
}
constexpr TruthLabel kSilent{LabelKind::Silent, 0.0f};
constexpr TruthLabel kTransition{LabelKind::Transition, 0.0f};

// Silent zeros followed by a 0.5-amplitude sine that starts at phase 0, so the first loud sample
// is 0 and the tone has no click.
std::vector<float> sine(std::size_t silent, std::size_t loud, float hz = 80.0f) {
    std::vector<float> s(silent + loud, 0.0f);
    for (std::size_t i = 0; i < loud; ++i) s[silent + i] = 0.5f * std::sin(6.2831853f * hz * i / kRate);
    return s;
}

TEST(TrackerScore, EightClipsAt48k) {
    // Default settings (no bends, no key lock), so any change to the tracker or the clips shows here.
    struct Expected {
        std::string_view name;
        float duration, extra, notes, wrong, miss;
    };
    // Duration and both per-second counts are compared exactly and the two rates to 1e-6. A change
    // in any tracker stage or clip shows up as a mismatch here.
    const std::array<Expected, 8> expected{{
        {"growl", 4.0f, 0.0f, 0.5f, 0.00966063514f, 0.0f},
        {"hard growl", 4.0f, 0.0f, 0.75f, 0.0296944771f, 0.0447575115f},
        {"wobble", 4.0f, 0.0f, 0.25f, 0.0f, 0.373285949f},
        {"reese", 4.0f, 0.0f, 0.5f, 0.00458443956f, 0.0f},
        {"formant", 4.0f, 0.0f, 0.25f, 0.00329031958f, 0.0f},
        {"808 slide", 3.2f, 0.0f, 0.625f, 0.00588359032f, 0.0f},
        {"layered", 4.0f, 0.0f, 0.25f, 0.00454977201f, 0.0f},
        {"noise riser", 3.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    }};
    const std::vector<TestClip> bank = test_clips(kRate);
    ASSERT_EQ(bank.size(), expected.size());
    for (std::size_t i = 0; i < bank.size(); ++i) {
        const Expected& e = expected[i];
        // The name check keeps each expected row tied to its clip if the bank is reordered.
        ASSERT_EQ(bank[i].name, e.name);
        const auto score = score_tracker(kRate, kBass, TrackerSettings{}, bank[i].samples, bank[i].truth);
        ASSERT_TRUE(score.ok()) << score.message();
        EXPECT_EQ(score->duration_s, e.duration) << e.name;
        EXPECT_EQ(score->extra_notes_per_s, e.extra) << e.name;
        EXPECT_EQ(score->notes_per_s, e.notes) << e.name;
        EXPECT_NEAR(score->wrong_note_rate, e.wrong, 1e-6f) << e.name;
        EXPECT_NEAR(score->miss_rate, e.miss, 1e-6f) << e.name;
    }
}

TEST(TrackerScore, CountsTrueNoteRuns) {
    struct Case {
        std::vector<TruthLabel> truth;
        std::uint64_t runs;
    };
    // A run is a stretch of one note value. A transition neither ends nor starts one, silence ends
    // it, and a change of value starts a new run, so 30, 31, 30 counts three.
    const Case cases[] = {
        {{}, 0},
        {{kSilent, kTransition}, 0},
        {{note(30), note(30), kTransition, note(30)}, 1},  // a transition does not end a run
        {{note(30), kSilent, note(30)}, 2},                // silence does
        {{note(30), note(31), note(30)}, 3},
        {{kTransition, note(30), kTransition, note(32)}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(count_true_runs(c.truth), c.runs);
}

TEST(TrackerScore, EveryStartInASilentClipIsExtra) {
    // All labels say silence while a tone plays, so there is nothing to miss, every start is extra
    // and output over silence counts as wrong.
    const std::vector<float> samples = sine(4800, 48000);
    const std::vector<TruthLabel> truth(samples.size(), kSilent);
    const auto score = score_tracker(kRate, kBass, {}, samples, truth);
    ASSERT_TRUE(score.ok());
    EXPECT_GT(score->notes_per_s, 0.0f);
    EXPECT_EQ(score->extra_notes_per_s, score->notes_per_s);
    EXPECT_GT(score->wrong_note_rate, 0.8f);
    EXPECT_EQ(score->miss_rate, 0.0f);
}

TEST(TrackerScore, OutputIsJudgedOneLatencyLate) {
    // A fixed note sounds from the gate opening on; the truth says so from the onset on. Misaligned by
    // the latency (3212 samples), the misses would be many times the few samples of the gate's attack.
    const std::vector<float> samples = sine(9600, 38400);
    std::vector<TruthLabel> truth(samples.size(), kSilent);
    // Samples total 48000, one second, so one start gives notes_per_s = 1. Multiplying miss_rate
    // by the label count turns it back into missed samples.
    for (std::size_t i = 9600; i < truth.size(); ++i) truth[i] = note(29.0f);
    const auto score = score_tracker(kRate, kBass, {.source = PitchSource::FixedNote}, samples, truth);
    ASSERT_TRUE(score.ok());
    EXPECT_LT(score->miss_rate * static_cast<float>(truth.size()), 50.0f);
    EXPECT_EQ(score->wrong_note_rate, 0.0f);
    EXPECT_EQ(score->notes_per_s, 1.0f);
    EXPECT_EQ(score->extra_notes_per_s, 0.0f);
}

TEST(TrackerScore, HalfASemitoneOffIsStillRight) {
    const std::vector<float> samples = sine(0, 24000);
    const TrackerSettings fixed{.note = 40, .source = PitchSource::FixedNote};
    // A label within ±0.5 of the fixed note 40, ends included, counts as right; 40.5001 is just
    // outside.
    for (float label : {40.5f, 39.5f}) {
        const std::vector<TruthLabel> truth(samples.size(), note(label));
        const auto score = score_tracker(kRate, kBass, fixed, samples, truth);
        ASSERT_TRUE(score.ok());
        EXPECT_EQ(score->wrong_note_rate, 0.0f) << label;
    }
    const std::vector<TruthLabel> truth(samples.size(), note(40.5001f));
    const auto off = score_tracker(kRate, kBass, fixed, samples, truth);
    ASSERT_TRUE(off.ok());
    EXPECT_GT(off->wrong_note_rate, 0.9f);
}

TEST(TrackerScore, EmptyInputs) {
    // No truth: nothing scored, no extra notes, but the starts still count.
    const std::vector<float> samples = sine(0, 24000);
    const auto unlabelled = score_tracker(kRate, kBass, {}, samples, {});
    ASSERT_TRUE(unlabelled.ok());
    EXPECT_EQ(unlabelled->wrong_note_rate, 0.0f);
    EXPECT_EQ(unlabelled->miss_rate, 0.0f);
    EXPECT_EQ(unlabelled->extra_notes_per_s, 0.0f);
    // 24000 samples is half a second, so one note start gives 2 per second even with no labels to
    // judge.
    EXPECT_EQ(unlabelled->notes_per_s, 2.0f);
    // No samples: no duration and no per-second figures (instead of a division by zero).
    const std::vector<TruthLabel> truth(100, note(40.0f));
    const auto empty = score_tracker(kRate, kBass, {}, {}, truth);
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->duration_s, 0.0f);
    EXPECT_EQ(empty->notes_per_s, 0.0f);
    EXPECT_EQ(empty->extra_notes_per_s, 0.0f);
    EXPECT_EQ(empty->wrong_note_rate, 0.0f);
    EXPECT_EQ(empty->miss_rate, 0.0f);
    // Labels beyond the samples are not scored; samples beyond the labels are fed but not judged.
    const std::vector<TruthLabel> short_truth(1000, kSilent);
    // 4800 + 19200 samples give 0.5 s, showing that duration comes from the samples, not the 1000
    // labels.
    const auto partial = score_tracker(kRate, kBass, {}, sine(4800, 19200), short_truth);
    ASSERT_TRUE(partial.ok());
    EXPECT_EQ(partial->wrong_note_rate, 0.0f);
    EXPECT_EQ(partial->duration_s, 0.5f);
}

TEST(TrackerScore, RefusedConfigurationIsAnError) {
    const auto score = score_tracker(kRate, {0.0f, 1000.0f, 1000.0f, 12000.0f}, {}, sine(0, 100), {});
    ASSERT_FALSE(score.ok());
    // A refused configuration comes back as an error carrying a message, not as a score.
    EXPECT_EQ(score.message(), "invalid minimum frequency");
}

}  // namespace
}  // namespace lowmoss::dsp
