// The shell without a host: transport readings, recording, preview mixing, bypass and activation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "tamberlo/plugin/plugin.hpp"
#include "tamberlo/plugin/transport_reading.hpp"

namespace tamberlo {
namespace {

using lowmoss::clap::AudioBlock;
using lowmoss::clap::BufferConfig;
using lowmoss::clap::PortConfiguration;
using lowmoss::clap::Transport;

// The sample rate used by make() and by the fixture's activation, so readings and ring sizes below
// derive from 48 kHz.
constexpr float kRate = 48000.0f;

// Transport readings -------------------------------------------------------------------------------------

struct ReadingCase {
    const char* name;
    Transport transport;
    // std::nullopt means transport_reading must give no reading at all.
    std::optional<TransportState> expected;
};

// Builds a transport from the optional fields a reading chooses among. The time signature is left
// unset, so it takes its default.
Transport make(std::optional<double> tempo, std::optional<double> beats, std::optional<double> seconds,
               std::optional<int64_t> samples, bool playing = true) {
    Transport t;
    t.tempo = tempo;
    t.beats = beats;
    t.seconds = seconds;
    t.samples = samples;
    t.sample_rate = kRate;
    t.playing = playing;
    return t;
}

// A reading needs a tempo and at least one position, preferring beats, then seconds, then samples.
// For example, 10 s at 90 BPM is 10/60×90 = 15 beats, and 96000 samples at 48 kHz is 2 s, which is
// 4 beats at 120 BPM. The playing flag passes through and the meter falls back to 4/4.
TEST(TransportReading, PositionSourcesInOrderOfPreference) {
    const ReadingCase cases[] = {
        {"beats", make(120.0, 8.5, 99.0, 480000), TransportState{120.0, 8.5, 4, 4, true}},
        {"seconds when no beats", make(90.0, std::nullopt, 10.0, 480000),
         TransportState{90.0, 15.0, 4, 4, true}},
        {"samples when neither", make(120.0, std::nullopt, std::nullopt, 96000, false),
         TransportState{120.0, 4.0, 4, 4, false}},
        {"tempo without a position", make(120.0, std::nullopt, std::nullopt, std::nullopt), std::nullopt},
        {"positions without a tempo", make(std::nullopt, 8.0, 4.0, 100), std::nullopt},
        {"nothing", make(std::nullopt, std::nullopt, std::nullopt, std::nullopt), std::nullopt},
    };
    for (const ReadingCase& c : cases) EXPECT_EQ(transport_reading(c.transport), c.expected) << c.name;
}

TEST(TransportReading, SecondsAndSamplesConvertIn64BitOrder) {
    // seconds / 60 x tempo and samples / rate / 60 x tempo, exactly as computed in doubles.
    const double seconds = 7.123456789;
    const double tempo = 133.3;
    // Exact equality, not a tolerance: the reading must do the same double operations in the same
    // order, because reordering the divisions and the multiplication can change the last bit.
    EXPECT_EQ(transport_reading(make(tempo, std::nullopt, seconds, std::nullopt))->beat,
              seconds / 60.0 * tempo);
    Transport t = make(tempo, std::nullopt, std::nullopt, 1234567);
    // This rate differs from kRate, which shows the transport's own rate is used.
    t.sample_rate = 44100.0f;
    EXPECT_EQ(transport_reading(t)->beat, 1234567.0 / 44100.0 / 60.0 * tempo);
}

// Each field is clamped to 1..64 on its own, and an absent pair becomes 4/4. So 0 gives 1, 100 and
// 128 give 64, -3 and -1 give 1, and the int32 minimum gives 1 without overflowing.
TEST(TransportReading, TimeSignatureIsClampedAndDefaultsToFourFour) {
    struct Case {
        std::optional<int32_t> numerator, denominator;
        uint32_t want_numerator, want_denominator;
    };
    const Case cases[] = {
        {0, 8, 1, 8},   {7, 8, 7, 8},   {100, 128, 64, 64}, {std::nullopt, std::nullopt, 4, 4},
        {-3, -1, 1, 1}, {64, 1, 64, 1}, {65, 65, 64, 64},   {std::numeric_limits<int32_t>::min(), 2, 1, 2},
    };
    for (const Case& c : cases) {
        // A beat position of 0.0 still counts as a position, so every case yields a reading.
        Transport t = make(120.0, 0.0, std::nullopt, std::nullopt);
        t.numerator = c.numerator;
        t.denominator = c.denominator;
        const auto reading = transport_reading(t);
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(reading->numerator, c.want_numerator);
        EXPECT_EQ(reading->denominator, c.want_denominator);
    }
}

// The shell -----------------------------------------------------------------------------------------------

// A block of frames whose values encode channel and index, so any mix-up shows.
struct TestBlock {
    // Channel 1 is offset by 0.5 and each frame by 0.001, so swapped channels or shifted frames
    // change the values compared.
    TestBlock(uint32_t channels, uint32_t frames, float base) : data(channels, std::vector<float>(frames)) {
        for (uint32_t c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < frames; ++i) data[c][i] = base + float(i) * 0.001f + (c ? 0.5f : 0.0f);
        // original keeps the input, because process writes its output into data.
        original = data;
    }
    // In place: `data` holds the input and takes the output.
    AudioBlock block() {
        AudioBlock b;
        // An empty block reports zero frames without touching data[0].
        b.frames = data.empty() ? 0 : uint32_t(data[0].size());
        b.channel_count = uint32_t(data.size());
        for (uint32_t c = 0; c < data.size(); ++c) b.channels[c] = data[c].data();
        return b;
    }
    std::vector<std::vector<float>> data;
    std::vector<std::vector<float>> original;
};

class Shell : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every fixture test starts from a stereo activation at 48 kHz that allows 4096-frame
        // blocks, so a ring already exists.
        ASSERT_TRUE(shell.activate(PortConfiguration{0, 2}, BufferConfig{kRate, 1, 4096}));
    }

    void run(TestBlock& block, const Transport& transport) {
        AudioBlock b = block.block();
        shell.process(b, transport);
    }
    // Sets bypass directly on the shell's parameter, without going through events.
    void set_bypass(bool on) { shell.params()->bypass.set(on); }
    void queue_preview(std::vector<float> samples) {
        shell.shared()->preview_queues->play(std::make_unique<PreviewBuffer>(std::move(samples)));
    }
    // A preview queued and playing after one block; the buffer that plays.
    const PreviewBuffer* play_a_preview() {
        // 100 samples make 50 stereo frames. The 4-frame block plays only the first four, so the
        // voice still holds the buffer afterwards.
        queue_preview(std::vector<float>(100, 0.5f));
        TestBlock block(2, 4, 0.0f);
        run(block, playing);
        return shell.voice().current;
    }
    std::vector<float> recorded(uint64_t start, uint64_t end) {
        // copy_range takes ring frame positions and yields interleaved stereo samples, two per
        // frame, which is why the tests read ring[2*i] and ring[2*i+1].
        auto copy = shell.capture_ring()->copy_range(start, end);
        EXPECT_TRUE(copy.ok());
        return copy.ok() ? std::vector<float>(copy.value().begin(), copy.value().end())
                         : std::vector<float>{};
    }

    TamberloPlugin shell;
    // A playing 120 BPM transport at beat zero, reused wherever the song position does not matter.
    Transport playing = make(120.0, 0.0, std::nullopt, std::nullopt);
};

// Before the first activate there is no ring. process must leave audio untouched and must not take
// queued preview commands. The parameters already hold their defaults, including a 1040 by 680
// editor size.
TEST(ShellLifecycle, NothingHappensBeforeTheFirstActivation) {
    TamberloPlugin shell;
    EXPECT_EQ(shell.capture_ring(), nullptr);
    EXPECT_EQ(shell.shared()->ring(), nullptr);
    EXPECT_EQ(shell.params()->editor_size->current(), (lowmoss::clap::WindowSize{1040, 680}));
    EXPECT_FALSE(shell.params()->bypass.value());
    EXPECT_EQ(shell.params()->settings.copy(), Settings{});
    shell.shared()->preview_queues->play(std::make_unique<PreviewBuffer>(std::vector<float>{1.0f, 1.0f}));
    TestBlock block(2, 16, 0.25f);
    AudioBlock b = block.block();
    shell.process(b, make(120.0, 0.0, std::nullopt, std::nullopt));
    EXPECT_EQ(block.data, block.original);
    EXPECT_EQ(shell.voice().current, nullptr);  // no command applied either
}

TEST_F(Shell, ActivationMakesAFreshRingInBothPlacesAndSanitizes) {
    // The ring holds 72 seconds at the activation rate: ceil(72 × 48000) = 3456000 frames. The
    // shared slot and the capture side hold the same ring.
    EXPECT_EQ(shell.capture_ring()->capacity(), uint64_t(std::ceil(72.0f * kRate)));
    EXPECT_EQ(shell.capture_ring()->sample_rate(), kRate);
    EXPECT_EQ(shell.shared()->ring(), shell.capture_ring());

    TestBlock block(2, 512, 0.1f);
    run(block, playing);
    EXPECT_EQ(shell.capture_ring()->written(), 512u);
    // The weak handle shows when the old ring is actually destroyed.
    std::weak_ptr<Ring> old = shell.capture_ring();
    std::shared_ptr<Ring> held_by_editor = shell.shared()->ring();

    // A bars value of 3 does not survive activation's sanitizing; it comes back as 4.
    shell.params()->settings.modify([](Settings& s) { s.bars = 3; });
    // Re-activating at a new rate builds a new ring, sets the writer position to 0, clears its
    // last value and empties the history. A handle held elsewhere keeps the old ring alive.
    ASSERT_TRUE(shell.activate(PortConfiguration{0, 2}, BufferConfig{44100.0, 1, 512}));
    EXPECT_EQ(shell.params()->settings.copy().bars, 4u);
    EXPECT_NE(shell.capture_ring(), held_by_editor);
    EXPECT_EQ(shell.shared()->ring(), shell.capture_ring());
    EXPECT_EQ(shell.capture_ring()->written(), 0u);
    EXPECT_TRUE(shell.capture_ring()->transport_history().empty());
    EXPECT_EQ(shell.writer().position, 0u);
    EXPECT_FALSE(shell.writer().last.has_value());
    // The editor's handle keeps the old ring readable until it lets go.
    EXPECT_EQ(held_by_editor->written(), 512u);
    held_by_editor.reset();
    EXPECT_TRUE(old.expired());
}

// Rates whose 72-second ring cannot be made, one of them the float maximum, make activate fail.
// The old ring, the writer position and even the unsanitized settings must all remain.
TEST_F(Shell, ARingThatCannotBeMadeLeavesEverythingAsItWas) {
    TestBlock block(2, 64, 0.1f);
    run(block, playing);
    const std::shared_ptr<Ring> before = shell.capture_ring();
    shell.params()->settings.modify([](Settings& s) { s.bars = 3; });
    for (double rate : {1e30, double(std::numeric_limits<float>::max())})
        EXPECT_FALSE(shell.activate(PortConfiguration{0, 2}, BufferConfig{rate, 1, 64})) << rate;
    EXPECT_EQ(shell.capture_ring(), before);
    EXPECT_EQ(shell.shared()->ring(), before);
    EXPECT_EQ(shell.writer().position, 64u);
    EXPECT_EQ(shell.params()->settings.copy().bars, 3u);  // not even sanitized
}

// The ring records the input as it arrived, and only the output gets the preview added. Preview
// samples alternate left and right.
TEST_F(Shell, StereoFramesAreRecordedBeforeThePreviewIsAdded) {
    queue_preview({0.25f, -0.5f, 0.125f, 0.0625f, 1.0f});  // two frames; the odd sample never plays
    TestBlock block(2, 4, 0.1f);
    run(block, playing);
    const std::vector<float> ring = recorded(0, 4);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ring[2 * i], block.original[0][i]);
        EXPECT_EQ(ring[2 * i + 1], block.original[1][i]);
    }
    // Sample 0 goes to the left and sample 1 to the right of frame 0, then samples 2 and 3 go to
    // frame 1.
    EXPECT_EQ(block.data[0][0], block.original[0][0] + 0.25f);
    EXPECT_EQ(block.data[1][0], block.original[1][0] - 0.5f);
    EXPECT_EQ(block.data[0][1], block.original[0][1] + 0.125f);
    EXPECT_EQ(block.data[1][1], block.original[1][1] + 0.0625f);
    // After the preview's two whole frames the rest passes unchanged, and the voice has released
    // the buffer within this same block.
    for (uint32_t i = 2; i < 4; ++i) {
        EXPECT_EQ(block.data[0][i], block.original[0][i]);
        EXPECT_EQ(block.data[1][i], block.original[1][i]);
    }
    EXPECT_EQ(shell.voice().current, nullptr);
}

// With one channel, the ring still stores two samples per frame, both equal to the input. The
// preview's left and right are averaged: frame 0 adds (0.25 − 0.75) × 0.5 = −0.25 and frame 1 adds
// 0.5.
TEST_F(Shell, MonoRecordsLeftAsBothChannelsAndMixesTheMeanOfThePreview) {
    queue_preview({0.25f, -0.75f, 0.5f, 0.5f});
    TestBlock block(1, 3, -0.2f);
    run(block, playing);
    const std::vector<float> ring = recorded(0, 3);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ring[2 * i], block.original[0][i]);
        EXPECT_EQ(ring[2 * i + 1], block.original[0][i]);
    }
    EXPECT_EQ(block.data[0][0], block.original[0][0] + (0.25f + -0.75f) * 0.5f);
    EXPECT_EQ(block.data[0][1], block.original[0][1] + (0.5f + 0.5f) * 0.5f);
    // The 4-sample preview holds only two frames, so frame 2 passes unchanged.
    EXPECT_EQ(block.data[0][2], block.original[0][2]);
}

TEST_F(Shell, APreviewPlaysOnAcrossBlocksOfAnySizeToItsLastWholeFrame) {
    // 11 whole frames and an odd last sample that never plays.
    std::vector<float> preview;
    for (int i = 0; i < 23; ++i) preview.push_back(float(i + 1) * 0.01f);
    struct Case {
        uint32_t channels;
        std::vector<uint32_t> blocks;
    };
    // Splits of 3+5+1+64, 11+1, twelve single frames and 4+4+4 each cross the preview's end at a
    // different point, in stereo and in mono. With single frames, the voice still holds the buffer
    // after the eleventh block (frame count 11) and releases it in the twelfth.
    const Case cases[] = {
        {2, {3, 5, 1, 64}}, {2, {11, 1}},       {2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {2, {4, 4, 4}},     {1, {3, 5, 1, 64}}, {1, {16}},
    };
    for (const Case& c : cases) {
        TamberloPlugin fresh;
        ASSERT_TRUE(fresh.activate(PortConfiguration{0, c.channels}, BufferConfig{kRate, 1, 4096}));
        fresh.shared()->preview_queues->play(std::make_unique<PreviewBuffer>(preview));
        uint32_t frame = 0;  // of the preview, counted across blocks
        for (const uint32_t frames : c.blocks) {
            TestBlock block(c.channels, frames, -0.3f);
            AudioBlock b = block.block();
            fresh.process(b, playing);
            const auto& output = block.data;
            for (uint32_t i = 0; i < frames; ++i, ++frame) {
                // Frames 0 to 10 sound; from frame 11 on, the output equals the input.
                const bool sounding = frame < 11;
                const float l = sounding ? preview[2 * frame] : 0.0f;
                const float r = sounding ? preview[2 * frame + 1] : 0.0f;
                if (c.channels == 2) {
                    EXPECT_EQ(output[0][i], sounding ? block.original[0][i] + l : block.original[0][i])
                        << "frame " << frame;
                    EXPECT_EQ(output[1][i], sounding ? block.original[1][i] + r : block.original[1][i])
                        << "frame " << frame;
                } else {
                    EXPECT_EQ(output[0][i],
                              sounding ? block.original[0][i] + (l + r) * 0.5f : block.original[0][i])
                        << "frame " << frame;
                }
            }
            // The buffer is finished in the block whose frames go beyond its end, not before.
            EXPECT_EQ(fresh.voice().current != nullptr, frame <= 11) << c.channels << " channels, " << frame;
        }
        // Each case's buffer comes back through the return queue exactly once.
        EXPECT_EQ(fresh.shared()->preview_queues->drain_returned(), 1u);
    }
}

// While bypassed, every block passes unchanged, nothing is recorded and the transport history does
// not grow. A preview queued meanwhile stays at position 0 until bypass ends.
TEST_F(Shell, BypassLeavesAGapInNeitherRingNorHistoryAndPausesThePreview) {
    // Steady playing transport at 120 BPM, 512-frame blocks.
    const uint32_t frames = 512;
    double beat = 0.0;
    auto next_transport = [&] {
        Transport t = make(120.0, beat, std::nullopt, std::nullopt);
        // 120 BPM is two beats a second, so each 512-frame block advances 2 × 512 / 48000 ≈ 0.0213
        // beats.
        beat += 120.0 / 60.0 * frames / kRate;
        return t;
    };
    TestBlock before(2, frames, 0.1f);
    run(before, next_transport());
    const size_t entries_before = shell.capture_ring()->transport_history().size();
    ASSERT_EQ(entries_before, 1u);

    std::vector<float> preview;
    for (int i = 0; i < 4000; ++i) preview.push_back(float(i + 1) * 1e-4f);
    queue_preview(preview);
    set_bypass(true);
    // With integer division, 48000 × 10 / 512 gives 937 blocks.
    for (int i = 0; i < 10 * 48000 / int(frames); ++i) {  // about ten seconds
        TestBlock gap(2, frames, 0.9f);
        run(gap, next_transport());
        ASSERT_EQ(gap.data, gap.original) << "block " << i;
    }
    // Only the first block's 512 frames were written; the bypassed blocks left no gap.
    EXPECT_EQ(shell.capture_ring()->written(), frames);
    EXPECT_EQ(shell.capture_ring()->transport_history().size(), entries_before);
    EXPECT_NE(shell.voice().current, nullptr);  // the command applied, the preview waits
    EXPECT_EQ(shell.voice().position, 0u);

    set_bypass(false);
    TestBlock after(2, frames, 0.3f);
    run(after, next_transport());
    EXPECT_EQ(shell.capture_ring()->written(), 2u * frames);
    const auto history = shell.capture_ring()->transport_history();
    ASSERT_EQ(history.size(), entries_before + 1);  // the song position moved on: an entry at once
    // The new entry is stamped at ring frame 512, the first frame recorded after bypass, not at
    // the song time that passed.
    EXPECT_EQ(history.back().frame, frames);
    // The frames before and after the gap lie next to each other.
    const std::vector<float> ring = recorded(frames - 1, frames + 1);
    EXPECT_EQ(ring[0], before.original[0][frames - 1]);
    EXPECT_EQ(ring[2], after.original[0][0]);
    // The preview resumes from its start.
    EXPECT_EQ(after.data[0][0], after.original[0][0] + preview[0]);
    EXPECT_EQ(after.data[1][0], after.original[1][0] + preview[1]);
}

// A block with no frames still stores a transport entry and takes the queued preview command, but
// writes nothing to the ring.
TEST_F(Shell, AZeroFrameBlockRecordsTheTransportAppliesCommandsAndPublishes) {
    TestBlock block(2, 0, 0.0f);
    queue_preview({0.5f, 0.5f});
    AudioBlock b = block.block();
    shell.process(b, playing);
    EXPECT_EQ(shell.capture_ring()->transport_history().size(), 1u);
    EXPECT_NE(shell.voice().current, nullptr);
    EXPECT_EQ(shell.capture_ring()->written(), 0u);

    // With no tempo or position there is no reading, and this block writes nothing either.
    AudioBlock empty;  // no channels at all, no frames
    shell.process(empty, make(std::nullopt, std::nullopt, std::nullopt, std::nullopt));
    EXPECT_EQ(shell.capture_ring()->written(), 0u);
}

// reset ends the preview without stopping the recording, and a later preview starts from its first
// sample.
TEST_F(Shell, ResetStopsThePlayingPreviewAndHandsItsBufferBack) {
    std::vector<float> preview(200, 0.125f);
    queue_preview(preview);
    TestBlock first(2, 10, 0.0f);
    run(first, playing);
    ASSERT_NE(shell.voice().current, nullptr);
    shell.reset();
    EXPECT_EQ(shell.voice().current, nullptr);
    EXPECT_EQ(shell.voice().position, 0u);
    // Not freed by reset: it went back through the return queue, as a finished preview goes.
    EXPECT_EQ(shell.shared()->preview_queues->drain_returned(), 1u);
    EXPECT_EQ(shell.capture_ring()->written(), 10u);  // the recording goes on
    TestBlock second(2, 10, 0.0f);
    run(second, playing);
    // No preview is queued now, so the second block passes unchanged.
    EXPECT_EQ(second.data, second.original);
    queue_preview({0.5f, 0.25f});
    TestBlock third(2, 1, 0.0f);
    run(third, playing);
    EXPECT_EQ(third.data[0][0], third.original[0][0] + 0.5f);
}

// prepare builds the new ring ahead of commit. commit swaps it in and moves what it replaced into
// the prepared record: the old ring from both holders and the playing preview buffer. They are let
// go only when the record is.
TEST_F(Shell, ReactivationHandsThePlayingPreviewBackForFreeingOutsideTheLock) {
    const PreviewBuffer* playing_buffer = play_a_preview();
    ASSERT_NE(playing_buffer, nullptr);
    const std::shared_ptr<Ring> old_ring = shell.capture_ring();

    auto prepared = shell.prepare(kRate);
    ASSERT_TRUE(prepared.ok());
    const Ring* new_ring = prepared.value().ring.get();
    shell.commit(prepared.value());
    EXPECT_EQ(shell.capture_ring().get(), new_ring);
    EXPECT_EQ(shell.shared()->ring().get(), new_ring);
    EXPECT_EQ(prepared.value().ring, old_ring);  // replaced handles wait in the prepared record
    EXPECT_EQ(prepared.value().replaced_slot_ring, old_ring);
    EXPECT_EQ(prepared.value().released.get(), playing_buffer);
    EXPECT_EQ(shell.voice().current, nullptr);
    EXPECT_EQ(shell.writer().position, 0u);
}

TEST_F(Shell, AStateReloadKeepsTheRingAndTheWriterAndStopsThePreviewAtTheNextBlock) {
    const PreviewBuffer* playing_buffer = play_a_preview();
    ASSERT_NE(playing_buffer, nullptr);
    const std::shared_ptr<Ring> ring = shell.capture_ring();
    // The writer position after play_a_preview's 4-frame block; the block below must continue from
    // it.
    const std::uint64_t position = shell.writer().position;
    shell.params()->settings.modify([](Settings& s) { s.bars = 3; });

    shell.reload();
    EXPECT_EQ(shell.params()->settings.copy().bars, 4u) << "sanitized at once";
    // reload only queues the stop. The audio thread applies it at the start of its next block,
    // before any frames, and returns the buffer.
    EXPECT_EQ(shell.voice().current, playing_buffer) << "the audio thread stops it, at its next block";
    TestBlock block(2, 4, 0.0f);
    run(block, playing);
    EXPECT_EQ(block.data, block.original) << "the stop applies before the block's frames";
    EXPECT_EQ(shell.voice().current, nullptr);
    EXPECT_EQ(shell.capture_ring(), ring);
    EXPECT_EQ(shell.shared()->ring(), ring);
    EXPECT_EQ(shell.writer().position, position + 4);
    EXPECT_EQ(ring->written(), position + 4);
    EXPECT_EQ(shell.shared()->preview_queues->drain_returned(), 1u) << "handed back, freed by the editor";
}

}  // namespace
}  // namespace tamberlo
