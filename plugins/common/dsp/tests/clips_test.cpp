/*
 * Tests the clip bank from test_clips at 44.1 kHz: names, lengths, label counts, silences, joins
 * and glides. Several clips are rebuilt sample by sample from their recipes, which pins down their
 * synthesis exactly. truth_labels and fade_gate are also tested on their own. ClipBank builds the
 * bank once per suite and each TEST_F only reads it, indexing the clips by position.
 */
#include "lowmoss/dsp/clips.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "lowmoss/dsp/biquad.hpp"

namespace lowmoss::dsp {
namespace {

// Per-kind tallies; the defaulted == lets EXPECT_EQ compare whole tallies.
struct KindCounts {
    std::size_t note = 0, silent = 0, transition = 0;
    bool operator==(const KindCounts&) const = default;
};

KindCounts count_kinds(const std::vector<TruthLabel>& labels) {
    KindCounts k;
    for (const TruthLabel& l : labels) {
        if (l.kind == LabelKind::Note) ++k.note;
        if (l.kind == LabelKind::Silent) ++k.silent;
        if (l.kind == LabelKind::Transition) ++k.transition;
    }
    return k;
}

// Returns labels.size() when there is no Note label.
std::size_t first_note(const std::vector<TruthLabel>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].kind == LabelKind::Note) return i;
    }
    return labels.size();
}

class ClipBank : public ::testing::Test {
  protected:
    // Built once for every TEST_F in the suite and freed after the last one.
    static void SetUpTestSuite() { bank_ = new std::vector<TestClip>(test_clips(44100.0f)); }
    static void TearDownTestSuite() {
        delete bank_;
        bank_ = nullptr;
    }
    static const TestClip& clip(std::size_t i) { return (*bank_)[i]; }
    // Seconds to a sample index, truncating: 0.1 s gives 4410, which is checked in the wobble
    // test.
    static std::size_t index(float seconds) { return static_cast<std::size_t>(seconds * 44100.0f); }
    static std::vector<TestClip>* bank_;
};
std::vector<TestClip>* ClipBank::bank_ = nullptr;

TEST_F(ClipBank, NamesLengthsAndLabelCounts) {
    struct Expected {
        std::string_view name;
        std::size_t length;
        KindCounts kinds;
    };
    const std::array<Expected, 8> expected{{
        // Silent: the gaps of 0.1 s; transitions: the first 30 ms of each span (1324 samples, ending where
        // 32-bit time says so), and for "808 slide" also the whole 0.1 s from the glide on.
        {"growl", 176400, {160522, 13230, 2648}},
        {"hard growl", 176400, {159199, 13230, 3971}},
        {"wobble", 176400, {166256, 8820, 1324}},
        {"reese", 176400, {164932, 8820, 2648}},
        {"formant", 176400, {166256, 8820, 1324}},
        {"808 slide", 141120, {122156, 13230, 5734}},
        {"layered", 176400, {166256, 8820, 1324}},
        {"noise riser", 132300, {0, 132300, 0}},
    }};
    // The counts above sum to each length: growl 160522 + 13230 + 2648 = 176400, which is 4 s at
    // 44.1 kHz.
    ASSERT_EQ(bank_->size(), 8u);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TestClip& c = clip(i);
        EXPECT_EQ(c.name, expected[i].name);
        EXPECT_EQ(c.samples.size(), expected[i].length) << c.name;
        EXPECT_EQ(c.truth.size(), c.samples.size()) << c.name;
        const KindCounts k = count_kinds(c.truth);
        EXPECT_EQ(k, expected[i].kinds)
            << c.name << ": note " << k.note << " silent " << k.silent << " transition " << k.transition;
        // Every sample must be finite and within [-1, 1].
        for (float s : c.samples) {
            ASSERT_TRUE(std::isfinite(s)) << c.name;
            ASSERT_LE(std::fabs(s), 1.0f) << c.name;
        }
    }
}

TEST_F(ClipBank, FirstGrowlNoteLabelFallsWhere32BitTimeSaysSo) {
    // t = i / rate and t - start < 0.03 in 32-bit float: 5733 is still a transition (64-bit says note).
    EXPECT_EQ(first_note(clip(0).truth), 5734u);
    // A Note label carries its span's note: 29 for the first growl note.
    EXPECT_EQ(clip(0).truth[5734].value, 29.0f);
}

TEST_F(ClipBank, GrowlIsSilentBetweenItsNotes) {
    const TestClip& growl = clip(0);
    std::size_t silent = 0;
    // Covers the gap from 1.9 s to 2.0 s and skips its boundary sample. More than 4000 of the
    // gap's roughly 4410 samples must be zero and Silent.
    for (std::size_t i = index(1.9f) + 1; i < index(2.0f); ++i) {
        EXPECT_EQ(growl.samples[i], 0.0f) << i;
        EXPECT_EQ(growl.truth[i].kind, LabelKind::Silent) << i;
        ++silent;
    }
    EXPECT_GT(silent, 4000u);
    EXPECT_NE(growl.samples[index(1.5f)], 0.0f);
    EXPECT_NE(growl.samples[index(2.5f)], 0.0f);
}

// The second growl note rebuilt from its recipe, with the phases either carried over from the first
// note (they stop in the gap) or restarted at 2.0 s.
std::vector<float> second_growl_note(bool carried_over, std::size_t count, std::size_t& first) {
    const float rate = 44100.0f;
    const auto frequency = [](float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); };
    const auto step = [](float& phase, float increment) {
        phase += increment;
        // Wraps the phase into [0, 1) by dropping its integer part.
        phase -= std::trunc(phase);
    };
    float p1 = 0.0f, p2 = 0.0f;
    std::size_t i = 0;
    for (;; ++i) {
        const float t = static_cast<float>(i) / rate;
        if (t >= 2.0f) break;
        if (carried_over && t >= 0.1f && t < 1.9f) {
            step(p1, frequency(29.0f) / rate);
            step(p2, 2.0f * frequency(29.0f) / rate);
        }
    }
    first = i;
    std::vector<float> out;
    for (std::size_t k = 0; k < count; ++k, ++i) {
        const float t = static_cast<float>(i) / rate;
        step(p1, frequency(32.0f) / rate);
        step(p2, 2.0f * frequency(32.0f) / rate);
        const float lfo = std::sin(18.849556f * t);
        // The index of the phase modulation swings from 0 to 6 as lfo goes from -1 to 1.
        const float x = std::sin(6.2831855f * p1 + (3.0f + 3.0f * lfo) * std::sin(6.2831855f * p2));
        out.push_back(0.5f * std::tanh(2.5f * x) * fade_gate(t, 2.0f, 3.9f));
    }
    return out;
}

TEST_F(ClipBank, GrowlPhasesResumeAfterTheGap) {
    std::size_t first = 0;
    const std::vector<float> carried = second_growl_note(true, 600, first);
    const std::vector<float> restarted = second_growl_note(false, 600, first);
    float difference = 0.0f;
    for (std::size_t k = 0; k < carried.size(); ++k) {
        // The clip must match the carried-over reading. The check below shows that the two
        // readings differ enough for this match to mean something.
        EXPECT_NEAR(clip(0).samples[first + k], carried[k], 1e-6f) << k;
        difference = std::fmax(difference, std::fabs(carried[k] - restarted[k]));
    }
    EXPECT_GT(difference, 0.01f);  // the two readings are told apart
}

TEST_F(ClipBank, HardGrowlSpansMeetWithATransition) {
    const std::vector<TruthLabel>& truth = clip(1).truth;
    const std::size_t join = index(1.0f);
    // The sample just before 1.0 s is still note 31. The Transition run after the join is about
    // 1323 samples (30 ms) within 2, then note 34 follows.
    EXPECT_EQ(truth[join - 1], (TruthLabel{LabelKind::Note, 31.0f}));
    std::size_t i = join;
    while (truth[i].kind == LabelKind::Transition) ++i;
    EXPECT_NEAR(static_cast<double>(i - join), 0.03 * 44100, 2.0);
    EXPECT_EQ(truth[i], (TruthLabel{LabelKind::Note, 34.0f}));
    // No fade at the join: the sound runs on.
    const std::vector<float>& s = clip(1).samples;
    float level = 0.0f;
    // The 40 samples around the join must hold sound.
    for (std::size_t k = join - 20; k < join + 20; ++k) level = std::fmax(level, std::fabs(s[k]));
    EXPECT_GT(level, 0.01f);
}

TEST_F(ClipBank, WobbleWaitsForItsFirstFilterDesign) {
    const std::vector<float>& s = clip(2).samples;
    EXPECT_EQ(index(0.1f), 4410u);
    // The first note's span starts at 4410, yet samples 4410 to 4415 are zero while 4417 is not.
    for (std::size_t i = 4410; i < 4416; ++i) EXPECT_EQ(s[i], 0.0f) << i;
    EXPECT_NE(s[4417], 0.0f);
}

TEST_F(ClipBank, SlideMarksItsGlideAsTransition) {
    const std::vector<TruthLabel>& truth = clip(5).truth;
    for (std::size_t i = 0; i < truth.size(); ++i) {
        // Float time, as the clips use, decides which samples fall in the glide from 1.0 s to 1.1
        // s.
        const float t = static_cast<float>(i) / 44100.0f;
        if (1.0f <= t && t < 1.1f) {
            EXPECT_EQ(truth[i].kind, LabelKind::Transition) << i;
        }
    }
    EXPECT_EQ(truth[index(0.9f)], (TruthLabel{LabelKind::Note, 36.0f}));
    EXPECT_EQ(truth[index(1.2f)], (TruthLabel{LabelKind::Note, 31.0f}));
    EXPECT_EQ(truth[index(3.1f)].kind, LabelKind::Silent);
    EXPECT_EQ(clip(5).samples[index(3.1f)], 0.0f);
}

TEST_F(ClipBank, NoiseRiserHasNoNote) {
    EXPECT_EQ(count_kinds(clip(7).truth).note, 0u);
    EXPECT_NE(clip(7).samples.back(), 0.0f);
}

TEST_F(ClipBank, BuildsAreIdentical) {
    // A second build must give bit-equal samples and labels, noise included.
    const std::vector<TestClip> again = test_clips(44100.0f);
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].samples, clip(i).samples) << clip(i).name;
        EXPECT_EQ(again[i].truth, clip(i).truth) << clip(i).name;
    }
}

TEST(Clips, UnusableSampleRatesGiveEmptyClips) {
    // A zero, negative or NaN rate still gives eight named clips, each with no samples and no
    // labels.
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()}) {
        const std::vector<TestClip> bank = test_clips(rate);
        ASSERT_EQ(bank.size(), 8u);
        for (const TestClip& c : bank) {
            EXPECT_TRUE(c.samples.empty()) << c.name;
            EXPECT_TRUE(c.truth.empty()) << c.name;
            EXPECT_FALSE(c.name.empty());
        }
    }
}

TEST(Clips, LengthsFollowTheSampleRate) {
    const std::vector<TestClip> bank = test_clips(8000.0f);
    // Lengths scale with the rate: 4 s × 8000 = 32000, 3.2 s gives 25600 and 3 s gives 24000.
    EXPECT_EQ(bank[0].samples.size(), 32000u);
    EXPECT_EQ(bank[5].samples.size(), 25600u);
    EXPECT_EQ(bank[7].samples.size(), 24000u);
}

TEST(TruthLabels, FirstSpanDecides) {
    // The spans overlap from 0.5 s to 1.0 s. At 100 Hz each sample is 10 ms, so the 30 ms
    // transition covers samples 0 to 2 and labels[3] is the first Note.
    const std::array<NoteSpan, 2> spans{{{0.0f, 1.0f, 40.0f}, {0.5f, 2.0f, 50.0f}}};
    const std::vector<TruthLabel> labels = truth_labels(spans, 100.0f, 250);
    ASSERT_EQ(labels.size(), 250u);
    EXPECT_EQ(labels[0].kind, LabelKind::Transition);
    EXPECT_EQ(labels[2].kind, LabelKind::Transition);
    EXPECT_EQ(labels[3], (TruthLabel{LabelKind::Note, 40.0f}));
    EXPECT_EQ(labels[60], (TruthLabel{LabelKind::Note, 40.0f}));   // the first span holds 0.6 s
    EXPECT_EQ(labels[100], (TruthLabel{LabelKind::Note, 50.0f}));  // 1.0 s: only the second span
    // At 2.0 s both spans have ended, so the label is Silent.
    EXPECT_EQ(labels[200].kind, LabelKind::Silent);
    // No spans give all Silent labels; a count of 0 gives no labels.
    for (const TruthLabel& l : truth_labels({}, 100.0f, 10)) EXPECT_EQ(l.kind, LabelKind::Silent);
    EXPECT_TRUE(truth_labels(spans, 100.0f, 0).empty());
}

TEST(FadeGate, FadesFiveMillisecondsAtBothEnds) {
    // Gain is 1 inside the span and 0 at both ends, before the start and for NaN. Halfway through
    // a 5 ms fade (2.5 ms) it is 0.5.
    EXPECT_EQ(fade_gate(0.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(fade_gate(0.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(fade_gate(1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_NEAR(fade_gate(0.0025f, 0.0f, 1.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(fade_gate(0.9975f, 0.0f, 1.0f), 0.5f, 1e-4f);
    EXPECT_EQ(fade_gate(-1.0f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(fade_gate(std::nanf(""), 0.0f, 1.0f), 0.0f);
    // A span shorter than both fades never reaches full gain.
    EXPECT_LT(fade_gate(0.002f, 0.0f, 0.004f), 0.5f);
}

// ---- clips rebuilt from their recipes -------------------------------------------------------------

constexpr float kRecipeRate = 44100.0f;
constexpr float kRecipeTwoPi = 6.2831855f;

float recipe_frequency(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// Advances the phase, wraps it into [0, 1) and returns the new value.
float stepped(float& phase, float increment) {
    phase += increment;
    phase -= std::trunc(phase);
    return phase;
}

// The naive saw 2 phase - 1 less the polyBLEP correction near the wrap, on the phase before its step.
float blep_saw(float& phase, float dt) {
    const float p = phase;
    phase = p + dt >= 1.0f ? p + dt - 1.0f : p + dt;
    const float naive = 2.0f * p - 1.0f;
    if (p < dt) return naive - (2.0f * (p / dt) - (p / dt) * (p / dt) - 1.0f);
    if (p > 1.0f - dt)
        return naive - (((p - 1.0f) / dt) * ((p - 1.0f) / dt) + 2.0f * ((p - 1.0f) / dt) + 1.0f);
    return naive;
}

// 4 s; `voice(i, t, note)` runs only for samples inside one of `spans`, and its value is returned with
// `gate(t, span)` applied.
template <typename Voice, typename Gate>
std::vector<float> from_recipe(std::initializer_list<NoteSpan> spans, Voice voice, Gate gate) {
    std::vector<float> out(176400, 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRecipeRate;
        for (const NoteSpan& span : spans) {
            if (span.start <= t && t < span.end) {
                out[i] = voice(i, t, span.note) * gate(t, span);
                break;
            }
        }
    }
    return out;
}

// Each span fades at its own edges.
float own_fade(float t, const NoteSpan& span) {
    return fade_gate(t, span.start, span.end);
}

void expect_rebuilt(const TestClip& clip, const std::vector<float>& rebuilt) {
    ASSERT_EQ(clip.samples.size(), rebuilt.size()) << clip.name;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < rebuilt.size(); ++i) {
        // The negated <= also counts NaN as differing. Only the first differing sample is
        // reported; the rest are just counted.
        if (!(std::fabs(clip.samples[i] - rebuilt[i]) <= 1e-5f) && differing++ == 0) {
            ADD_FAILURE() << clip.name << " first differs at sample " << i << ": " << clip.samples[i]
                          << " against " << rebuilt[i];
        }
    }
    EXPECT_EQ(differing, 0u) << clip.name;
}

TEST_F(ClipBank, LayeredFollowsItsRecipe) {
    const float f = 43.65353f;
    float p1 = 0.0f, p2 = 0.0f, p3 = 0.0f;
    // The seed of a 32-bit xorshift sequence. The rebuild matches only if its noise draws come in
    // the same order as the clip's.
    std::uint32_t state = 0x9E3779B9u;
    const auto voice = [&](std::size_t, float t, float) {
        const float a = stepped(p1, f / kRecipeRate);
        const float b = stepped(p2, 2.0f * f / kRecipeRate);
        const float c = stepped(p3, 3.0f * f / kRecipeRate);
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        // Scales the state by 2^-32 into [0, 1), then maps it to [-1, 1).
        const float noise = 2.0f * (static_cast<float>(state) * 0x1p-32f) - 1.0f;
        const float lfo = std::sin(12.566371f * t);
        const float fm =
            std::tanh(2.0f * std::sin(kRecipeTwoPi * b + (2.0f + 2.0f * lfo) * std::sin(kRecipeTwoPi * c)));
        return 0.35f * fm + 0.3f * std::sin(kRecipeTwoPi * a) + 0.05f * noise;
    };
    expect_rebuilt(clip(6), from_recipe({{0.1f, 3.9f, 29.0f}}, voice, own_fade));
}

TEST_F(ClipBank, FormantFollowsItsRecipe) {
    const float dt = 41.20344f / kRecipeRate;
    float sine = 0.0f, saw = 0.0f;
    Biquad s1, s2;  // all zero until the first design
    const auto voice = [&](std::size_t i, float t, float) {
        // The filters are redesigned every 32 samples by absolute index, keeping their state. The
        // span starts at 4410, so the first design is at 4416; before that the all-zero filters
        // output 0.
        if (i % 32 == 0) {
            const float m = 0.5f + 0.5f * std::sin(9.424778f * t);
            s1.set_coefficients(Biquad::peaking(kRecipeRate, 300.0f + 500.0f * m, 4.0f, 18.0f));
            s2.set_coefficients(Biquad::peaking(kRecipeRate, 900.0f + 900.0f * m, 4.0f, 18.0f));
        }
        const float ps = stepped(sine, dt);
        const float x = 0.05f * blep_saw(saw, dt);
        return 0.4f * s2.process(s1.process(x)) + 0.06f * std::sin(kRecipeTwoPi * ps);
    };
    expect_rebuilt(clip(4), from_recipe({{0.1f, 3.9f, 28.0f}}, voice, own_fade));
}

TEST_F(ClipBank, ReeseRestartsItsSawsOnTheNewNote) {
    float up = 0.0f, down = 0.0f, up_dt = 0.0f, down_dt = 0.0f, started_for = -1.0f;
    Biquad s1 = Biquad::lowpass(kRecipeRate, 900.0f, 0.7f);
    Biquad s2 = s1;
    const auto voice = [&](std::size_t, float, float note) {
        // Both saws restart at phase 0 when the note changes, which happens at 2.0 s for note 38.
        if (note != started_for) {
            up = down = 0.0f;
            // One saw runs just above the note's frequency and the other just below it.
            up_dt = recipe_frequency(note) * 1.0034717f / kRecipeRate;
            down_dt = recipe_frequency(note) * 0.99654025f / kRecipeRate;
            started_for = note;
        }
        // Two identical low-pass sections in series; their state carries on across the note
        // change.
        return s2.process(s1.process(0.3f * (blep_saw(up, up_dt) + blep_saw(down, down_dt))));
    };
    // One fade over both notes: none at the change.
    const auto gate = [](float t, const NoteSpan&) { return fade_gate(t, 0.1f, 3.9f); };
    expect_rebuilt(clip(3), from_recipe({{0.1f, 2.0f, 33.0f}, {2.0f, 3.9f, 38.0f}}, voice, gate));
}

}  // namespace
}  // namespace lowmoss::dsp
