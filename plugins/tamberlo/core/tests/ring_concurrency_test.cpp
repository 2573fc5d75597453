// The audio thread writes while the editor copies: every copy that succeeds must hold exactly the
// frames it asked for, even when it starts where the block being written overwrites the oldest cells.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "tamberlo/core/ring.hpp"

namespace tamberlo {
namespace {

// Frame f holds its own index: low 24 bits left, the rest right (both exact as floats).
float left_of(std::uint64_t f) {
    return static_cast<float>(f & 0xFFFFFFu);
}
float right_of(std::uint64_t f) {
    return static_cast<float>(f >> 24);
}

TransportState reading_for(std::uint64_t position, std::uint64_t block) {
    // Alternating play state: every block appends an entry that names its own frame.
    return TransportState{100.0 + static_cast<double>(position % 1000), static_cast<double>(position), 4, 4,
                          block % 2 == 1};
}

class Writer {
  public:
    static constexpr std::uint64_t kMaxBlock = 700;

    explicit Writer(Ring& ring) : ring_(ring), thread_([this] { run(); }) {}
    ~Writer() {
        stop_.store(true);
        thread_.join();
    }

  private:
    void run() {
        RingWriter writer;
        std::minstd_rand random(7);
        std::vector<float> left(kMaxBlock), right(kMaxBlock);
        for (std::uint64_t block = 0; !stop_.load(std::memory_order_relaxed); ++block) {
            // As the shell writes: one call per block, of a random size.
            const std::uint64_t frames = 1 + random() % kMaxBlock;
            for (std::uint64_t i = 0; i < frames; ++i) {
                left[i] = left_of(writer.position + i);
                right[i] = right_of(writer.position + i);
            }
            writer.record_transport(ring_, reading_for(writer.position, block));
            writer.write_frames(ring_, left.data(), right.data(), frames);
            writer.publish(ring_);
        }
    }

    Ring& ring_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST(RingConcurrency, CopiesNearTheTailNeverReturnOverwrittenFrames) {
    auto created = Ring::create(4096.0f, 1.0f);
    ASSERT_TRUE(created.ok());
    Ring& ring = *created.value();
    const std::uint64_t capacity = ring.capacity();

    std::uint64_t copied = 0, overwritten = 0, wrong_frames = 0;
    std::minstd_rand random(11);
    {
        Writer writer(ring);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((copied < 2000 || overwritten < 200) && std::chrono::steady_clock::now() < deadline) {
            const std::uint64_t w = ring.written();
            if (w < 2 * capacity) continue;
            // Starts from just before the oldest intact frame to two large blocks after it.
            const std::uint64_t start = w - capacity - 32 + random() % 1500;
            const std::uint64_t end = std::min(w, start + 1 + random() % 512);
            auto copy = ring.copy_range(start, end);
            if (!copy.ok()) {
                if (copy.message() == "Capture was overwritten while copying. Try again.") ++overwritten;
                continue;
            }
            ++copied;
            for (std::uint64_t f = start; f < end; ++f) {
                const std::size_t i = static_cast<std::size_t>(f - start) * 2;
                if ((*copy)[i] != left_of(f) || (*copy)[i + 1] != right_of(f)) ++wrong_frames;
            }
        }
    }
    EXPECT_EQ(wrong_frames, 0u);
    // Both outcomes must have been reached, or the test did not probe the overwrite edge.
    EXPECT_GE(copied, 2000u);
    EXPECT_GE(overwritten, 200u);
}

TEST(RingConcurrency, HistoryCopiesHandOutOnlyWholeEntries) {
    auto created = Ring::create(4096.0f, 1.0f);
    ASSERT_TRUE(created.ok());
    Ring& ring = *created.value();

    std::uint64_t copies = 0, torn = 0, out_of_order = 0;
    {
        Writer writer(ring);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (copies < 30000 && std::chrono::steady_clock::now() < deadline) {
            const std::uint64_t count = ring.history_count();
            if (count < 2 * Ring::history_slots) continue;
            // Every other copy asks for the newest entry alone, as the editor's frame does.
            const std::size_t newest = copies % 2 == 0 ? Ring::history_visible : 1;
            const auto history = ring.transport_history(newest);
            if (history.size() > newest) ++out_of_order;
            ++copies;
            for (std::size_t i = 0; i < history.size(); ++i) {
                const TransportEntry& entry = history[i];
                // The writer's block number is not known here, so only the play state is not checked.
                TransportState expected = reading_for(entry.frame, 0);
                expected.playing = entry.state.playing;
                if (entry.state != expected) ++torn;
                if (i > 0 && history[i - 1].frame >= entry.frame) ++out_of_order;
                if (i > 0 && history[i - 1].state.playing == entry.state.playing) ++out_of_order;
            }
        }
    }
    EXPECT_GT(copies, 0u);
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(out_of_order, 0u);
}

}  // namespace
}  // namespace tamberlo
