// Slice notes found on several threads: every take, re-slice and cut edit comes out bit for bit as on
// one thread, whichever threads run, and a short job stays on the calling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "lowmoss/numeric.hpp"
#include "ring_feed.hpp"
#include "slice_notes.hpp"
#include "tamberlo/core/note_thread_pool.hpp"
#include "tamberlo/core/take.hpp"
#include "thread_team.hpp"

namespace tamberlo {
namespace {

struct SlicingCase {
    const char* name;
    Mode mode;
    Division division;
};

constexpr SlicingCase kSlicings[] = {{"grid_1_16", Mode::Grid, Division::Sixteenth},
                                     {"grid_1_16T", Mode::Grid, Division::SixteenthTriplet},
                                     {"transients", Mode::Transient, Division::Sixteenth}};

Settings settings_for(const SlicingCase& slicing) {
    Settings settings;
    settings.mode = slicing.mode;
    settings.division = slicing.division;
    return settings;
}

// A ring per rate holding a little over two bars of the bass line at 150 BPM (a note per beat): short
// takes, so that the table stays quick under ThreadSanitizer.
const Ring& ring_at(float sample_rate) {
    static std::map<float, std::unique_ptr<testing::RingFeed>> feeds;
    auto& feed = feeds[sample_rate];
    if (!feed) {
        feed = std::make_unique<testing::RingFeed>(sample_rate, 5.0f);
        feed->play(3.5, 0.0, 150.0);
    }
    return feed->ring();
}

// A take after the CAPTURE click (capture and re-slice) and after a cut in the middle of its longest
// slice.
struct Steps {
    Take clicked, cut;
};

Steps run_steps(float sample_rate, std::uint32_t bars, const SlicingCase& slicing, NoteThreads threads) {
    Steps steps;
    steps.clicked = capture(ring_at(sample_rate), bars).value();
    steps.clicked.reslice(settings_for(slicing), threads);
    steps.cut = steps.clicked;
    const Slice& longest =
        *std::max_element(steps.cut.slices.begin(), steps.cut.slices.end(),
                          [](const Slice& a, const Slice& b) { return a.end - a.start < b.end - b.start; });
    EXPECT_TRUE(steps.cut.add_boundary(longest.start + (longest.end - longest.start) / 2, threads));
    return steps;
}

// The one-thread steps of a case, made once.
const Steps& one_thread_steps(float sample_rate, std::uint32_t bars, const SlicingCase& slicing) {
    static std::map<std::tuple<float, std::uint32_t, const SlicingCase*>, Steps> made;
    const auto key = std::tuple{sample_rate, bars, &slicing};
    auto it = made.find(key);
    if (it == made.end()) it = made.emplace(key, run_steps(sample_rate, bars, slicing, NoteThreads{1})).first;
    return it->second;
}

std::vector<std::uint32_t> overview_bits(const Take& take) {
    std::vector<std::uint32_t> bits;
    for (const auto& [low, high] : take.overview) {
        bits.push_back(std::bit_cast<std::uint32_t>(low));
        bits.push_back(std::bit_cast<std::uint32_t>(high));
    }
    return bits;
}

void expect_same_take(const Take& take, const Take& reference) {
    EXPECT_EQ(take.boundaries, reference.boundaries);
    EXPECT_EQ(take.slices, reference.slices);
    EXPECT_EQ(overview_bits(take), overview_bits(reference));
}

// The notes as the plain single-detector path finds them, one slice after another on the mono mix.
std::vector<std::optional<std::uint8_t>> notes_one_by_one(const Take& take) {
    lowmoss::dsp::YinDetector detector(lowmoss::saturating_unsigned<std::uint64_t>(take.sample_rate / 35.0f) +
                                       4);
    std::vector<std::optional<std::uint8_t>> notes;
    for (const Slice& slice : take.slices) {
        const std::vector<float> mono = take.mono(slice.start, slice.end);
        notes.push_back(slice_note(detector, mono, take.sample_rate));
    }
    return notes;
}

std::vector<std::optional<std::uint8_t>> notes_of(const Take& take) {
    std::vector<std::optional<std::uint8_t>> notes;
    for (const Slice& slice : take.slices) notes.push_back(slice.note);
    return notes;
}

// One take length at one rate.
struct Length {
    float sample_rate;
    std::uint32_t bars;
};

// A forced count (0: the automatic choice), on threads of the rebuild's own or of a pool.
struct ThreadChoice {
    std::size_t count;
    bool pool;
};

using Case = std::tuple<Length, const SlicingCase*, ThreadChoice>;

class SliceNoteThreads : public ::testing::TestWithParam<Case> {};

TEST_P(SliceNoteThreads, StepsMatchOneThreadBitForBit) {
    const auto [length, slicing, threads] = GetParam();
    const Steps& reference = one_thread_steps(length.sample_rate, length.bars, *slicing);
    // The reference is worth comparing with: several slices per thread, and notes among them.
    ASSERT_GE(reference.clicked.slices.size(), 4u);
    const auto notes = notes_of(reference.clicked);
    ASSERT_GT(std::count_if(notes.begin(), notes.end(), [](const auto& n) { return n.has_value(); }), 0);

    if (threads.count == 1 && !threads.pool) {
        EXPECT_EQ(notes, notes_one_by_one(reference.clicked));
        return;
    }
    NoteThreadPool pool;  // stopped at the end of the case
    const Steps steps = run_steps(length.sample_rate, length.bars, *slicing,
                                  NoteThreads{threads.count, threads.pool ? &pool : nullptr});
    expect_same_take(steps.clicked, reference.clicked);
    expect_same_take(steps.cut, reference.cut);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const auto [length, slicing, threads] = info.param;
    return std::to_string(static_cast<int>(length.sample_rate)) + "Hz_" + std::to_string(length.bars) +
           "bars_" + slicing->name + "_" +
           (threads.count == 0 ? std::string("auto") : std::to_string(threads.count) + "threads") +
           (threads.pool ? "_pool" : "");
}

// One bar in 1/16 is still 16 slices, two per thread of eight. The detections cost the square of the
// rate, so 96 kHz comes in one length only.
INSTANTIATE_TEST_SUITE_P(TakesModesRatesThreads, SliceNoteThreads,
                         ::testing::Combine(::testing::Values(Length{22050.0f, 1}, Length{22050.0f, 2},
                                                              Length{48000.0f, 1}, Length{48000.0f, 2},
                                                              Length{96000.0f, 1}),
                                            ::testing::Values(&kSlicings[0], &kSlicings[1], &kSlicings[2]),
                                            ::testing::Values(ThreadChoice{1, false}, ThreadChoice{2, false},
                                                              ThreadChoice{8, false}, ThreadChoice{0, false},
                                                              ThreadChoice{8, true}, ThreadChoice{0, true})),
                         case_name);

// Starters that refuse: none at all, or every one after the first.
std::atomic<int> starts_left{0};

bool refusing_start(std::thread& thread, const TeamWork& work, std::size_t member) noexcept {
    if (starts_left.fetch_sub(1) <= 0) return false;
    return start_thread(thread, work, member);
}

std::atomic<int> starts_made{0};

bool counting_start(std::thread& thread, const TeamWork& work, std::size_t member) noexcept {
    ++starts_made;
    return start_thread(thread, work, member);
}

TEST(SliceNoteThreadStarts, ThreadsThatCannotStartLeaveTheirShareToTheOthers) {
    const Take& take = one_thread_steps(48000.0f, 2, kSlicings[0]).clicked;
    const auto expected = notes_of(take);
    for (const int allowed : {0, 1, 6}) {
        SCOPED_TRACE(allowed);
        starts_left = allowed;
        EXPECT_EQ(detect_slice_notes(take, NoteThreads{8}, refusing_start), expected);
    }
}

TEST(SliceNoteThreadStarts, ShortJobsStayOnTheCallingThread) {
    // A one-bar take at 48 kHz, and a single slice whatever its length.
    starts_made = 0;
    const Take& one_bar = one_thread_steps(48000.0f, 1, kSlicings[0]).clicked;
    EXPECT_EQ(detect_slice_notes(one_bar, NoteThreads{}, counting_start), notes_of(one_bar));
    const Take whole = capture(ring_at(96000.0f), 1).value();
    EXPECT_EQ(whole.slices.size(), 1u);
    EXPECT_EQ(detect_slice_notes(whole, NoteThreads{}, counting_start), notes_of(whole));
    EXPECT_EQ(starts_made, 0);

    // A bar at 96 kHz is worth spreading.
    const Take& sliced = one_thread_steps(96000.0f, 1, kSlicings[2]).clicked;
    EXPECT_EQ(detect_slice_notes(sliced, NoteThreads{}, counting_start), notes_of(sliced));
    if (team_threads_available() > 1) {
        EXPECT_GT(starts_made, 0);
    }
}

}  // namespace
}  // namespace tamberlo
