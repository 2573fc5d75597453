#include "lowmoss/dsp/tracker.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "support/allocation_counter.hpp"

namespace lowmoss::dsp {
namespace {

constexpr float kRate = 48000.0f;
constexpr TrackerConfig kBass{30.0f, 1000.0f, 1000.0f, 12000.0f};

float note_hz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// A tracker with its two cells and a sine source whose frequency can change without a phase jump.
struct Rig {
    explicit Rig(TrackerSettings settings = {}, TrackerConfig config = kBass)
        : tracker(*NoteTracker::create(kRate, config)) {
        tracker.set_settings(settings);
    }
    void feed(float x) { tracker.process(x, note, starts); }
    void silence(std::size_t samples) {
        for (std::size_t i = 0; i < samples; ++i) feed(0.0f);
    }
    void sine(float note_number, float seconds, float amplitude = 0.5f) {
        const double step = note_hz(note_number) / kRate;
        for (std::size_t i = 0; i < static_cast<std::size_t>(seconds * kRate); ++i) {
            feed(amplitude * static_cast<float>(std::sin(6.283185307179586 * phase)));
            phase += step;
            phase -= std::floor(phase);
        }
    }
    // Feeds the sine until the note cell leaves `from`; returns the samples it took.
    std::optional<std::size_t> samples_until_change(float note_number, float from, float max_seconds) {
        const double step = note_hz(note_number) / kRate;
        for (std::size_t i = 0; i < static_cast<std::size_t>(max_seconds * kRate); ++i) {
            feed(0.5f * static_cast<float>(std::sin(6.283185307179586 * phase)));
            phase += step;
            phase -= std::floor(phase);
            if (std::fabs(note - from) > 0.5f) return i + 1;
        }
        return std::nullopt;
    }

    NoteTracker tracker;
    float note = 0.0f;
    std::uint64_t starts = 0;
    double phase = 0.0;
};

TEST(NoteTracker, TimingAt48k) {
    const auto t = NoteTracker::create(kRate, {30.0f, 1000.0f, 1000.0f, 12000.0f});
    ASSERT_TRUE(t.ok()) << t.message();
    const TrackerTiming& timing = t->timing();
    EXPECT_EQ(timing.decimation, 4u);
    EXPECT_EQ(timing.analysis_rate, 12000.0f);
    EXPECT_EQ(timing.max_lag, 400u);
    EXPECT_EQ(timing.window, 803u);
    EXPECT_EQ(t->latency(), 3212u);
    EXPECT_EQ(timing.hop, 60u);
    EXPECT_EQ(timing.confirm_up, 40u);
    EXPECT_EQ(timing.confirm_down, 16u);
    EXPECT_EQ(timing.confirm_note, 8u);
    EXPECT_EQ(timing.miss_limit, 4u);
    EXPECT_EQ(timing.hold, 960u);
    EXPECT_NEAR(timing.release, std::exp(-1.0 / 1440.0), 1e-6);
    EXPECT_EQ(t->settings(), TrackerSettings{});
    EXPECT_EQ(t->settings().note, 29);
    EXPECT_EQ(t->settings().threshold_db, -42.0f);
}

TEST(NoteTracker, TimingAtOtherRates) {
    // 44.1 kHz: D = round(3.675) = 4, R = 11025, L = ceil(367.5) = 368.
    const auto t = NoteTracker::create(44100.0f, {30.0f, 1000.0f, 1000.0f, 12000.0f});
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->timing().decimation, 4u);
    EXPECT_EQ(t->timing().max_lag, 368u);
    EXPECT_EQ(t->latency(), (2u * 368u + 3u) * 4u);
    EXPECT_EQ(t->timing().hop, 55u);  // trunc(55.125)
    EXPECT_EQ(t->timing().hold, 882u);
    // An analysis rate above the sample rate decimates by 1; a tiny hop is raised to 1.
    const auto fast = NoteTracker::create(8000.0f, {100.0f, 1000.0f, 1000.0f, 96000.0f});
    ASSERT_TRUE(fast.ok());
    EXPECT_EQ(fast->timing().decimation, 1u);
    EXPECT_EQ(fast->timing().hop, 40u);
    const auto slow = NoteTracker::create(1000.0f, {10.0f, 100.0f, 100.0f, 100.0f});
    ASSERT_TRUE(slow.ok());
    EXPECT_EQ(slow->timing().hop, 1u);
    EXPECT_EQ(slow->timing().confirm_up, 20u);  // the hop is 10 ms here
    EXPECT_EQ(slow->timing().miss_limit, 2u);
}

TEST(NoteTracker, RefusesConfigurationsThatCannotSizeAWindow) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float rate;
        TrackerConfig config;
        const char* error;
    };
    const Case cases[] = {
        {kRate, {30.0f, 1000.0f, 1000.0f, 0.0f}, "invalid analysis rate"},
        {kRate, {30.0f, 1000.0f, 1000.0f, nan}, "invalid analysis rate"},
        {kRate, {30.0f, 1000.0f, 1000.0f, -5.0f}, "invalid analysis rate"},
        {kRate, {30.0f, 1000.0f, 1000.0f, inf}, "invalid analysis rate"},
        {kRate, {0.0f, 1000.0f, 1000.0f, 12000.0f}, "invalid minimum frequency"},
        {kRate, {nan, 1000.0f, 1000.0f, 12000.0f}, "invalid minimum frequency"},
        {kRate, {-30.0f, 1000.0f, 1000.0f, 12000.0f}, "invalid minimum frequency"},
        {0.0f, kBass, "invalid sample rate"},
        {nan, kBass, "invalid sample rate"},
        {inf, kBass, "invalid sample rate"},
        {kRate, {1e-6f, 1000.0f, 1000.0f, 12000.0f}, "analysis window too long"},
        {kRate, {30.0f, 1000.0f, 1000.0f, 1e-6f}, "analysis window too long"},
        {1e30f, {30.0f, 1000.0f, 1000.0f, 12000.0f}, "analysis window too long"},
    };
    for (const Case& c : cases) {
        const auto t = NoteTracker::create(c.rate, c.config);
        ASSERT_FALSE(t.ok()) << c.error;
        EXPECT_EQ(t.message(), c.error);
        const auto d = DelayedTracker::create(c.rate, c.config);
        ASSERT_FALSE(d.ok());
        EXPECT_EQ(d.message(), c.error);
    }
}

TEST(NoteTracker, GateOpeningTakesEffectOneLatencyLater) {
    Rig rig({.source = PitchSource::FixedNote});
    rig.silence(5000);
    std::optional<std::uint64_t> opened;
    const std::uint64_t latency = rig.tracker.latency();
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t count = rig.tracker.sample_count();
        const std::uint64_t starts_before = rig.starts;
        rig.feed(0.3f * std::sin(0.05f * static_cast<float>(i)));
        if (!opened && rig.tracker.gate_open()) opened = count;
        if (rig.starts != starts_before) {
            ASSERT_TRUE(opened.has_value());
            EXPECT_EQ(count, *opened + latency);
            break;
        }
    }
    EXPECT_EQ(rig.starts, 1u);
    EXPECT_EQ(rig.note, 29.0f);  // the settings' note, whatever the pitch
    EXPECT_TRUE(rig.tracker.active());
    EXPECT_TRUE(rig.tracker.confident());
}

TEST(NoteTracker, FixedNoteStartsOnNoiseAndStopsOnSilence) {
    Rig rig({.note = 40, .source = PitchSource::FixedNote});
    std::uint32_t state = 1;
    for (int i = 0; i < 24000; ++i) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        rig.feed(static_cast<float>(state) * 2.3283064e-10f - 0.5f);
    }
    EXPECT_EQ(rig.starts, 1u);
    EXPECT_EQ(rig.note, 40.0f);
    rig.silence(12000);
    EXPECT_FALSE(rig.tracker.active());
    EXPECT_FALSE(rig.tracker.gate_open());
    EXPECT_EQ(rig.note, 40.0f);  // the cell keeps the last note
}

TEST(NoteTracker, GateHysteresisAndHold) {
    // DC passes the input low-passes unchanged, so its level is the envelope: -34, -46 (between
    // the thresholds -42 and -48) and then nothing.
    Rig rig;
    for (int i = 0; i < 4800; ++i) rig.feed(0.005f);
    EXPECT_FALSE(rig.tracker.gate_open());
    for (int i = 0; i < 4800; ++i) rig.feed(0.02f);
    EXPECT_TRUE(rig.tracker.gate_open());
    for (int i = 0; i < 48000; ++i) rig.feed(0.005f);
    EXPECT_TRUE(rig.tracker.gate_open());
    // From 0.005 the envelope falls below -48 dB after about 6.8 ms; then the 20 ms hold runs out.
    int closed_after = -1;
    for (int i = 0; i < 4800 && closed_after < 0; ++i) {
        rig.feed(0.0f);
        if (!rig.tracker.gate_open()) closed_after = i;
    }
    EXPECT_NEAR(closed_after, 960 + 0.0068 * kRate, 60);
}

TEST(NoteTracker, FollowsASineAndSnapsToTheKeyLock) {
    Rig plain;
    plain.silence(2000);
    plain.sine(33.0f, 1.0f);
    EXPECT_EQ(plain.starts, 1u);
    EXPECT_NEAR(plain.note, 33.0f, 0.1f);
    EXPECT_TRUE(plain.tracker.active());
    EXPECT_TRUE(plain.tracker.confident());

    // A# is not in C major; B is nearer than A.
    Rig locked({.note = 48, .scale = Scale::Major});
    locked.sine(34.3f, 1.0f);
    EXPECT_EQ(locked.note, 35.0f);
    EXPECT_EQ(locked.starts, 1u);
}

TEST(NoteTracker, EndsANoteWhenTheSignalFades) {
    Rig rig;
    rig.sine(36.0f, 0.5f);
    ASSERT_TRUE(rig.tracker.active());
    rig.silence(12000);
    EXPECT_FALSE(rig.tracker.active());
    EXPECT_FALSE(rig.tracker.confident());
    EXPECT_NEAR(rig.note, 36.0f, 0.5f);  // the fading window may pull it a little
}

// Time from a change of pitch until the tracker reports it, in ms: the window must first fill with
// the new note, then the confirmation counts apply.
double change_ms(bool bends, float to) {
    Rig rig({.bends = bends});
    rig.sine(40.0f, 0.6f);
    EXPECT_NEAR(rig.note, 40.0f, 0.1f);
    const auto samples = rig.samples_until_change(to, 40.0f, 1.0f);
    EXPECT_TRUE(samples.has_value()) << to;
    EXPECT_NEAR(rig.note, to, 0.3f);
    return samples ? *samples / kRate * 1000.0 : 0.0;
}

TEST(NoteTracker, ConfirmationCounts) {
    const double new_note = change_ms(false, 45.0f);
    const double octave_down = change_ms(false, 28.0f);
    const double octave_up = change_ms(false, 52.0f);
    // The window fill is about the same in each case; the counts differ by 40, 80 and 200 ms.
    EXPECT_NEAR(octave_down - new_note, 40.0, 12.0);
    EXPECT_NEAR(octave_up - new_note, 160.0, 12.0);
    EXPECT_GT(new_note, 40.0);
    const double bend_new = change_ms(true, 45.0f);
    const double bend_up = change_ms(true, 52.0f);
    EXPECT_NEAR(new_note - bend_new, 30.0, 12.0);  // 8 analyses against 2
    EXPECT_NEAR(bend_up, bend_new, 12.0);
}

TEST(NoteTracker, MidiLastNotePriority) {
    Rig rig({.source = PitchSource::Midi});
    const std::uint64_t latency = rig.tracker.latency();
    std::vector<float> started;
    auto run = [&](std::uint64_t samples) {
        for (std::uint64_t i = 0; i < samples; ++i) {
            const std::uint64_t before = rig.starts;
            rig.feed(0.0f);
            // Every start counts, also a second one within the same sample.
            for (std::uint64_t k = before; k < rig.starts; ++k) started.push_back(rig.note);
        }
    };
    rig.tracker.note_on(40);
    run(100);
    EXPECT_FALSE(rig.tracker.active());  // not yet due
    rig.tracker.note_on(43);
    run(latency);
    rig.tracker.note_off(43);
    run(latency + 1);
    EXPECT_EQ(started, (std::vector<float>{40.0f, 43.0f, 40.0f}));
    EXPECT_TRUE(rig.tracker.active());

    // Releasing a note below the top changes nothing; releasing the last one ends the note.
    rig.tracker.note_on(43);
    rig.tracker.note_off(40);
    rig.tracker.note_off(50);  // never held
    run(latency + 1);
    EXPECT_EQ(started, (std::vector<float>{40.0f, 43.0f, 40.0f, 43.0f}));
    rig.tracker.note_off(43);
    run(latency + 1);
    EXPECT_FALSE(rig.tracker.active());
    EXPECT_EQ(rig.note, 43.0f);

    rig.tracker.note_on(200);  // limited to 127
    run(latency + 1);
    EXPECT_EQ(rig.note, 127.0f);
}

TEST(NoteTracker, SeventeenthHeldNoteDropsTheFirst) {
    Rig rig({.source = PitchSource::Midi});
    for (std::uint8_t n = 40; n <= 56; ++n) rig.tracker.note_on(n);
    for (std::uint8_t n = 56; n >= 41; --n) rig.tracker.note_off(n);
    rig.silence(rig.tracker.latency() + 1);
    // Each release of the top started the one below; after 41 nothing is left (40 was dropped).
    EXPECT_EQ(rig.starts, 17u + 15u);
    EXPECT_EQ(rig.note, 41.0f);
    EXPECT_FALSE(rig.tracker.active());
}

TEST(NoteTracker, FullQueueDropsTheOldestEvent) {
    Rig rig({.source = PitchSource::Midi});
    for (int n = 0; n < 65; ++n) rig.tracker.note_on(static_cast<std::uint8_t>(n));
    EXPECT_EQ(rig.tracker.queued_events(), 64u);
    rig.silence(rig.tracker.latency() + 1);
    EXPECT_EQ(rig.tracker.queued_events(), 0u);
    EXPECT_EQ(rig.starts, 64u);  // note 0 never came
    EXPECT_EQ(rig.note, 64.0f);
    // The held stack kept the last 16: releasing 49 .. 64 empties it.
    for (int n = 49; n <= 64; ++n) rig.tracker.note_off(static_cast<std::uint8_t>(n));
    rig.silence(rig.tracker.latency() + 1);
    EXPECT_FALSE(rig.tracker.active());
}

TEST(NoteTracker, MidiEventsAreIgnoredInOtherSources) {
    Rig rig;
    rig.tracker.note_on(60);
    rig.silence(rig.tracker.latency() + 1);
    EXPECT_EQ(rig.starts, 0u);
    EXPECT_FALSE(rig.tracker.active());
}

TEST(NoteTracker, NewSourceClearsQueueAndNote) {
    Rig rig;
    rig.sine(36.0f, 0.3f);
    ASSERT_TRUE(rig.tracker.active());
    rig.tracker.note_on(50);
    TrackerSettings same = rig.tracker.settings();
    same.threshold_db = -30.0f;
    rig.tracker.set_settings(same);  // same source: nothing cleared
    EXPECT_TRUE(rig.tracker.active());
    EXPECT_EQ(rig.tracker.queued_events(), 1u);
    const float confidence = rig.tracker.confidence();
    rig.tracker.set_settings({.source = PitchSource::Midi});
    EXPECT_FALSE(rig.tracker.active());
    EXPECT_FALSE(rig.tracker.confident());
    EXPECT_EQ(rig.tracker.queued_events(), 0u);
    EXPECT_TRUE(rig.tracker.gate_open());  // the gate stays
    EXPECT_EQ(rig.tracker.confidence(), confidence);
}

TEST(NoteTracker, ResetClearsSignalStateAndKeepsTheRest) {
    Rig rig({.threshold_db = -50.0f});
    rig.sine(36.0f, 0.3f);
    rig.tracker.note_on(1);
    ASSERT_TRUE(rig.tracker.active());
    const std::uint64_t count = rig.tracker.sample_count();
    {
        const test::AllocationScope scope;
        rig.tracker.reset();
        EXPECT_EQ(scope.allocations(), 0u);
    }
    EXPECT_FALSE(rig.tracker.active());
    EXPECT_FALSE(rig.tracker.gate_open());
    EXPECT_EQ(rig.tracker.queued_events(), 0u);
    EXPECT_EQ(rig.tracker.sample_count(), count);
    EXPECT_EQ(rig.tracker.settings().threshold_db, -50.0f);
    EXPECT_EQ(rig.tracker.confidence(), 1.0f);
    // Silence after a reset stays silent: the filters and the window hold nothing of the old note.
    const std::uint64_t starts = rig.starts;
    rig.silence(10000);
    EXPECT_EQ(rig.starts, starts);
    EXPECT_FALSE(rig.tracker.gate_open());
    // And a new note is found as before.
    rig.sine(31.0f, 0.5f);
    EXPECT_NEAR(rig.note, 31.0f, 0.1f);
}

TEST(NoteTracker, ProcessNeverAllocates) {
    for (PitchSource source : {PitchSource::Audio, PitchSource::Midi, PitchSource::FixedNote}) {
        Rig rig({.source = source, .bends = source == PitchSource::Audio});
        const test::AllocationScope scope;
        rig.sine(33.0f, 0.3f);
        rig.tracker.note_on(40);
        rig.sine(45.0f, 0.2f);
        rig.tracker.note_off(40);
        rig.silence(9000);
        EXPECT_EQ(scope.allocations(), 0u) << static_cast<int>(source);
        EXPECT_GE(rig.starts, 1u);
    }
}

// Uniform noise in [-level, level) from xorshift32.
struct NoiseSource {
    std::uint32_t state = 7;
    float next(float level) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return level * (static_cast<float>(state) * 4.656613e-10f - 1.0f);
    }
};

TEST(NoteTracker, BendsMoveThreeTenthsOfTheWayPerAnalysis) {
    Rig rig({.bends = true});
    rig.sine(40.0f, 0.6f);
    std::vector<float> moves;  // the note cell after each analysis that moved it
    for (int hop = 0; hop < 80; ++hop) {
        const float before = rig.note;
        rig.sine(40.5f, 0.005f);
        if (rig.note != before) moves.push_back(rig.note);
    }
    const float settled = rig.note;
    ASSERT_NEAR(settled, 40.5f, 0.01f);
    // Once the window holds only the new pitch, each analysis leaves 70 % of the distance.
    int checked = 0;
    for (std::size_t k = 0; k + 1 < moves.size(); ++k) {
        const float distance = settled - moves[k];
        if (distance > 0.1f || distance < 0.02f) continue;
        EXPECT_NEAR((settled - moves[k + 1]) / distance, 0.7f, 0.02f) << "move " << k;
        ++checked;
    }
    EXPECT_GE(checked, 3);
}

// The ratios of consecutive confidence values while `feed` runs for `samples` samples.
template <typename Feed>
std::vector<float> confidence_ratios(Rig& rig, std::size_t samples, Feed feed) {
    std::vector<float> ratios;
    float last = rig.tracker.confidence();
    for (std::size_t i = 0; i < samples; ++i) {
        feed();
        const float now = rig.tracker.confidence();
        if (now != last) ratios.push_back(now / last);
        last = now;
    }
    return ratios;
}

TEST(NoteTracker, ConfidenceDecaysByItsFactors) {
    {
        // Unpitched sound after a note: 0.985 per unclear analysis.
        Rig rig;
        rig.sine(40.0f, 0.6f);
        NoiseSource noise;
        const auto ratios = confidence_ratios(rig, 12000, [&] { rig.feed(noise.next(0.5f)); });
        ASSERT_GE(ratios.size(), 20u);
        for (const float r : ratios) EXPECT_NEAR(r, 0.985f, 1e-6f);
        EXPECT_TRUE(rig.tracker.active());
    }
    {
        // A candidate for a new note: 0.85 per analysis until it is confirmed (back to 1).
        Rig rig;
        rig.sine(40.0f, 0.6f);
        const std::uint64_t starts = rig.starts;
        const auto ratios = confidence_ratios(rig, 4800, [&] { rig.sine(45.0f, 1.0f / kRate); });
        ASSERT_GE(ratios.size(), 9u);
        EXPECT_EQ(rig.starts, starts + 1);
        for (std::size_t k = 0; k + 1 < ratios.size(); ++k) EXPECT_NEAR(ratios[k], 0.85f, 1e-6f) << k;
    }
    {
        // Silence: the quiet analyses before the miss limit take 0.85 each, then the note ends.
        Rig rig;
        rig.sine(40.0f, 0.6f);
        const auto ratios = confidence_ratios(rig, 12000, [&] { rig.feed(0.0f); });
        EXPECT_FALSE(rig.tracker.active());
        ASSERT_GE(ratios.size(), 3u);
        for (std::size_t k = ratios.size() - 3; k < ratios.size(); ++k)
            EXPECT_NEAR(ratios[k], 0.85f, 1e-6f) << k;
        EXPECT_NE(ratios[ratios.size() - 4], 0.85f);  // the miss limit is 4: three decays, then the end
    }
}

TEST(NoteTracker, AConfirmedNoteIsTheMeanOfItsCandidateAnalyses) {
    // An octave rise, confirmed by 40 analyses (200 ms), whose pitch sinks by 0.3 semitones 100 ms in.
    // Each analysis sees its window's mix of the two pitches; the note started is their mean, not the
    // last of them.
    Rig rig;
    rig.sine(40.0f, 0.6f);
    const std::uint64_t before = rig.starts;
    const std::size_t sink = 4800;  // samples after the rise
    std::optional<std::size_t> started_at;
    for (std::size_t i = 0; i < 28800 && !started_at; ++i) {
        rig.sine(i < sink ? 52.0f : 51.7f, 1.0f / kRate);
        if (rig.starts != before) started_at = i + 1;
    }
    ASSERT_TRUE(started_at.has_value());
    const TrackerTiming& timing = rig.tracker.timing();
    const double window = static_cast<double>(rig.tracker.latency());
    const double hop = static_cast<double>(timing.hop * timing.decimation);
    double sum = 0.0;
    for (std::uint32_t j = 0; j < timing.confirm_up; ++j) {
        const double end = static_cast<double>(*started_at) - j * hop;  // the samples that analysis saw
        sum += 52.0 - 0.3 * std::clamp((end - static_cast<double>(sink)) / window, 0.0, 1.0);
    }
    EXPECT_NEAR(rig.note, sum / timing.confirm_up, 0.03);  // the last analysis alone gives 51.7
}

TEST(NoteTracker, ClearEnoughForTheFallbackIsPitched) {
    // A tone in loud noise: the estimates that YIN finds come from its fallback, with clarities of 0.65
    // to 0.74. They are clear enough to start the note.
    Rig rig;
    NoiseSource noise;
    const double step = note_hz(33.0f) / kRate;
    for (int i = 0; i < 24000; ++i) {
        rig.feed(0.3f * static_cast<float>(std::sin(6.283185307179586 * rig.phase)) + noise.next(1.6f));
        rig.phase += step;
        rig.phase -= std::floor(rig.phase);
    }
    EXPECT_GE(rig.starts, 1u);
    EXPECT_NEAR(rig.note, 33.0f, 2.0f);
}

TEST(DelayedTracker, DelayLineCoversTheLatency) {
    auto d = DelayedTracker::create(kRate, kBass);
    ASSERT_TRUE(d.ok());
    EXPECT_EQ(d->delay.size(), d->tracker.latency() + 1);
    for (const auto& frame : d->delay) EXPECT_TRUE(frame[0] == 0.0f && frame[1] == 0.0f);
    d->delay[5] = {1.0f, -1.0f};
    d->write_pos = 7;
    d->reset();
    EXPECT_EQ(d->delay[5][0], 0.0f);
    EXPECT_EQ(d->write_pos, 7u);
}

}  // namespace
}  // namespace lowmoss::dsp
