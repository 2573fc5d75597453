// Capture on the GUI thread while the audio thread keeps writing: every take that comes back holds
// exactly the frames of its bar range, and every refusal is one of the ring's sentences.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tamberlo/core/ring.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {
namespace {

constexpr std::uint64_t kBar = 96000;  // one 4/4 bar at 120 BPM, 48 kHz

// Frame f carries its own index modulo 64 bars (exact in a float), so a torn or shifted copy shows.
float left_of(std::uint64_t frame) {
    return static_cast<float>(frame % (64 * kBar));
}

TEST(CaptureConcurrency, TakesAreExactOrRefusedWhileTheWriterRuns) {
    constexpr float kRate = 48000.0f;
    auto ring = Ring::create(kRate, 3.0f).value();
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        RingWriter writer;
        std::minstd_rand random(13);
        constexpr std::uint64_t kMaxBlock = 1024;
        std::vector<float> left(kMaxBlock), right(kMaxBlock);
        // Twenty times real time: the ring is overwritten every few tenths of a second while the test
        // runs, yet a copy of one bar, even under a sanitizer, can finish before its frames are.
        // Unpaced, a fast machine laps the ring many times during every copy and no take comes back.
        constexpr double kFramesPerSecond = 20.0 * kRate;
        const auto start = std::chrono::steady_clock::now();
        const auto frames_due = [&] {
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            return elapsed.count() * kFramesPerSecond;
        };
        while (!stop.load(std::memory_order_relaxed)) {
            if (static_cast<double>(writer.position) > frames_due()) {
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                continue;
            }
            // As the shell writes: one call per block, of a random size.
            const std::uint64_t frames = 1 + random() % kMaxBlock;
            for (std::uint64_t i = 0; i < frames; ++i) {
                left[i] = left_of(writer.position + i);
                right[i] = -left[i];
            }
            const double beat = static_cast<double>(writer.position) / 24000.0;
            writer.record_transport(*ring, TransportState{120.0, beat, 4, 4, true});
            writer.write_frames(*ring, left.data(), right.data(), frames);
            writer.publish(*ring);
        }
    });

    const std::set<std::string> refusals = {
        kNotEnoughAudio, kTooLongForRing, "Capture range is not recorded yet.",
        "Capture is longer than the recording buffer.", "Capture was overwritten while copying. Try again."};
    while (ring->written() < 2 * kBar) std::this_thread::yield();
    int takes = 0;
    int refused = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (takes < 50 && std::chrono::steady_clock::now() < deadline) {
        auto result = capture(*ring, 1);
        if (!result.ok()) {
            EXPECT_TRUE(refusals.count(result.message())) << result.message();
            ++refused;
            continue;
        }
        const Take& take = result.value();
        ASSERT_EQ(take.frame_count(), kBar);
        const auto first = static_cast<std::uint64_t>(take.samples[0]);
        EXPECT_EQ(first % kBar, 0u) << "a take starts on a bar line";
        for (std::uint64_t k = 0; k < kBar; ++k) {
            ASSERT_EQ(take.samples[2 * k], left_of(first + k)) << "frame " << k;
            ASSERT_EQ(take.samples[2 * k + 1], -left_of(first + k)) << "frame " << k;
        }
        ++takes;
    }
    stop.store(true);
    audio.join();
    EXPECT_GT(takes, 0);
    RecordProperty("takes", takes);
    RecordProperty("refused", refused);
}

}  // namespace
}  // namespace tamberlo
