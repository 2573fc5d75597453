// The re-activation after a state load on the main thread while the audio thread keeps processing:
// blocks pass unchanged throughout, the editor's slot keeps its ring, previews change hands between the
// threads, and nothing races.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/params.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"

namespace tamberlo {
namespace {

TEST(ReactivationConcurrency, BlocksPassWhileTheMainThreadReactivates) {
    lowmoss::clap::host::FakeHost host;
    lowmoss::clap::Plugin* object = plugin_definition.create(host.clap());
    ASSERT_NE(object, nullptr);
    auto* tamberlo = dynamic_cast<TamberloClapPlugin*>(object);
    ASSERT_NE(tamberlo, nullptr);
    const clap_plugin* plugin = object->clap();
    ASSERT_TRUE(plugin->init(plugin));
    EXPECT_TRUE(object->reactivate());  // never activated: nothing to do
    EXPECT_EQ(tamberlo->shell().shared()->ring(), nullptr);
    ASSERT_TRUE(plugin->activate(plugin, 8000.0, 1, 256));  // a small ring keeps the test quick

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::atomic<long> mismatches{0};
    std::thread audio([&] {
        host.set_audio_thread(std::this_thread::get_id());
        if (!plugin->start_processing(plugin)) return;
        lowmoss::clap::host::AudioBuffers buffers(2, 256, false);
        lowmoss::clap::host::InputEvents events;
        const clap_event_transport transport = lowmoss::clap::host::make_transport(
            CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING, 120.0,
            0.0, 0.0);
        const clap_id bypass = lowmoss::clap::stable_param_id("bypass");
        for (long n = 0; !stop.load() || n < 200; ++n) {
            for (uint32_t c = 0; c < 2; ++c)
                for (uint32_t i = 0; i < 256; ++i)
                    buffers.input(c)[i] = float(n % 1000) + float(i) * 1e-3f + float(c);
            events.clear();
            if (n % 17 == 0) events.add_param_value(0, bypass, n % 34 == 0 ? 1.0 : 0.0);
            const clap_process process = buffers.process(256, &transport, events.clap(), nullptr);
            if (plugin->process(plugin, &process) != CLAP_PROCESS_CONTINUE_IF_NOT_QUIET)
                mismatches.fetch_add(1);
            for (uint32_t c = 0; c < 2; ++c)
                if (std::memcmp(buffers.output(c).data(), buffers.input(c).data(), 256 * sizeof(float)) != 0)
                    mismatches.fetch_add(1);
            if (n % 64 == 0) plugin->reset(plugin);
            blocks.fetch_add(1);
        }
        plugin->stop_processing(plugin);
    });

    // The main thread re-activates and, like the editor, reads the slot in between.
    // Previews of silence keep the output bit-identical while the voice changes hands.
    PreviewQueues& queues = *tamberlo->shell().shared()->preview_queues;
    const std::shared_ptr<Ring> first_ring = tamberlo->shell().shared()->ring();
    ASSERT_NE(first_ring, nullptr);
    for (int i = 0; i < 40; ++i) {
        queues.play(std::make_unique<PreviewBuffer>(std::vector<float>(size_t(300 + 97 * i), 0.0f)));
        if (i % 3 == 0) std::this_thread::yield();
        ASSERT_TRUE(object->reactivate());
        queues.drain_returned();
        const std::shared_ptr<Ring> ring = tamberlo->shell().shared()->ring();
        ASSERT_EQ(ring, first_ring) << "a state load keeps the ring";
        (void)ring->copy_range(0, 0);
        (void)ring->transport_history();
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(blocks.load(), 200);
    EXPECT_EQ(mismatches.load(), 0);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace tamberlo
