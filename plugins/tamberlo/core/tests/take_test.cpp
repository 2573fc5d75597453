// The take record without a ring: overview, beat mapping, slice lookup, cut edits and slice notes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "note_windows.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {
namespace {

// A quiet NaN, fed in as a sample or as a pitch to check that the overview and the note vote pass
// over it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a take of `frames` all-zero frames. The vector holds 2 * frames values because samples
// are interleaved in pairs, and the tempo map stays empty unless one is passed.
Take silent_take(std::size_t frames, float sample_rate = 44100.0f, std::vector<TempoPoint> map = {}) {
    return Take::create(std::vector<float>(2 * frames, 0.0f), sample_rate, 1, 4, 4, std::move(map), false);
}

// An empty take still gets a closing boundary, so boundaries are {0, 0}, with one zero-length
// slice that has no note and export on.
TEST(Take, CreateMakesOneSliceAndTheOverview) {
    const Take empty = silent_take(0);
    EXPECT_EQ(empty.boundaries, (std::vector<std::uint64_t>{0, 0}));
    ASSERT_EQ(empty.slices.size(), 1u);
    EXPECT_EQ(empty.slices[0], (Slice{0, 0, std::nullopt, true}));
    ASSERT_EQ(empty.overview.size(), kOverviewColumns);
    for (const auto& column : empty.overview) EXPECT_EQ(column, (std::pair{0.0f, 0.0f}));

    // Seven interleaved samples give three frames, and the mono mix averages each pair, so the
    // frames are 0.5, -0.5 and NaN. A numerator and denominator of 0 both come out as 1.
    const Take odd = Take::create({1.0f, 0.0f, -0.5f, -0.5f, 0.25f, kNaN, 9.0f}, 48000.0f, 2, 0, 0, {}, true);
    EXPECT_EQ(odd.frame_count(), 3u);  // the odd last sample is no frame
    EXPECT_EQ(odd.numerator, 1u);
    EXPECT_EQ(odd.denominator, 1u);
    ASSERT_EQ(odd.overview.size(), kOverviewColumns);
    // Every column holds one of the 3 frames; min and max start at 0 and a NaN frame is skipped.
    EXPECT_EQ(odd.overview.front(), (std::pair{0.0f, 0.5f}));
    // Column 1024 falls on the middle frame: its mono value of -0.5 sets the minimum, while the
    // maximum stays at its starting 0.
    EXPECT_EQ(odd.overview[1024], (std::pair{-0.5f, 0.0f}));
    EXPECT_EQ(odd.overview.back(), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(odd.mono(0, 3)[1], -0.5f);
}

// A left channel of f and a right channel of -f/2 average to f/4, so each column's maximum grows
// with its index.
TEST(Take, OverviewColumnsCoverTheFramesEvenly) {
    std::vector<float> samples;
    for (int f = 0; f < 4096; ++f) {
        samples.push_back(static_cast<float>(f));
        samples.push_back(-static_cast<float>(f) / 2.0f);
    }
    const Take take = Take::create(std::move(samples), 48000.0f, 1, 4, 4, {}, false);
    // Column i covers frames 2i and 2i + 1; the mono mix of frame f is f / 4.
    EXPECT_EQ(take.overview[0], (std::pair{0.0f, 0.25f}));
    // Column 100 holds frames 200 and 201, whose mono values are 50 and 50.25. The minimum stays
    // at the starting 0 because no value is negative.
    EXPECT_EQ(take.overview[100], (std::pair{0.0f, 201.0f / 4.0f}));
}

TEST(Take, BeatToFrameFollowsTheTempoMap) {
    const Take plain = silent_take(10);
    // With no tempo map the take runs at 140 BPM: beat 7 is 7 * 60 / 140 = 3 s, which is 132300
    // frames at 44.1 kHz.
    EXPECT_DOUBLE_EQ(plain.beat_to_frame(7.0), 44100.0 * (7.0 * 60.0 / 140.0));
    EXPECT_EQ(plain.tempo(), 140.0);

    // Each point reads as frame, beat, BPM. A beat lasts 24000 frames at 120 BPM and 48000 frames
    // at 60 BPM. So beat 3 is 1000 + 24000 = 25000, beat 5 is 49000 + 48000 = 97000, and beat 0
    // runs two beats back from the first point to -47000.
    const Take mapped = silent_take(10, 48000.0f, {{1000.0, 2.0, 120.0}, {49000.0, 4.0, 60.0}});
    EXPECT_DOUBLE_EQ(mapped.beat_to_frame(0.0), 1000.0 - 48000.0);  // before the first point: extrapolated
    EXPECT_DOUBLE_EQ(mapped.beat_to_frame(3.0), 25000.0);
    // A beat just short of 4 is counted back from the second point, so its frame uses the 60 BPM
    // rate.
    EXPECT_DOUBLE_EQ(mapped.beat_to_frame(4.0 - 1e-10),
                     49000.0 - 48000.0 * 1e-10);  // within 1e-9: next point
    EXPECT_DOUBLE_EQ(mapped.beat_to_frame(5.0), 97000.0);
    // tempo() reports the first point's BPM, not the later one, and the four beats per bar come
    // from the 4/4 passed at creation.
    EXPECT_EQ(mapped.tempo(), 120.0);
    EXPECT_EQ(mapped.beats_per_bar(), 4.0);
}

// Slices cover half-open frame ranges. The cut frame 10000 starts slice 1, while the end frame
// 44100, and any frame of an empty take, lies in no slice.
TEST(Take, SliceAtFindsTheSliceHoldingAFrame) {
    Take take = silent_take(44100);
    ASSERT_TRUE(take.add_boundary(10000));
    EXPECT_EQ(take.slice_at(0), 0u);
    EXPECT_EQ(take.slice_at(9999), 0u);
    EXPECT_EQ(take.slice_at(10000), 1u);
    EXPECT_EQ(take.slice_at(44099), 1u);
    EXPECT_EQ(take.slice_at(44100), std::nullopt);
    EXPECT_EQ(silent_take(0).slice_at(0), std::nullopt);
}

// A new cut must lie at least 220 frames from every boundary, the ends 0 and 44100 included. So
// 220, 9780, 10220 and 43880 are the closest frames allowed, and a duplicate or a frame past the
// end is refused.
TEST(Take, AddBoundaryKeepsFiveMillisecondsToEveryCut) {
    struct Case {
        std::uint64_t frame;
        bool added;
    };
    // 44.1 kHz: 220 frames; the take already has a cut at 10000.
    const Case cases[] = {{0, false},
                          {219, false},
                          {220, true},
                          {9781, false},
                          {9780, true},
                          {10219, false},
                          {10220, true},
                          {43880, true},
                          {43881, false},
                          {44100, false},
                          {44101, false},
                          {10000, false},
                          {std::numeric_limits<std::uint64_t>::max(), false}};
    // Each case starts from a fresh take with one cut. A refused add can then be checked against
    // the unchanged boundaries, and an accepted one must give 4 boundaries and 3 slices.
    for (const Case& c : cases) {
        Take take = silent_take(44100);
        ASSERT_TRUE(take.add_boundary(10000));
        const auto before = take.boundaries;
        EXPECT_EQ(take.add_boundary(c.frame), c.added) << "frame " << c.frame;
        if (c.added) {
            EXPECT_TRUE(std::is_sorted(take.boundaries.begin(), take.boundaries.end()));
            EXPECT_EQ(take.boundaries.size(), 4u);
            EXPECT_EQ(take.slices.size(), 3u);
        } else {
            EXPECT_EQ(take.boundaries, before);
        }
    }
}

// With cuts at 1000, 3000 and 5000, a click removes the nearest interior cut. A tie goes to the
// earlier cut, and clicks at or beyond the ends take the outermost interior cut.
TEST(Take, RemoveBoundaryTakesTheNearestInteriorCut) {
    struct Case {
        std::uint64_t click;
        std::vector<std::uint64_t> left;
    };
    const Case cases[] = {
        {2000, {0, 3000, 5000, 44100}},  // midway between 1000 and 3000: the earlier one
        {2001, {0, 1000, 5000, 44100}},  {0, {0, 3000, 5000, 44100}},  // the ends are never removed
        {44100, {0, 1000, 3000, 44100}}, {std::numeric_limits<std::uint64_t>::max(), {0, 1000, 3000, 44100}},
    };
    for (const Case& c : cases) {
        Take take = silent_take(44100);
        for (const std::uint64_t cut : {1000u, 3000u, 5000u}) ASSERT_TRUE(take.add_boundary(cut));
        EXPECT_TRUE(take.remove_boundary(c.click)) << "click " << c.click;
        EXPECT_EQ(take.boundaries, c.left) << "click " << c.click;
        EXPECT_EQ(take.slices.size(), 3u);
    }
    // A take with only its two end boundaries has nothing to remove, so the call fails and changes
    // nothing.
    Take one = silent_take(44100);
    EXPECT_FALSE(one.remove_boundary(100));
    EXPECT_EQ(one.boundaries, (std::vector<std::uint64_t>{0, 44100}));
}

// A rebuilt slice keeps the export flag of the old slice with the same start, and a start that did
// not exist before gets export on.
TEST(Take, RebuildKeepsTheExportChoiceOfUnchangedStarts) {
    Take take = silent_take(44100);
    ASSERT_TRUE(take.add_boundary(10000));
    ASSERT_TRUE(take.add_boundary(20000));
    take.slices[0].export_ = false;
    take.slices[2].export_ = false;
    ASSERT_TRUE(take.add_boundary(15000));  // splits the slice from 10000
    ASSERT_EQ(take.slices.size(), 4u);
    EXPECT_FALSE(take.slices[0].export_);
    EXPECT_TRUE(take.slices[1].export_);
    EXPECT_TRUE(take.slices[2].export_);   // new start 15000
    EXPECT_FALSE(take.slices[3].export_);  // start 20000 unchanged

    // A clone is independent of the original.
    Take copy = take.clone();
    // Removing a cut from the clone rebuilds only the clone's slices.
    ASSERT_TRUE(copy.remove_boundary(15000));
    EXPECT_EQ(take.slices.size(), 4u);
    EXPECT_EQ(copy.slices.size(), 3u);
}

// At 140 BPM a quarter note is 60 / 140 * 44100 = 18900 frames. Grid lines fall at 0, 18900 and
// 37800, the line at 56700 is past the end, and the end frame closes the last slice.
TEST(Take, ResliceOnTheGrid) {
    Settings quarter;
    quarter.division = Division::Quarter;
    // 4 beats at 140 BPM need 75600 frames at 44.1 kHz; this take is shorter, so the late lines drop.
    Take take = silent_take(40000);
    take.reslice(quarter);
    EXPECT_EQ(take.boundaries, (std::vector<std::uint64_t>{0, 18900, 37800, 40000}));

    // Grid lines on one frame collapse into one cut.
    Take tiny = silent_take(2);
    Settings sixteenth;
    // At 1e9 BPM every grid line of the two-frame take lands within the first frame, so only the
    // start and the end remain.
    tiny.tempo_map = {{0.0, 0.0, 1e9}};
    tiny.reslice(sixteenth);
    EXPECT_EQ(tiny.boundaries, (std::vector<std::uint64_t>{0, 2}));

    // Reslicing an empty take leaves a lone 0 and no slices, unlike create, which gives {0, 0} and
    // one slice.
    Take empty = silent_take(0);
    empty.reslice(sixteenth);
    EXPECT_EQ(empty.boundaries, (std::vector<std::uint64_t>{0}));
    EXPECT_TRUE(empty.slices.empty());

    Settings transient;
    transient.mode = Mode::Transient;
    Take quiet = silent_take(44100);
    // Transient mode finds no cut in silence, so the whole take stays one slice.
    quiet.reslice(transient);
    EXPECT_EQ(quiet.boundaries, (std::vector<std::uint64_t>{0, 44100}));
}

TEST(SliceNote, WindowLayout) {
    // The labeller's detector at 44.1 kHz: max lag 1264, a buffer of 1266, windows of 2530 samples.
    struct Case {
        std::size_t samples;
        NoteWindows windows;
    };
    // For 6000 and for 44100 samples, skip + rest + length equals the slice length: the first
    // window starts after the skip and the last window ends at the slice end.
    const Case cases[] = {
        {175, {0, 0, 0, 0}},               // under 4 ms
        {176, {176, 0, 0, 1}},             // short: one window over all of it
        {2530, {2530, 0, 0, 1}},           // exactly one window
        {6000, {2530, 1200, 2270, 2}},     // the attack skipped, a second window at the end
        {44100, {2530, 8820, 32750, 12}},  // at most 12
    };
    for (const Case& c : cases) {
        // Each case passes the detector's buffer of 1266, and a window count of 0 means the slice
        // gets no note.
        const NoteWindows w = note_windows(c.samples, 1266, 44100.0f);
        EXPECT_EQ(w.length, c.windows.length) << c.samples;
        EXPECT_EQ(w.skip, c.windows.skip) << c.samples;
        EXPECT_EQ(w.rest, c.windows.rest) << c.samples;
        EXPECT_EQ(w.count, c.windows.count) << c.samples;
    }
    const NoteWindows twelve = note_windows(44100, 1266, 44100.0f);
    // start(0) is the skip, 8820, and start(11) puts the last window flush with the end at 8820 +
    // 32750 = 41570.
    EXPECT_EQ(twelve.start(0), 8820u);
    EXPECT_EQ(twelve.start(11), 44100u - 2530u);
}

TEST(SliceNote, Vote) {
    struct Case {
        const char* what;
        std::vector<float> notes;
        std::size_t windows;
        std::optional<std::uint8_t> note;
    };
    // The note is the rounded upper median of the kept pitches, and a pitch agrees when it lies
    // less than half a semitone from it. At least 60 % of all windows must agree, so 3 of 5 passes
    // while 7 of 12 and 2 of 4 fail. Rounded notes outside 0 to 127 give nothing.
    const Case cases[] = {
        {"7 of 12 agree: not enough", {45, 45, 45, 45, 45, 45, 45}, 12, std::nullopt},
        {"8 of 12 agree", {45, 45, 45, 45, 45, 45, 45, 45}, 12, 45},
        {"8 of 12 with strays", {30, 45.2f, 44.8f, 45, 45, 45.4f, 45, 45, 45, 90, 91}, 12, 45},
        {"upper median of an even count", {40, 40, 52, 52.3f}, 4, std::nullopt},
        {"upper median picks the higher cluster", {40, 52, 52.3f, 52.1f, 51.9f}, 5, 52},
        {"a median of 59.5 agrees with nothing below it", {59.5f, 59.5f, 59.5f}, 3, std::nullopt},
        {"59.6, 60.2 and 60.4 agree on 60", {60.4f, 59.6f, 60.2f}, 3, 60},
        {"half a semitone away does not agree", {59.5f, 60.5f, 60.0f}, 3, std::nullopt},
        {"below MIDI 0", {-0.6f}, 1, std::nullopt},
        {"above 127", {127.6f}, 1, std::nullopt},
        {"127 is a note", {127.4f}, 1, 127},
        {"infinity sorts without harm", {std::numeric_limits<float>::infinity(), 50, 50}, 3, 50},
        {"a NaN never agrees and cannot upset the sort", {kNaN, 50, 50, kNaN, 50}, 5, 50},
        {"nothing kept", {}, 12, std::nullopt},
    };
    for (const Case& c : cases) {
        // Copied out of the const table for each case, so the vote gets a vector of its own.
        std::vector<float> notes = c.notes;
        EXPECT_EQ(vote_note(notes, c.windows), c.note) << c.what;
    }
}

// 12 windows of 2752 samples at 48 kHz lie side by side in a slice of 15 windows (skip 3, rest 11).
TEST(SliceNote, SixtyPercentOfTheWindowsMustHearThePitch) {
    constexpr std::size_t kWindow = 2752;
    lowmoss::dsp::YinDetector detector(48000 / 35 + 4);
    // Fifteen windows' worth of samples must yield twelve analysis windows, so that the placement
    // below lines them up one to one.
    ASSERT_EQ(note_windows(15 * kWindow, detector.buffer().size(), 48000.0f).count, 12u);
    for (const std::size_t clear : {7u, 8u}) {
        std::vector<float> slice(15 * kWindow, 0.0f);
        for (std::size_t w = 0; w < clear; ++w) {
            // Clear windows start after the three skipped ones, so the first `clear` analysis
            // windows each hold a 110 Hz sine and the rest stay silent.
            const std::size_t from = (3 + w) * kWindow;
            for (std::size_t k = 0; k < kWindow; ++k) {
                slice[from + k] = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 110.0 *
                                                                     static_cast<double>(k) / 48000.0));
            }
        }
        const auto note = slice_note(detector, slice, 48000.0f);
        // 110 Hz is MIDI 45. Seven of 12 windows is under 60 % and gives nothing, while 8 of 12 is
        // enough.
        if (clear == 7) {
            EXPECT_EQ(note, std::nullopt);
        } else {
            EXPECT_EQ(note, 45);  // A2
        }
    }
    // 191 samples at 48 kHz is under 4 ms (192 samples), so there are no windows and no note.
    EXPECT_EQ(slice_note(detector, std::vector<float>(191, 0.5f), 48000.0f), std::nullopt);
}

}  // namespace
}  // namespace tamberlo
