// The plug-in lock seen from the audio thread: while another thread holds it (an activation's commit,
// or a reset that a host runs off its audio thread), a block passes exactly as it came, unrecorded and
// without preview, and nothing waits.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace tamberlo {
namespace {

struct LockProbe : TamberloClapPlugin {
    using lowmoss::clap::Plugin::plugin_lock;
    using TamberloClapPlugin::TamberloClapPlugin;
};

TEST(PluginLock, ABlockPassesUntouchedWhileTheLockIsHeld) {
    lowmoss::clap::host::FakeHost host;
    auto* probe = new LockProbe(host.clap());
    const clap_plugin* plugin = probe->clap();
    ASSERT_TRUE(plugin->init(plugin));
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 64));
    ASSERT_TRUE(plugin->start_processing(plugin));
    const std::shared_ptr<Ring> ring = probe->shell().capture_ring();

    lowmoss::clap::host::AudioBuffers buffers(2, 64, false);
    for (uint32_t i = 0; i < 64; ++i) {
        buffers.input(0)[i] = 0.01f * float(i);
        buffers.input(1)[i] = -0.01f * float(i);
    }
    probe->shell().shared()->preview_queues->play(
        std::make_unique<PreviewBuffer>(std::vector<float>(256, 0.5f)));
    const clap_process process = buffers.process(64, nullptr, nullptr, nullptr);
    {
        std::unique_lock held(probe->plugin_lock());
        EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        EXPECT_EQ(buffers.output(0), buffers.input(0));
        EXPECT_EQ(buffers.output(1), buffers.input(1));
        EXPECT_EQ(ring->written(), 0u);
        plugin->reset(plugin);  // skipped too: it would run under the same lock
    }
    EXPECT_EQ(probe->shell().voice().current, nullptr);  // the command was not applied yet
    EXPECT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
    EXPECT_EQ(ring->written(), 64u);
    EXPECT_EQ(buffers.output(0)[0], buffers.input(0)[0] + 0.5f);  // now mixed

    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace tamberlo
