/*
 * Exercises Ring and RingWriter on one thread. It covers Ring::create's sizing and failure texts,
 * copy_range's checks and wrap-around order, and how cells an unpublished block overwrites are
 * refused at once. It pins that write_frames stores the input bit for bit and adds an optional
 * preview into the caller's block only after recording it. It also checks that write_frames keeps
 * a NaN-ignoring block peak, which publish folds into a ring peak that take_peak reads and clears.
 * The last tests fix when record_transport appends a TransportEntry and which entries
 * transport_history keeps.
 */
#include "tamberlo/core/ring.hpp"

#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// GCC signals AddressSanitizer with __SANITIZE_ADDRESS__, while Clang reports it through
// __has_feature, so both are checked.
#define RING_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RING_TEST_UNDER_ASAN 1
#endif
#endif

namespace tamberlo {
namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr double nan_d = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_d = std::numeric_limits<double>::infinity();

// These are compared exactly with copy_range's messages, so each must match word for word.
const std::string not_recorded = "Capture range is not recorded yet.";
const std::string too_long = "Capture is longer than the recording buffer.";
const std::string overwritten = "Capture was overwritten while copying. Try again.";

// Returns null when creation fails, after recording the failure, so callers check before
// dereferencing.
std::shared_ptr<Ring> make_ring(float sample_rate, float seconds) {
    auto ring = Ring::create(sample_rate, seconds);
    EXPECT_TRUE(ring.ok());
    return ring.ok() ? ring.value() : nullptr;
}

// Writes `frames` frames without publishing them; frame f holds (f, -f).
void write_unpublished(Ring& ring, RingWriter& writer, std::uint64_t frames) {
    // Frame f is written as (f, -f) from the writer's absolute position, so frames_from(start,
    // end) rebuilds what any range should hold; floats keep these integers exact only up to 2^24.
    std::vector<float> left, right;
    for (std::uint64_t f = writer.position; f < writer.position + frames; ++f) {
        left.push_back(static_cast<float>(f));
        right.push_back(-static_cast<float>(f));
    }
    // Without publish, written() does not count these frames yet, as with an audio block still in
    // progress.
    writer.write_frames(ring, left.data(), right.data(), frames);
}

// Writes `frames` frames as one block.
void write_block(Ring& ring, RingWriter& writer, std::uint64_t frames) {
    write_unpublished(ring, writer, frames);
    writer.publish(ring);
}

// One frame, unpublished, for peak checks.
void write_one(Ring& ring, RingWriter& writer, float left, float right) {
    writer.write_frames(ring, &left, &right, 1);
}

std::vector<float> frames_from(std::uint64_t start, std::uint64_t end) {
    std::vector<float> expected;
    for (std::uint64_t f = start; f < end; ++f) {
        expected.push_back(static_cast<float>(f));
        expected.push_back(-static_cast<float>(f));
    }
    return expected;
}

TEST(RingCreate, CapacityIsTheCeilingOfTheFloatProductAndAtLeastOne) {
    struct Case {
        float sample_rate, seconds;
        std::uint64_t capacity;
    };
    // Capacity is ceil(sample_rate * seconds) taken in float: 1.5 Hz for 1 s gives 2, and 44100 *
    // 0.5 gives 22050. Zero, negative and NaN products all give one frame, and a NaN sample rate
    // is still reported as NaN.
    const Case cases[] = {
        {48000.0f, 72.0f, 3456000}, {44100.0f, 72.0f, 3175200}, {44100.0f, 0.5f, 22050}, {1.5f, 1.0f, 2},
        {0.0f, 72.0f, 1},           {-48000.0f, 1.0f, 1},       {nan_f, 1.0f, 1},        {48000.0f, nan_f, 1},
    };
    for (const Case& c : cases) {
        auto ring = make_ring(c.sample_rate, c.seconds);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(ring->capacity(), c.capacity) << c.sample_rate << " Hz, " << c.seconds << " s";
        EXPECT_EQ(ring->written(), 0u);
        EXPECT_EQ(ring->history_count(), 0u);
        EXPECT_TRUE(ring->transport_history().empty());
        EXPECT_EQ(ring->take_peak(), 0.0f);
    }
    EXPECT_TRUE(std::isnan(make_ring(nan_f, 1.0f)->sample_rate()));
}

TEST(RingCreate, AbsurdSizesFailWithATextInsteadOfCrashing) {
    const float huge = std::numeric_limits<float>::max();
    // 2e7 Hz would be an 11.5 GB ring that an overcommitting system hands out and then cannot back.
    const float sizes[][2] = {
        {huge, 72.0f}, {std::numeric_limits<float>::infinity(), 1.0f}, {1e19f, 1.0f}, {2e7f, 72.0f}};
    for (const auto& size : sizes) {
        auto ring = Ring::create(size[0], size[1]);
        ASSERT_FALSE(ring.ok()) << size[0];
        // All four give the same text, which differs from the out-of-memory failure in the next
        // test.
        EXPECT_EQ(ring.message(), "The capture buffer is too large for this sample rate.");
    }
}

TEST(RingCreate, OutOfMemoryFailsWithAText) {
#ifdef RING_TEST_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer aborts on an oversized request instead of failing it";
#endif
#if defined(_WIN32)
    GTEST_SKIP() << "needs an address-space limit (setrlimit)";
#else
    // Within the size limit, but more than this process may map.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(512) << 20;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    // 96M frames of two 4-byte samples come to 768 MB, more than the 512 MiB limit allows.
    auto ring = Ring::create(48000.0f, 2000.0f);  // 96M frames, 768 MB
    // The limit is restored before asserting, because a failing ASSERT returns at once and would
    // leave the rest of the test process limited.
    setrlimit(RLIMIT_AS, &saved);
    ASSERT_FALSE(ring.ok());
    EXPECT_EQ(ring.message(), "Not enough memory for the capture buffer.");
#endif
}

TEST(RingCopy, ChecksComeInOrderWithTheirTexts) {
    // 8 Hz for one second gives capacity 8.
    auto ring = make_ring(8.0f, 1.0f);  // 8 frames
    RingWriter writer;
    struct Case {
        std::uint64_t start, end;
        std::string error;  // empty: succeeds
    };
    // New ring.
    for (const Case& c : {Case{0, 0, ""}, Case{0, 1, not_recorded}, Case{5, 3, not_recorded},
                          Case{std::numeric_limits<std::uint64_t>::max(), 0, not_recorded}}) {
        auto copy = ring->copy_range(c.start, c.end);
        EXPECT_EQ(copy.ok() ? "" : copy.message(), c.error) << c.start << ".." << c.end;
        if (copy.ok()) {
            EXPECT_TRUE(copy->empty());
        }
    }
    write_block(*ring, writer, 8);
    // With 8 written, any range within 0..8 copies, and an end of 9 is not recorded yet.
    for (const Case& c : {Case{0, 8, ""}, Case{3, 5, ""}, Case{8, 8, ""}, Case{0, 9, not_recorded}}) {
        auto copy = ring->copy_range(c.start, c.end);
        ASSERT_EQ(copy.ok() ? "" : copy.message(), c.error) << c.start << ".." << c.end;
        if (copy.ok()) {
            EXPECT_EQ(*copy, frames_from(c.start, c.end));
        }
    }
    write_block(*ring, writer, 1);
    // With 9 written, frame 0 is gone, so any range starting at 0 is too long, however short it
    // is. 1..9 is the full capacity. A start after the end still reports not recorded.
    for (const Case& c : {Case{0, 8, too_long}, Case{0, 1, too_long}, Case{1, 9, ""},
                          Case{9, 10, not_recorded}, Case{9, 2, not_recorded}}) {
        auto copy = ring->copy_range(c.start, c.end);
        ASSERT_EQ(copy.ok() ? "" : copy.message(), c.error) << c.start << ".." << c.end;
        if (copy.ok()) {
            EXPECT_EQ(*copy, frames_from(c.start, c.end));
        }
    }
}

TEST(RingCopy, ReadsAcrossTheWrapInFrameOrder) {
    auto ring = make_ring(8.0f, 1.0f);
    RingWriter writer;
    // 15 frames in 8 cells leave frames 7..14: frame 7 in the last cell and 8..14 in cells 0..6,
    // so the copy joins the end of storage to its start.
    for (int block = 0; block < 5; ++block) write_block(*ring, writer, 3);  // 15 frames, wrapped once
    auto copy = ring->copy_range(7, 15);
    ASSERT_TRUE(copy.ok()) << copy.message();
    EXPECT_EQ(*copy, frames_from(7, 15));
}

TEST(RingCopy, TheBlockBeingWrittenGuardsTheCellsItWillOverwrite) {
    auto ring = make_ring(8.0f, 1.0f);
    RingWriter writer;
    // 9 frames in 8 cells: frame 8 overwrote frame 0.
    write_block(*ring, writer, 9);  // frames 1..8 intact
    ASSERT_TRUE(ring->copy_range(1, 9).ok());

    // The next block writes 4 frames over frames 1..4, unpublished yet; 5..8 stay intact.
    write_unpublished(*ring, writer, 4);
    // Frames 9..12 went into cells 1..4 while written() is still 9, so any range touching frames
    // 1..4 fails as overwritten instead of returning mixed data.
    auto copy = ring->copy_range(1, 9);
    ASSERT_FALSE(copy.ok());
    EXPECT_EQ(copy.message(), overwritten);
    EXPECT_EQ(ring->copy_range(4, 9).message(), overwritten);
    auto tail = ring->copy_range(5, 9);
    ASSERT_TRUE(tail.ok());
    EXPECT_EQ(*tail, frames_from(5, 9));

    // A second write in the same block announces itself too.
    write_unpublished(*ring, writer, 1);
    // Frame 13 lands in cell 5, so frame 5 is now refused while 6..9 stays intact.
    EXPECT_EQ(ring->copy_range(5, 9).message(), overwritten);
    EXPECT_TRUE(ring->copy_range(6, 9).ok());
    writer.publish(*ring);
    // 9 + 4 + 1 frames; the eight newest, 6..13, copy again.
    EXPECT_EQ(ring->written(), 14u);
    EXPECT_TRUE(ring->copy_range(6, 14).ok());
}

TEST(RingWriterTest, StoresSamplesUnchangedAndTracksThePeakIgnoringNaN) {
    auto ring = make_ring(4.0f, 1.0f);
    RingWriter writer;
    // The block peak takes the larger magnitude per frame and skips NaN: -0.5 gives 0.5, an
    // all-NaN frame leaves it, and -infinity raises it to infinity.
    write_one(*ring, writer, nan_f, -0.5f);
    EXPECT_EQ(writer.block_peak, 0.5f);
    write_one(*ring, writer, nan_f, nan_f);
    EXPECT_EQ(writer.block_peak, 0.5f);
    write_one(*ring, writer, -std::numeric_limits<float>::infinity(), 0.25f);
    EXPECT_EQ(writer.block_peak, std::numeric_limits<float>::infinity());
    EXPECT_EQ(writer.position, 3u);
    // since_entry counts frames since the last history entry; none was recorded, so it equals
    // position.
    EXPECT_EQ(writer.since_entry, 3u);
    writer.publish(*ring);
    // publish moves the block peak into the ring and clears it for the next block.
    EXPECT_EQ(writer.block_peak, 0.0f);

    auto copy = ring->copy_range(0, 3);
    ASSERT_TRUE(copy.ok());
    EXPECT_TRUE(std::isnan((*copy)[0]));
    EXPECT_EQ((*copy)[1], -0.5f);
    EXPECT_TRUE(std::isnan((*copy)[2]) && std::isnan((*copy)[3]));
    EXPECT_EQ((*copy)[4], -std::numeric_limits<float>::infinity());
    // take_peak returns the peak gathered since its last call and resets it, hence 0 on the second
    // read.
    EXPECT_EQ(ring->take_peak(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(ring->take_peak(), 0.0f);
}

TEST(RingWriterTest, BlocksStoreTheirSamplesBitForBitAndTheirPeakWhereverTheyWrap) {
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min();
    // NaN and the largest magnitude in every lane of a group of four, signed zeros, a denormal.
    std::vector<float> left = {0.5f,   nan_f, -0.75f, 0.0f,  -0.0f, 0.25f, nan_f,   1.5f, -2.0f,
                               0.125f, 3.0f,  -3.5f,  nan_f, 0.1f,  0.2f,  -0.3f,   7.0f, nan_f,
                               0.0f,   -0.0f, 0.05f,  0.5f,  -0.5f, 2.5f,  denormal};
    std::vector<float> right = {-0.5f, 0.1f,  nan_f, nan_f, 4.0f,  0.0f,   nan_f,    -1.0f, 0.5f,
                                0.0f,  nan_f, 0.25f, -6.0f, nan_f, -0.0f,  0.0f,     0.5f,  nan_f,
                                nan_f, 1.0f,  -inf,  0.75f, 0.5f,  -0.25f, -denormal};
    struct Case {
        float rate;                         // the ring's capacity, at one second
        std::uint64_t before;               // frames written (and published) first
        std::uint64_t frames;               // this block: the first `frames` of the samples above
        std::vector<std::uint64_t> pieces;  // the block in write_frames calls of these sizes
        float peak;
    };
    // Expected peaks worked from the arrays: 3 frames give 0.75 from -0.75, 11 frames reach the
    // right's 4.0 at frame 4, 7.0 appears at frame 16, and frame 20's -infinity makes 25 frames
    // infinite. The capacities and earlier frames start blocks on odd cells, exactly at the wrap,
    // or wrapping within them.
    const Case cases[] = {
        {64.0f, 0, 3, {3}, 0.75f},   // shorter than a group of four
        {64.0f, 0, 11, {11}, 4.0f},  // groups and a tail
        {64.0f, 0, 11, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 4.0f},
        {64.0f, 5, 17, {4, 13}, 7.0f},
        {64.0f, 0, 20, {20}, 7.0f},
        {64.0f, 0, 25, {25}, inf},
        {64.0f, 0, 0, {0}, 0.0f},
        {4.0f, 2, 4, {4}, 0.75f},       // capacity 4: wraps inside the block
        {4.0f, 3, 11, {11}, 4.0f},      // longer than the ring: only the last 4 stay
        {37.0f, 30, 25, {9, 16}, inf},  // wraps inside a group of four
        {16.0f, 16, 16, {16}, 6.0f},    // starts exactly at the wrap
        {64.0f, 1, 25, {25}, inf},      // an odd cell first, then groups of four
        {64.0f, 3, 20, {20}, 7.0f},
        {37.0f, 29, 25, {25}, inf},  // from an odd cell up to the wrap, then groups from the start
    };
    for (const Case& c : cases) {
        auto ring = make_ring(c.rate, 1.0f);
        RingWriter writer;
        write_block(*ring, writer, c.before);
        std::uint64_t done = 0;
        for (const std::uint64_t piece : c.pieces) {
            writer.write_frames(*ring, left.data() + done, right.data() + done, piece);
            done += piece;
        }
        const std::string context = std::to_string(c.before) + "+" + std::to_string(c.frames) + " in " +
                                    std::to_string(c.pieces.size()) + " on " +
                                    std::to_string(ring->capacity());
        ASSERT_EQ(done, c.frames) << context;
        EXPECT_EQ(writer.position, c.before + c.frames) << context;
        EXPECT_EQ(writer.since_entry, c.before + c.frames) << context;
        // slot is the cell the next frame goes to, the total written modulo capacity: 3 + 11 = 14
        // in 4 cells gives 2.
        EXPECT_EQ(writer.slot, (c.before + c.frames) % ring->capacity()) << context;
        EXPECT_EQ(writer.block_peak, c.peak) << context;
        writer.publish(*ring);

        // A block longer than the ring keeps only its last capacity frames; i maps copied frame k
        // back to its index in the block.
        const std::uint64_t kept = std::min(c.frames, ring->capacity());
        const std::uint64_t end = ring->written();
        auto copy = ring->copy_range(end - kept, end);
        ASSERT_TRUE(copy.ok()) << context;
        for (std::uint64_t k = 0; k < kept; ++k) {
            const std::uint64_t i = c.frames - kept + k;
            // Bit patterns are compared so signed zeros, NaN and the denormal must pass through
            // untouched.
            EXPECT_EQ(std::bit_cast<std::uint32_t>((*copy)[2 * k]), std::bit_cast<std::uint32_t>(left[i]))
                << context << ", frame " << i;
            EXPECT_EQ(std::bit_cast<std::uint32_t>((*copy)[2 * k + 1]),
                      std::bit_cast<std::uint32_t>(right[i]))
                << context << ", frame " << i;
        }
        // The first block wrote (f, -f), peaking at before - 1. take_peak was not read in between,
        // so the ring peak is the larger of both publishes.
        EXPECT_EQ(ring->take_peak(), std::max(c.peak, c.before > 0 ? static_cast<float>(c.before - 1) : 0.0f))
            << context;
    }
}

// The block's channels after the write pass: unchanged without a preview, the preview added in place
// with one, and a mono block's one channel given twice; wherever the ring wraps, and in pieces. The ring
// always holds the input as it was before the preview went in.
TEST(RingWriterTest, TheWritePassAddsThePreviewInPlaceAfterRecordingTheInput) {
    const float denormal = std::numeric_limits<float>::denorm_min();
    std::vector<float> left, right, preview;
    for (int i = 0; i < 23; ++i) {
        left.push_back(i == 5 ? nan_f : i == 9 ? denormal : 0.1f * float(i) - 0.7f);
        right.push_back(i == 12 ? -0.0f : 0.37f - 0.05f * float(i));
        preview.push_back(i == 7 ? nan_f : 0.013f * float(i) + 0.001f);
        preview.push_back(i == 14 ? -denormal : -0.021f * float(i) + 0.25f);
    }
    enum class Form { record, stereo_preview, mono_preview };
    struct Case {
        float rate;  // the ring's capacity, at one second
        std::uint64_t before;
        std::vector<std::uint64_t> pieces;
    };
    const Case cases[] = {
        {64.0f, 0, {23}},   {64.0f, 3, {3}},  {64.0f, 0, {4, 1, 7, 11}}, {37.0f, 30, {23}},
        {8.0f, 6, {9, 14}}, {64.0f, 1, {23}}, {37.0f, 29, {23}},         {64.0f, 5, {2, 21}},
    };
    // A NaN sum may carry any NaN bits, so a NaN expectation accepts any NaN; every other value
    // must match bit for bit.
    const auto same = [](float got, float want) {
        return std::isnan(want) ? std::isnan(got)
                                : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
    };
    for (const Form form : {Form::record, Form::stereo_preview, Form::mono_preview}) {
        for (const Case& c : cases) {
            auto ring = make_ring(c.rate, 1.0f);
            RingWriter writer;
            write_block(*ring, writer, c.before);
            const bool mono = form == Form::mono_preview;
            const std::vector<float>& in_right = mono ? left : right;
            std::vector<float> block_left = left, block_right = right;
            // In mono form both channel pointers name block_left, so write_frames gets one channel
            // twice and block_right stays untouched.
            float* const channel_right = mono ? block_left.data() : block_right.data();
            std::uint64_t done = 0;
            for (const std::uint64_t piece : c.pieces) {
                writer.write_frames(*ring, block_left.data() + done, channel_right + done, piece,
                                    form == Form::record ? nullptr : preview.data() + 2 * done);
                done += piece;
            }
            writer.publish(*ring);
            // fabs(NaN) > want_peak is false, so NaN input never raises the expected peak.
            float want_peak = 0.0f;  // of the input only; NaN never counts
            for (std::uint64_t i = 0; i < done; ++i)
                for (const float x : {left[i], in_right[i]})
                    if (std::fabs(x) > want_peak) want_peak = std::fabs(x);
            const std::string context = "form " + std::to_string(int(form)) + ", " +
                                        std::to_string(c.before) + " before, capacity " +
                                        std::to_string(ring->capacity());
            for (std::uint64_t i = 0; i < done; ++i) {
                float want_left = left[i], want_right = right[i];
                if (form == Form::stereo_preview) {
                    want_left = left[i] + preview[2 * i];
                    want_right = right[i] + preview[2 * i + 1];
                } else if (form == Form::mono_preview) {
                    // The mono block gets the preview's two channels at half each.
                    want_left = left[i] + (preview[2 * i] + preview[2 * i + 1]) * 0.5f;
                }
                EXPECT_TRUE(same(block_left[i], want_left)) << context << ", frame " << i;
                EXPECT_TRUE(same(block_right[i], want_right)) << context << ", frame " << i;
            }
            EXPECT_EQ(ring->take_peak(), std::max(want_peak, c.before > 0 ? float(c.before - 1) : 0.0f))
                << context;
            const std::uint64_t kept = std::min<std::uint64_t>(done, ring->capacity());
            auto copy = ring->copy_range(ring->written() - kept, ring->written());
            ASSERT_TRUE(copy.ok()) << context;
            for (std::uint64_t k = 0; k < kept; ++k) {
                const std::uint64_t i = done - kept + k;
                // The ring holds the input, not the block after the preview was added.
                EXPECT_TRUE(same((*copy)[2 * k], left[i])) << context << ", frame " << i;
                EXPECT_TRUE(same((*copy)[2 * k + 1], in_right[i])) << context << ", frame " << i;
            }
        }
    }
}

TEST(RingWriterTest, PublishRaisesThePeakButNeverLowersIt) {
    auto ring = make_ring(4.0f, 1.0f);
    RingWriter writer;
    write_one(*ring, writer, 0.75f, 0.0f);
    writer.publish(*ring);
    write_one(*ring, writer, 0.25f, 0.0f);
    writer.publish(*ring);
    // Two publishes without a read: the ring keeps 0.75, the larger, not the later 0.25.
    EXPECT_EQ(ring->take_peak(), 0.75f);
    write_one(*ring, writer, 0.25f, 0.0f);
    writer.publish(*ring);
    EXPECT_EQ(ring->take_peak(), 0.25f);
    writer.publish(*ring);  // a bypassed block: nothing written, nothing raised
    EXPECT_EQ(ring->take_peak(), 0.0f);
    // The frame-less publish left written() at 3.
    EXPECT_EQ(ring->written(), 3u);
}

TEST(RingWriterTest, ResetStartsAFreshRingButKeepsTheStaleEntryFrame) {
    RingWriter writer;
    writer.position = 10;
    writer.since_entry = 5;
    writer.last_entry_frame = 7;
    writer.last = TransportState{};
    writer.block_peak = 0.5f;
    // reset zeroes position, since_entry, the last reading and the block peak, but
    // last_entry_frame keeps its value.
    writer.reset();
    EXPECT_EQ(writer.position, 0u);
    EXPECT_EQ(writer.since_entry, 0u);
    EXPECT_EQ(writer.last_entry_frame, 7u);
    EXPECT_FALSE(writer.last.has_value());
    EXPECT_EQ(writer.block_peak, 0.0f);
}

TEST(TransportStateTest, BeatsPerBar) {
    struct Case {
        std::uint32_t numerator, denominator;
        double beats;
    };
    // Beats per bar is numerator * 4 / denominator, so 6/8 gives 3 and 1/64 gives 0.0625; 0/0
    // gives 4.
    for (const Case& c : {Case{4, 4, 4.0}, Case{6, 8, 3.0}, Case{7, 8, 3.5}, Case{3, 4, 3.0}, Case{0, 0, 4.0},
                          Case{64, 1, 256.0}, Case{1, 64, 0.0625}}) {
        TransportState state;
        state.numerator = c.numerator;
        state.denominator = c.denominator;
        EXPECT_EQ(state.beats_per_bar(), c.beats) << c.numerator << "/" << c.denominator;
    }
}

TransportState reading(double tempo, double beat, bool playing, std::uint32_t numerator = 4,
                       std::uint32_t denominator = 4) {
    return TransportState{tempo, beat, numerator, denominator, playing};
}

// Each step writes `frames` frames, then offers the reading; `appends` is whether an entry follows.
struct Step {
    // Frames written and published before the reading is offered.
    std::uint64_t frames;
    std::optional<TransportState> state;
    bool appends;
};

struct HistoryCase {
    const char* name;
    std::vector<Step> steps;
};

TEST(RingWriterTest, WhichReadingsAppendAHistoryEntry) {
    // A reading needs a finite tempo above 1 and a finite beat, else nothing appends; 1.0000001
    // passes. After that, an entry follows a change of play state, a tempo change over 1e-6, a
    // time signature change, or a playing beat more than 0.01 off its predicted course. A stopped
    // beat is never compared. Half a second, 24000 frames at 48 kHz, also appends: 23999 frames do
    // not, one more does.
    const HistoryCase cases[] = {
        {"absent reading", {{0, std::nullopt, false}}},
        {"unusable readings",
         {{0, reading(1.0, 0, false), false},
          {0, reading(0.5, 0, false), false},
          {0, reading(nan_d, 0, false), false},
          {0, reading(inf_d, 0, false), false},
          {0, reading(120, nan_d, false), false},
          {0, reading(120, -inf_d, true), false},
          {0, reading(1.0000001, 0, false), true}}},
        {"first reading, then the same",
         {{0, reading(120, 0, false), true}, {100, reading(120, 0, false), false}}},
        {"play state change", {{0, reading(120, 0, false), true}, {1, reading(120, 0, true), true}}},
        {"tempo within 1e-6 and beyond",
         {{0, reading(120, 0, false), true},
          {1, reading(120 + 5e-7, 0, false), false},
          {1, reading(120 + 2e-6, 0, false), true}}},
        {"time signature changes",
         {{0, reading(120, 0, false), true},
          {1, reading(120, 0, false, 3, 4), true},
          {1, reading(120, 0, false, 3, 8), true},
          {1, reading(120, 0, false, 3, 8), false}}},
        {"stopped: the position is not compared",
         {{0, reading(120, 0, false), true}, {10, reading(120, 57.25, false), false}}},
        {"playing on course, drift within 0.01, a jump of 0.02",
         // 120 BPM at 48 kHz: 12000 frames are half a beat.
         {{0, reading(120, 8, true), true},
          {12000, reading(120, 8.5, true), false},
          {0, reading(120, 8.509, true), false},
          {0, reading(120, 8.52, true), true}}},
        {"half a second of frames since the last entry",
         {{0, reading(120, 0, false), true},
          {23999, reading(120, 0, false), false},
          {1, reading(120, 0, false), true}}},
    };
    for (const HistoryCase& c : cases) {
        auto ring = make_ring(48000.0f, 1.0f);
        RingWriter writer;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            write_block(*ring, writer, step.frames);
            const std::uint64_t before = ring->history_count();
            writer.record_transport(*ring, step.state);
            // The change in history_count shows whether this step appended.
            EXPECT_EQ(ring->history_count() - before, step.appends ? 1u : 0u) << c.name << ", step " << i;
            if (step.appends) {
                EXPECT_EQ(writer.last, step.state) << c.name;
                // An appended entry stamps the writer's position and restarts since_entry.
                EXPECT_EQ(writer.last_entry_frame, writer.position);
                EXPECT_EQ(writer.since_entry, 0u);
                EXPECT_EQ(ring->transport_history().back(), (TransportEntry{writer.position, *step.state}));
            }
        }
    }
}

TEST(RingWriterTest, SteadyStoppedTransportAppendsEveryFortySeventhBlock) {
    auto ring = make_ring(48000.0f, 10.0f);
    RingWriter writer;
    for (int block = 0; block < 200; ++block) {
        // The reading comes before each 512-frame block. Half a second is 24000 frames, first
        // reached after 47 blocks, at 24064. Entries land every 47 blocks, so 200 blocks give 5.
        writer.record_transport(*ring, reading(140, 3, false, 7, 8));
        write_block(*ring, writer, 512);
    }
    const auto history = ring->transport_history();
    ASSERT_EQ(history.size(), 5u);
    for (std::size_t k = 0; k < history.size(); ++k) {
        EXPECT_EQ(history[k].frame, k * 47 * 512);
        EXPECT_EQ(history[k].state, reading(140, 3, false, 7, 8));
    }
}

TEST(RingWriterTest, HistoryKeepsTheNewest504EntriesOldestFirst) {
    auto ring = make_ring(48000.0f, 1.0f);
    RingWriter writer;
    for (int k = 0; k < 600; ++k) {
        // Alternating play state appends every time; the numbers say which entry this is.
        writer.record_transport(*ring, reading(100 + k, k * 0.5, k % 2 == 1, 1 + k % 64, 64 - k % 64));
        // The reading goes in before the 1-frame block, so entry k's frame is k.
        write_block(*ring, writer, 1);
    }
    EXPECT_EQ(ring->history_count(), 600u);
    const auto history = ring->transport_history();
    // 600 - 504 = 96 older entries are dropped, so the first kept is entry 96, while history_count
    // still counts all 600.
    ASSERT_EQ(history.size(), 504u);
    for (std::size_t i = 0; i < history.size(); ++i) {
        const int k = static_cast<int>(i) + 96;
        const auto expected = TransportEntry{static_cast<std::uint64_t>(k),
                                             reading(100 + k, k * 0.5, k % 2 == 1, 1 + k % 64, 64 - k % 64)};
        ASSERT_EQ(history[i], expected) << "entry " << k;
    }
}

}  // namespace
}  // namespace tamberlo
