// State loads on the main thread while the audio thread renders offline, blocks back to back as a
// bounce does: no block goes unrecorded, the ring holds every frame in order, and no load waits for
// the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "state_texts.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"

namespace tamberlo {
namespace {

constexpr double kRate = 48000.0;
constexpr std::uint32_t kMaxBlock = 4096;
constexpr int kLoads = 3000;

// Frame f: left = f mod 2^24 (exact in a float), right its negation.
float left_of(std::uint64_t f) {
    return static_cast<float>(f % (std::uint64_t(1) << 24));
}

TEST(StateLoadConcurrency, LoadsWhileBlocksRunBackToBackLoseNoFrameAndWaitForNoBlock) {
    lowmoss::clap::host::FakeHost host;
    lowmoss::clap::Plugin* object = plugin_definition.create(host.clap());
    ASSERT_NE(object, nullptr);
    auto* tamberlo = dynamic_cast<TamberloClapPlugin*>(object);
    ASSERT_NE(tamberlo, nullptr);
    const clap_plugin* plugin = object->clap();
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, kRate, 1, kMaxBlock));
    const auto* state = static_cast<const clap_plugin_state*>(plugin->get_extension(plugin, CLAP_EXT_STATE));
    ASSERT_NE(state, nullptr);
    const std::shared_ptr<Ring> ring = tamberlo->shell().capture_ring();
    ASSERT_NE(ring, nullptr);

    // A good state (bypass off, so every block is recorded), one the container reader refuses, and
    // one cut short.
    const std::string good(testing::kFreshStateText);
    const std::vector<std::vector<std::uint8_t>> states = {
        testing::container(good),
        testing::container("{\"params\":"),
        testing::container(good.size(), good.substr(0, good.size() / 2)),
    };

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> fed{0};
    std::atomic<long> unrecorded{0};
    std::thread audio([&] {
        host.set_audio_thread(std::this_thread::get_id());
        if (!plugin->start_processing(plugin)) return;
        lowmoss::clap::host::AudioBuffers buffers(2, kMaxBlock, true);
        std::mt19937 random(7);
        std::uint64_t frames_fed = 0;
        for (long n = 0; !stop.load(std::memory_order_relaxed) || n < 100; ++n) {
            const std::uint32_t frames = 1 + random() % kMaxBlock;
            for (std::uint32_t i = 0; i < frames; ++i) {
                buffers.input(0)[i] = left_of(frames_fed + i);
                buffers.input(1)[i] = -left_of(frames_fed + i);
            }
            const clap_process process = buffers.process(frames, nullptr, nullptr, nullptr);
            plugin->process(plugin, &process);
            frames_fed += frames;
            // Published at the end of the block: a block that passed unrecorded shows at once.
            if (ring->written() != frames_fed) unrecorded.fetch_add(1, std::memory_order_relaxed);
        }
        fed.store(frames_fed);
        plugin->stop_processing(plugin);
    });

    // The longest a load may take: the real time of the longest block.
    const auto block_time = std::chrono::duration<double>(kMaxBlock / kRate);
    std::chrono::duration<double> longest{0};
    int refused = 0;
    for (int i = 0; i < kLoads; ++i) {
        lowmoss::clap::host::InputStream stream(states[std::size_t(i) % states.size()]);
        const auto start = std::chrono::steady_clock::now();
        if (!state->load(plugin, stream.clap())) ++refused;
        longest = std::max<std::chrono::duration<double>>(longest, std::chrono::steady_clock::now() - start);
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(refused, 2 * kLoads / 3);
    EXPECT_EQ(unrecorded.load(), 0) << "blocks passed unrecorded";
    EXPECT_LT(longest.count(), block_time.count()) << "a load waited";
    ASSERT_EQ(ring->written(), fed.load());
    EXPECT_EQ(tamberlo->shell().capture_ring(), ring) << "a state load keeps the ring";

    // The newest frames, as many as the ring holds, are the ones fed, in order.
    const std::uint64_t end = ring->written();
    const std::uint64_t start = end - std::min(end, ring->capacity());
    auto copy = ring->copy_range(start, end);
    ASSERT_TRUE(copy.ok()) << copy.message();
    for (std::uint64_t f = start; f < end; ++f) {
        const std::size_t k = static_cast<std::size_t>(f - start);
        if ((*copy)[2 * k] != left_of(f) || (*copy)[2 * k + 1] != -left_of(f)) {
            ADD_FAILURE() << "frame " << f << " is not where it was fed";
            break;
        }
    }
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace tamberlo
