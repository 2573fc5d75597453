// The saved state through the built Tamberlo.clap, driven only through the CLAP ABI as a host does.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "lowmoss/clap/params.hpp"
#include "state_texts.hpp"
#include "support/module_fixture.hpp"

namespace {

using lowmoss::clap::host::AudioBuffers;
using lowmoss::clap::host::InputStream;
using lowmoss::clap::host::OutputStream;
using lowmoss::clap::host::PluginHandle;

// Every value away from its default, in the form the plug-in writes (so a save gives it back).
constexpr std::string_view kChangedText =
    R"({"version":"0.4.0","params":{"bypass":{"bool":true}},"fields":{"editor":"{\"size\":[1200,800]}",)"
    R"("tamberlo-settings":"{\"bars\":16,\"mode\":\"Transient\",\"division\":\"Quarter\",)"
    R"(\"sensitivity\":12.5,\"declick\":0.000001,\"normalize\":false,\"trim\":false,\"wavetable\":true,)"
    R"(\"keep_takes\":false,\"folder\":\"C:\\\\Users\\\\m)"
    "\xc3\xa9"
    R"(l \\\"A\\\"\\tB\",)"
    R"(\"key\":{\"root\":3,\"minor\":true}}"}})";

using tamberlo::testing::container;

// Wraps a plug-in from the module fixture and reaches its state and parameter extensions through
// the CLAP ABI only, the way a host would.
class StateHarness : public tamberlo::testing::ModuleTest {
  protected:
    static const clap_plugin_state* state(const PluginHandle& plugin) {
        return plugin.extension<clap_plugin_state>(CLAP_EXT_STATE);
    }
    // `chunk` caps how many bytes the stream takes per write call, so the plug-in must cope with
    // partial writes. A failed save is recorded as a test failure, but the bytes written so far
    // are still returned.
    static std::vector<std::uint8_t> save(const PluginHandle& plugin, std::uint64_t chunk = 0) {
        OutputStream out(chunk);
        EXPECT_TRUE(state(plugin)->save(plugin.get(), out.clap()));
        return out.bytes();
    }
    // Returns the plug-in's answer without asserting, so tests can check that a load is refused.
    static bool load(const PluginHandle& plugin, std::vector<std::uint8_t> bytes, std::uint64_t chunk = 0) {
        InputStream in(std::move(bytes), chunk);
        return state(plugin)->load(plugin.get(), in.clap());
    }
    static double bypass_value(const PluginHandle& plugin) {
        const auto* params = plugin.extension<clap_plugin_params>(CLAP_EXT_PARAMS);
        // Starts at -1.0, so a `get_value` that leaves the value untouched cannot pass for either
        // 0.0 or 1.0.
        double value = -1.0;
        EXPECT_TRUE(params->get_value(plugin.get(), lowmoss::clap::stable_param_id("bypass"), &value));
        return value;
    }
};

TEST_F(StateHarness, FreshInstanceSaves325Bytes) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(state(*plugin), nullptr);
    const auto bytes = save(*plugin, 1);  // one byte per write call
    // 325 is the 8-byte length header plus 317 bytes of text. The header 0x3d, 0x01 read
    // little-endian is 1*256 + 61 = 317.
    ASSERT_EQ(bytes.size(), 325u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
              (std::vector<std::uint8_t>{0x3d, 0x01, 0, 0, 0, 0, 0, 0}));  // 317
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.end()), tamberlo::testing::kFreshStateText);
}

TEST_F(StateHarness, LoadThenSaveGivesTheSameBytesInAnotherInstance) {
    auto first = make_plugin();
    auto second = make_plugin();
    ASSERT_TRUE(first && second);
    // Loads in 3-byte reads and then saves with the default chunk. Getting `kChangedText` back
    // unchanged shows the text is already in the plug-in's own canonical form.
    ASSERT_TRUE(load(*first, container(kChangedText), 3));
    EXPECT_EQ(bypass_value(*first), 1.0);
    const auto saved = save(*first);
    EXPECT_EQ(saved, container(kChangedText));

    ASSERT_TRUE(load(*second, saved));
    // The second instance saves in 2-byte writes, yet must produce the same bytes.
    EXPECT_EQ(save(*second, 2), saved);
}

TEST_F(StateHarness, FailedLoadsKeepTheState) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(load(*plugin, container(kChangedText)));
    const auto before = save(*plugin);

    auto cut = container(kChangedText);
    // Dropping the last byte leaves the text one byte shorter than the header says, so the load
    // must fail.
    cut.resize(cut.size() - 1);
    EXPECT_FALSE(load(*plugin, cut));
    // Reads 10 bytes per call and fails partway through the text.
    InputStream failing(container(kChangedText), 10);
    failing.fail_at(200);
    EXPECT_FALSE(state(*plugin)->load(plugin->get(), failing.clap()));
    EXPECT_FALSE(state(*plugin)->load(plugin->get(), nullptr));
    // None of the three refused loads changed the state.
    EXPECT_EQ(save(*plugin), before);
    EXPECT_EQ(bypass_value(*plugin), 1.0);

    OutputStream refusing;
    refusing.fail_after(100);
    // The container is longer than 100 bytes, so the save must fail.
    EXPECT_FALSE(state(*plugin)->save(plugin->get(), refusing.clap()));
}

TEST_F(StateHarness, LoadWhileProcessingIsSanitizedAtOnce) {
    auto plugin = make_plugin();
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->activate(44100.0, 16, 256));
    ASSERT_TRUE(plugin->start_processing());
    AudioBuffers buffers(2, 256, true);
    const clap_process block = buffers.process(256, nullptr, nullptr, nullptr);
    ASSERT_EQ(plugin->process(block), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);

    // bars 3 is out of range: the load sanitizes it to 4 at once.
    std::string text(kChangedText);
    // Both `\"bars\":16` and `\"bars\":3,` are 12 characters, so the replacement brings its own
    // comma.
    text.replace(text.find(R"(\"bars\":16)"), 12, R"(\"bars\":3,)");
    // Removes the original comma before `\"mode\"`, so the JSON stays valid after the replacement.
    text.erase(text.find(R"(,\"mode\")"), 1);
    ASSERT_TRUE(load(*plugin, container(text)));
    const auto saved = save(*plugin);
    const std::string saved_text(saved.begin() + 8, saved.end());
    // The plug-in is active, so the saved settings already hold the sanitized 4 rather than the
    // loaded 3.
    EXPECT_NE(saved_text.find(R"({\"bars\":4,)"), std::string::npos) << saved_text;
    // The same block still processes normally after the load.
    EXPECT_EQ(plugin->process(block), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
}

}  // namespace
