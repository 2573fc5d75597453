// What a plug-in of the framework finds in its block: the input in the output channels, whatever the
// host's buffer layout, and the input buffers left as they were.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/test_descriptor.hpp"
#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {
namespace {

// The one descriptor the plug-in's setup points at, so it must outlive every EntryPlugin.
const clap_plugin_descriptor kDescriptor = host::test_plugin_descriptor("works.lowmoss.test-copy", "Copy");

// Keeps what each block's channels held on entry, and leaves them alone.
class EntryPlugin final : public Plugin {
  public:
    // Declares a single default port configuration and no extra setup, which is enough for a host
    // to activate and process.
    explicit EntryPlugin(const clap_host* host)
        : Plugin(host, PluginSetup{&kDescriptor, {PortConfiguration{}}, {}}) {}
    // Holds one vector per channel from the latest process call, each holding that block's frames.
    std::vector<std::vector<float>> seen;

  protected:
    Result<std::unique_ptr<Activation>> prepare_activation(const PortConfiguration&,
                                                           const BufferConfig&) override {
        // Any plain Activation will do, since the plug-in keeps nothing per activation.
        return std::unique_ptr<Activation>(std::make_unique<Activation>());
    }
    void commit_activation(Activation&) noexcept override {}
    void reset() noexcept override {}
    // Copies the channels rather than keeping pointers, because the test's buffers are rebuilt for
    // every block.
    void process(AudioBlock& block, const Transport&) noexcept override {
        // Clearing first means seen reflects only the latest block, so its size of 2 checks this
        // block's channel count.
        seen.clear();
        for (uint32_t c = 0; c < block.channel_count; ++c)
            seen.emplace_back(block.channels[c], block.channels[c] + block.frames);
    }
};

TEST(BlockCopy, ThePlugInFindsTheInputInItsChannelsInEveryLayout) {
    struct Layout {
        const char* name;
        std::ptrdiff_t
            output_offset;  // bytes from the input to its output (the arena holds 64 KiB); 0: in place
    };
    // No output overlaps its input. The largest input is 4096 frames × 4 bytes = 16384 bytes, and
    // the smallest nonzero offset is 32772. The last two offsets put the output a few bytes past a
    // 4 KiB multiple from the input.
    const Layout layouts[] = {{"in place", 0},
                              {"half a page apart", 4096 * 8 + 2048},
                              {"16 bytes past modulo 4 KiB", 4096 * 8 + 16},
                              {"4 bytes past", 4096 * 8 + 4}};
    host::FakeHost fake;
    auto* object = new EntryPlugin(fake.clap());
    const clap_plugin* plugin = object->clap();
    ASSERT_TRUE(plugin->init(plugin));
    // The maximum of 5000 frames covers the largest block below, 4096.
    ASSERT_TRUE(plugin->activate(plugin, 48000.0, 1, 5000));
    ASSERT_TRUE(plugin->start_processing(plugin));

    for (const Layout& layout : layouts) {
        // Odd, tiny and page-sized counts, so any copy that works in chunks meets partial tails.
        for (const uint32_t frames : {1u, 3u, 64u, 1023u, 4096u}) {
            const std::string context = std::string(layout.name) + ", " + std::to_string(frames) + " frames";
            // Each channel's input on a page of its own, its output where the layout puts it.
            std::vector<std::vector<float>> arenas(2, std::vector<float>(4096 * 16));
            float* inputs[2];
            float* outputs[2];
            for (uint32_t c = 0; c < 2; ++c) {
                // Rounds the arena's address up to the next 4096 multiple. For example, 0x1010
                // becomes 0x2000. The 4095 extra bytes this can skip fit within the arena.
                auto* page = reinterpret_cast<std::byte*>(
                    (reinterpret_cast<std::uintptr_t>(arenas[c].data()) + 4095) & ~std::uintptr_t{4095});
                inputs[c] = reinterpret_cast<float*>(page);
                outputs[c] = reinterpret_cast<float*>(page + layout.output_offset);
                for (uint32_t i = 0; i < frames; ++i) {
                    inputs[c][i] = float(i) * 0.25f + float(c) * 1000.0f;
                    // The outputs start at -7, so the test only passes if the input reaches them.
                    // In place, this would overwrite the input just written.
                    if (layout.output_offset != 0) outputs[c][i] = -7.0f;
                }
            }
            // Fields are 32-bit data, no 64-bit data, 2 channels, latency 0 and constant mask 0.
            clap_audio_buffer in{inputs, nullptr, 2, 0, 0};
            clap_audio_buffer out{outputs, nullptr, 2, 0, 0};
            clap_process process{};
            process.frames_count = frames;
            // In CLAP, -1 marks the steady time as unavailable.
            process.steady_time = -1;
            process.audio_inputs = &in;
            process.audio_outputs = &out;
            process.audio_inputs_count = 1;
            process.audio_outputs_count = 1;
            ASSERT_EQ(plugin->process(plugin, &process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET) << context;
            ASSERT_EQ(object->seen.size(), 2u) << context;
            for (uint32_t c = 0; c < 2; ++c) {
                for (uint32_t i = 0; i < frames; ++i) {
                    const float want = float(i) * 0.25f + float(c) * 1000.0f;
                    ASSERT_EQ(object->seen[c][i], want) << context << ", channel " << c << ", frame " << i;
                    ASSERT_EQ(outputs[c][i], want) << context;
                    ASSERT_EQ(inputs[c][i], want) << context << ": the input stays as it was";
                }
            }
        }
    }
    // Tears down in the reverse of the start-up order.
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

}  // namespace
}  // namespace lowmoss::clap
