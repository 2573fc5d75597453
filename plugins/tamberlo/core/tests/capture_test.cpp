// Capture from a ring fed block by block the way the shell feeds it, then slicing and notes on the take.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ring_feed.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {
namespace {

using testing::kBassNotes;
using testing::RingFeed;

constexpr double kBeatFrames = 24000.0;  // 120 BPM at 48 kHz

std::vector<float> written_range(const RingFeed& feed, std::uint64_t start, std::uint64_t end) {
    return std::vector<float>(feed.written().begin() + static_cast<std::ptrdiff_t>(2 * start),
                              feed.written().begin() + static_cast<std::ptrdiff_t>(2 * end));
}

std::vector<std::uint64_t> grid(std::uint64_t step, std::uint64_t frames) {
    std::vector<std::uint64_t> cuts;
    for (std::uint64_t f = 0; f <= frames; f += step) cuts.push_back(f);
    return cuts;
}

void expect_single_tempo(const Take& take, double bpm) {
    ASSERT_EQ(take.tempo_map.size(), 1u);
    EXPECT_NEAR(take.tempo_map[0].frame, 0.0, 1e-6);
    EXPECT_EQ(take.tempo_map[0].beat, 0.0);
    EXPECT_EQ(take.tempo_map[0].bpm, bpm);
}

// The take must hold exactly the frames [start, end) that went into the ring, and slice cleanly on the
// beat: the tempo map follows the run being played.
void expect_bar_aligned_take(const RingFeed& feed, const Take& take, std::uint64_t start, std::uint64_t end) {
    EXPECT_TRUE(take.bar_aligned);
    ASSERT_EQ(take.frame_count(), end - start);
    EXPECT_TRUE(take.samples == written_range(feed, start, end)) << "samples differ from what was written";
    expect_single_tempo(take, 120.0);
}

Settings grid_settings(Division division) {
    Settings s;
    s.mode = Mode::Grid;
    s.division = division;
    return s;
}

TEST(Capture, FourBarsOnTheBarGridWithSlicesAndNotes) {
    RingFeed feed;
    feed.play(20.6, 0.0, 120.0);  // song position 41.2 beats at the end: bar lines at 40 and 24
    auto result = capture(feed.ring(), 4);
    ASSERT_TRUE(result.ok()) << result.message();
    Take take = std::move(result).value();
    expect_bar_aligned_take(feed, take, 576000, 960000);
    EXPECT_EQ(take.numerator, 4u);
    EXPECT_EQ(take.bars, 4u);
    EXPECT_EQ(take.sample_rate, 48000.0f);
    EXPECT_EQ(take.tempo(), 120.0);
    EXPECT_EQ(take.slices.size(), 1u);

    take.reslice(grid_settings(Division::Quarter));
    EXPECT_EQ(take.boundaries, grid(24000, 384000));
    ASSERT_EQ(take.slices.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(take.slices[i].note, kBassNotes[i % 4]) << "beat " << i;

    take.reslice(grid_settings(Division::Sixteenth));
    EXPECT_EQ(take.boundaries, grid(6000, 384000));
    ASSERT_EQ(take.slices.size(), 64u);
    for (std::size_t i = 0; i < 64; ++i)
        EXPECT_EQ(take.slices[i].note, kBassNotes[(i / 4) % 4]) << "slice " << i;

    Settings transient;
    transient.mode = Mode::Transient;
    take.reslice(transient);
    std::vector<std::uint64_t> onsets = {0};
    for (std::uint64_t beat = 1; beat < 16; ++beat) onsets.push_back(beat * 24000 - 24);  // 0.5 ms pre-roll
    onsets.push_back(384000);
    EXPECT_EQ(take.boundaries, onsets);
    ASSERT_EQ(take.slices.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(take.slices[i].note, kBassNotes[i % 4]) << "onset " << i;
}

TEST(Capture, AfterStopAndRewindUsesTheRunBeingPlayed) {
    RingFeed feed;
    feed.play(24.0, 0.0, 120.0);  // 12 bars
    feed.stop(2.0, 48.0, 120.0);
    const std::uint64_t rewound = feed.position();
    feed.play(11.0, 0.0, 120.0);  // 5.5 bars: bar lines at 20 and 4 in the new run
    auto result = capture(feed.ring(), 4);
    ASSERT_TRUE(result.ok()) << result.message();
    Take take = std::move(result).value();
    expect_bar_aligned_take(feed, take, rewound + 4 * 24000, rewound + 20 * 24000);
    take.reslice(grid_settings(Division::Sixteenth));
    EXPECT_EQ(take.boundaries, grid(6000, 384000));
    EXPECT_EQ(take.slices[4].note, kBassNotes[1]);
}

TEST(Capture, InAHostLoopReachesBackAcrossTheLoopStart) {
    RingFeed feed;
    // A 2-bar loop (4 s) played three times and 1.2 s more: the song position is 2.4 beats, so the
    // 2 bars end at the loop's restart and begin in the previous pass.
    feed.play_loop(13.2, 0.0, 0.0, 8.0, 120.0);
    auto result = capture(feed.ring(), 2);
    ASSERT_TRUE(result.ok()) << result.message();
    Take take = std::move(result).value();
    EXPECT_TRUE(take.bar_aligned);
    ASSERT_EQ(take.frame_count(), 192000u);
    EXPECT_TRUE(take.samples == written_range(feed, 384000, 576000));
    ASSERT_EQ(take.tempo_map.size(), 1u);
    EXPECT_EQ(take.tempo_map[0].bpm, 120.0);
    EXPECT_NEAR(take.beat_to_frame(0.0), 0.0, 1e-6);
    take.reslice(grid_settings(Division::Quarter));
    EXPECT_EQ(take.boundaries, grid(24000, 192000));
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(take.slices[i].note, kBassNotes[i % 4]) << "beat " << i;
}

TEST(Capture, APlayingRunThatBeginsAtTheEndBarKeepsTheDefaultMap) {
    // One run only: audio recorded without a transport, then playing from beat 0 for 2.4 beats. The
    // end bar is 0, no playing entry lies before it, so the map stays the 140 BPM default.
    RingFeed feed;
    feed.no_transport(10.0);
    feed.play(1.2, 0.0, 120.0);
    auto result = capture(feed.ring(), 4);
    ASSERT_TRUE(result.ok()) << result.message();
    const Take& take = result.value();
    EXPECT_TRUE(take.bar_aligned);
    EXPECT_EQ(take.frame_count(), 16u * 24000u);
    EXPECT_TRUE(take.samples == written_range(feed, 480000 - 16 * 24000, 480000));
    EXPECT_EQ(take.tempo_map, (std::vector<TempoPoint>{{0.0, 0.0, 140.0}}));
}

TEST(Capture, StoppedTransportTakesTheNewestAudioAtTheLastTempo) {
    RingFeed feed;
    feed.play(4.0, 0.0, 100.0, 3, 4);
    feed.stop(3.0, 10.0, 100.0, 3, 4);
    const std::uint64_t end = feed.position();
    auto result = capture(feed.ring(), 2);  // 6 beats at 100 BPM: 3.6 s
    ASSERT_TRUE(result.ok()) << result.message();
    const Take& take = result.value();
    EXPECT_FALSE(take.bar_aligned);
    EXPECT_EQ(take.numerator, 3u);
    EXPECT_EQ(take.denominator, 4u);
    ASSERT_EQ(take.frame_count(), 172800u);
    EXPECT_TRUE(take.samples == written_range(feed, end - 172800, end));
    EXPECT_EQ(take.tempo_map, (std::vector<TempoPoint>{{0.0, 0.0, 100.0}}));
}

TEST(Capture, WithoutTransportAssumes140BpmInFourFour) {
    RingFeed feed;
    feed.no_transport(10.0);
    auto result = capture(feed.ring(), 4);
    ASSERT_TRUE(result.ok()) << result.message();
    const Take& take = result.value();
    EXPECT_FALSE(take.bar_aligned);
    EXPECT_EQ(take.frame_count(), 329143u);  // 16 beats at 140 BPM, rounded
    EXPECT_TRUE(take.samples == written_range(feed, 480000 - 329143, 480000));
    EXPECT_EQ(take.tempo_map, (std::vector<TempoPoint>{{0.0, 0.0, 140.0}}));
    EXPECT_EQ(take.numerator, 4u);
    EXPECT_EQ(take.denominator, 4u);
}

TEST(Capture, SevenEightBarsAreThreeAndAHalfBeats) {
    RingFeed feed;
    feed.play(12.0, 0.0, 120.0, 7, 8);  // 24 beats: bar lines every 3.5 beats, the last at 21
    auto result = capture(feed.ring(), 4);
    ASSERT_TRUE(result.ok()) << result.message();
    Take take = std::move(result).value();
    expect_bar_aligned_take(feed, take, 7 * 24000, 21 * 24000);
    EXPECT_EQ(take.beats_per_bar(), 3.5);
    EXPECT_EQ(take.total_beats(), 14.0);
    take.reslice(grid_settings(Division::Sixteenth));
    EXPECT_EQ(take.boundaries, grid(6000, 14 * 24000));
}

TEST(Capture, FailsWithTheUserFacingSentences) {
    {
        RingFeed feed;
        feed.no_transport(1.0);
        auto result = capture(feed.ring(), 4);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), "Not enough audio recorded yet. Play the section first.");
    }
    {
        RingFeed feed(48000.0f, 10.0f);
        feed.no_transport(40.0);
        auto result = capture(feed.ring(), 16);  // 64 beats at 140 BPM: 27.4 s in a 10 s ring
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), "Too long for the recording buffer. Capture fewer bars.");
    }
    {
        RingFeed feed;
        auto result = capture(feed.ring(), 1);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.message(), "Not enough audio recorded yet. Play the section first.");
    }
}

TEST(Capture, TempoChangeInsideTheTakeAddsAPoint) {
    RingFeed feed;
    feed.play(8.0, 0.0, 120.0);             // beats 0 to 16
    feed.play(10.0, 16.0, 150.0);           // beats 16 to 41
    auto result = capture(feed.ring(), 4);  // end bar 40, start bar 24
    ASSERT_TRUE(result.ok()) << result.message();
    const Take& take = result.value();
    // The whole take lies in the faster part: one point.
    ASSERT_EQ(take.tempo_map.size(), 1u);
    EXPECT_EQ(take.tempo_map[0].bpm, 150.0);

    RingFeed second;
    second.play(8.0, 0.0, 120.0);
    second.play(6.0, 16.0, 150.0);  // beats 16 to 31: end bar 28, start bar 12
    auto changed = capture(second.ring(), 4);
    ASSERT_TRUE(changed.ok()) << changed.message();
    const Take& two = changed.value();
    ASSERT_EQ(two.tempo_map.size(), 2u);
    EXPECT_EQ(two.tempo_map[0].bpm, 120.0);
    EXPECT_EQ(two.tempo_map[1].bpm, 150.0);
    EXPECT_NEAR(two.tempo_map[1].beat, 4.0, 1e-9);
    EXPECT_NEAR(two.tempo_map[1].frame, 4 * kBeatFrames, 1e-6);
    // 4 beats at 120 and 12 at 150.
    EXPECT_EQ(two.frame_count(), 4u * 24000u + 12u * 19200u);
    EXPECT_NEAR(two.beat_to_frame(6.0), 4 * kBeatFrames + 2 * 19200.0, 1e-6);
}

TEST(Capture, AStartBeforeTheFirstFrameFailsEvenWhenItRoundsToIt) {
    // One stopped second (48000 frames); one bar at a tempo that puts the start 0.3 frames before the
    // first frame, exactly on it, or 0.3 frames after it.
    struct Case {
        double start;
        bool ok;
    };
    for (const Case c : {Case{-0.3, false}, Case{0.0, true}, Case{0.3, true}}) {
        SCOPED_TRACE(c.start);
        RingFeed feed;
        const double tempo = 4.0 * 60.0 * 48000.0 / (48000.0 - c.start);
        feed.stop(1.0, 0.0, tempo);
        auto result = capture(feed.ring(), 1);
        if (!c.ok) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.message(), "Not enough audio recorded yet. Play the section first.");
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result.value().frame_count(), 48000u);
    }
}

TEST(Capture, TempoChangesWithinOneMillionthOfABeatPerMinuteAreOnePoint) {
    struct Case {
        double change;
        std::size_t points;
    };
    for (const Case c : {Case{0.9e-6, 1}, Case{1.1e-6, 2}}) {
        SCOPED_TRACE(c.change);
        RingFeed feed;
        feed.play(8.0, 0.0, 120.0);
        feed.play(6.0, 16.0, 120.0 + c.change);  // beats 16 to 28: end bar 28, start bar 12
        auto result = capture(feed.ring(), 4);
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result.value().tempo_map.size(), c.points);
        EXPECT_EQ(result.value().tempo_map[0].bpm, 120.0);
    }
}

TEST(Capture, ALocateOfMoreThanABeatWhilePlayingStartsANewRun) {
    // 10 s from beat 0 (to beat 20 at frame 480000), then on from beat 20 + jump for 6 s; the song
    // position at the end is 32 + jump, so the take is the 4 bars from beat 16 to beat 32. A tenth of a
    // beat is 2400 frames.
    struct Case {
        double jump;
        std::uint64_t start;  // frames
        std::uint64_t end;
    };
    const Case cases[] = {
        // Within a beat of its course the transport is one run: beat 16 lies before the jump.
        {0.9, 16 * 24000, 480000 + 111 * 2400},
        // Further off, only the newest run counts: it reaches back from its first entry at beat 21.1.
        {1.1, 480000 - 51 * 2400, 480000 + 109 * 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jump);
        RingFeed feed;
        feed.play(10.0, 0.0, 120.0);
        feed.play(6.0, 20.0 + c.jump, 120.0);
        auto result = capture(feed.ring(), 4);
        ASSERT_TRUE(result.ok()) << result.message();
        const Take& take = result.value();
        EXPECT_TRUE(take.bar_aligned);
        ASSERT_EQ(take.frame_count(), c.end - c.start);
        EXPECT_TRUE(take.samples == written_range(feed, c.start, c.end))
            << "samples differ from what was written";
    }
}

}  // namespace
}  // namespace tamberlo
