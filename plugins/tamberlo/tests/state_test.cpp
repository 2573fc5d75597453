// The saved state of a Tamberlo instance: the container byte for byte, round trips, broken streams,
// fields applied one by one, and loads before and after activation.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "lowmoss/json/writer.hpp"
#include "state_texts.hpp"
#include "tamberlo/core/take.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace tamberlo {
namespace {

using lowmoss::clap::WindowSize;
using lowmoss::clap::host::AudioBuffers;
using lowmoss::clap::host::FakeHost;
using lowmoss::clap::host::InputStream;
using lowmoss::clap::host::OutputStream;

using testing::kDefaultSettingsJson;
using testing::kFreshStateText;

using testing::container;

// The container text around a settings text, with the other parts as given.
std::string state_with(std::string_view settings_text, std::string_view editor = R"({"size":[1200,800]})",
                       bool bypass = true) {
    std::string text = R"({"version":"0.4.0","params":{"bypass":{"bool":)";
    text += bypass ? "true" : "false";
    text += R"(}},"fields":{"editor":)";
    text += lowmoss::json::quote(editor);
    text += R"(,"tamberlo-settings":)";
    text += lowmoss::json::quote(settings_text);
    text += "}}";
    return text;
}

class State : public ::testing::Test {
  protected:
    void SetUp() override { plugin_ = make(); }

    std::unique_ptr<TamberloClapPlugin> make() {
        auto plugin = std::make_unique<TamberloClapPlugin>(host_.clap());
        const clap_plugin* p = plugin->clap();
        EXPECT_TRUE(p->init(p));
        return plugin;
    }
    static const clap_plugin_state& state_of(const TamberloClapPlugin& plugin) {
        const clap_plugin* p = plugin.clap();
        return *static_cast<const clap_plugin_state*>(p->get_extension(p, CLAP_EXT_STATE));
    }
    static std::vector<std::uint8_t> save(const TamberloClapPlugin& plugin) {
        OutputStream out(7);  // the host takes at most 7 bytes per call
        EXPECT_TRUE(state_of(plugin).save(plugin.clap(), out.clap()));
        return out.bytes();
    }
    static bool load(const TamberloClapPlugin& plugin, std::vector<std::uint8_t> bytes) {
        InputStream in(std::move(bytes), 5);
        return state_of(plugin).load(plugin.clap(), in.clap());
    }
    TamberloParams& params() { return *plugin_->shell().params(); }

    // Non-default values everywhere, with a folder that needs escaping.
    void change_everything(TamberloClapPlugin& plugin) {
        TamberloParams& p = *plugin.shell().params();
        p.bypass.set(true);
        p.editor_size->set_current(WindowSize{1200, 800});
        p.settings.modify([](Settings& s) {
            s.bars = 8;
            s.mode = Mode::Transient;
            s.division = Division::EighthTriplet;
            s.sensitivity = 37.5f;
            s.declick = 0.1f;
            s.normalize = false;
            s.trim = false;
            s.wavetable = true;
            s.keep_takes = false;
            s.folder = "/home/b\xc3\xa4ss/\"live\"\\\ttakes";
            s.key = SongKey{.root = 9, .minor = true};
        });
    }

    FakeHost host_;
    std::unique_ptr<TamberloClapPlugin> plugin_;
};

TEST_F(State, FreshInstanceSavesTheDefaultContainer) {
    const auto bytes = save(*plugin_);
    ASSERT_EQ(bytes.size(), 325u);
    EXPECT_EQ(bytes, container(317, kFreshStateText));
    EXPECT_EQ(params().settings.copy().to_json(), kDefaultSettingsJson);
}

TEST_F(State, SaveLoadSaveGivesTheSameBytes) {
    change_everything(*plugin_);
    const auto saved = save(*plugin_);
    // The non-ASCII letter stays as its UTF-8 bytes; quote, backslash and tab are escaped twice over
    // (once in the settings text, once more in the container's string).
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("/home/b\xc3\xa4"
                        R"(ss/\\\"live\\\"\\\\\\ttakes)"),
              std::string::npos)
        << text;

    auto other = make();
    ASSERT_TRUE(load(*other, saved));
    const TamberloParams& restored = *other->shell().params();
    EXPECT_TRUE(restored.bypass.value());
    EXPECT_EQ(restored.editor_size->current(), (WindowSize{1200, 800}));
    EXPECT_EQ(restored.settings.copy(), params().settings.copy());
    EXPECT_EQ(restored.settings.copy().folder, "/home/b\xc3\xa4ss/\"live\"\\\ttakes");
    EXPECT_EQ(save(*other), saved);
    // The host re-reads the parameter values after a load (bypass may have changed under it).
    EXPECT_GE(host_.params_rescans.load(), 1);
    EXPECT_EQ(host_.last_rescan_flags.load() & CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_VALUES);
}

TEST_F(State, BrokenStreamsFailAndChangeNothing) {
    change_everything(*plugin_);
    const auto before = save(*plugin_);
    const std::string good(kFreshStateText);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* logged;  // the reason, after "Loading the state failed: "
    };
    const Case cases[] = {
        {"0 bytes", {}, "the state stream ended early"},
        {"5 bytes", {0x3d, 1, 0, 0, 0}, "the state stream ended early"},
        {"length 100, 60 bytes", container(100, std::string(60, '{')), "the state stream ended early"},
        {"length 2^64-1", container(UINT64_MAX, good), "the state is larger than any this plug-in writes"},
        {"invalid JSON", container(R"({"params":{"bypass":{"bool":false}},"fields":{)"),
         "expected a member name at line 1, column 47"},
        {"no params", container(R"({"version":"0.4.0","fields":{"editor":"{\"size\":[1,1]}"}})"),
         "the state has no \"params\""},
        {"no fields", container(R"({"version":"0.4.0","params":{"bypass":{"bool":false}}})"),
         "the state has no \"fields\""},
        {"trailing text", container(good + "x"), "expected the end of the text at line 1, column 318"},
    };
    for (const Case& c : cases) {
        const std::size_t logged_before = host_.log_entries().size();
        EXPECT_FALSE(load(*plugin_, c.bytes)) << c.what;
        EXPECT_EQ(save(*plugin_), before) << c.what;
        const auto log = host_.log_entries();
        ASSERT_EQ(log.size(), logged_before + 1) << c.what;
        EXPECT_EQ(log.back().severity, CLAP_LOG_ERROR) << c.what;
        EXPECT_EQ(log.back().message, std::string("Loading the state failed: ") + c.logged) << c.what;
    }

    // A stream that fails half-way through the text.
    InputStream failing(container(good), 16);
    failing.fail_at(100);
    EXPECT_FALSE(state_of(*plugin_).load(plugin_->clap(), failing.clap()));
    EXPECT_EQ(save(*plugin_), before);
    EXPECT_EQ(host_.log_entries().back().message,
              "Loading the state failed: the state stream failed to read");

    // A save into a stream that gives up says why too.
    OutputStream refusing;
    refusing.fail_after(100);
    EXPECT_FALSE(state_of(*plugin_).save(plugin_->clap(), refusing.clap()));
    EXPECT_EQ(host_.log_entries().back().message,
              "Saving the state failed: the state stream failed to write");
}

TEST_F(State, EachFieldAppliesOnItsOwn) {
    struct Case {
        const char* what;
        std::string text;
        bool bypass;
        WindowSize size;
        bool settings_restored;  // else the defaults stay
    };
    const std::string eight_bars = R"({"bars":8})";
    const Case cases[] = {
        {"trailing text after the settings", state_with(R"({"bars":8} {})"), true, {1200, 800}, false},
        {"a non-finite float written as null",
         state_with(R"({"bars":8,"sensitivity":null})"),
         true,
         {1200, 800},
         false},
        {"no editor field",
         R"({"params":{"bypass":{"bool":true}},"fields":{"tamberlo-settings":"{\"bars\":8}"}})",
         true,
         {1040, 680},
         true},
        {"a broken editor field", state_with(eight_bars, R"({"size":[1200]})"), true, {1040, 680}, true},
        {"the positional editor form",
         state_with(eight_bars, "[[1200,800]]", false),
         false,
         {1200, 800},
         true},
        {"unknown members, fields and parameters",
         R"({"extra":{"a":[1,2]},"params":{"mix":{"float":0.5},"bypass":{"bool":true},"x":{"bool":false}},)"
         R"("fields":{"zzz":"whatever","editor":"{\"size\":[1200,800],\"dpi\":2}","tamberlo-settings":)"
         R"("{\"bars\":8,\"colour\":\"red\"}"},"version":"9.0.0"})",
         true,
         {1200, 800},
         true},
        {"bypass of another kind",
         R"({"params":{"bypass":{"int":1}},"fields":{"tamberlo-settings":"{\"bars\":8}"}})",
         false,
         {1040, 680},
         true},
    };
    for (const Case& c : cases) {
        auto plugin = make();
        ASSERT_TRUE(load(*plugin, container(c.text))) << c.what;
        const TamberloParams& p = *plugin->shell().params();
        EXPECT_EQ(p.bypass.value(), c.bypass) << c.what;
        EXPECT_EQ(p.editor_size->current(), c.size) << c.what;
        EXPECT_EQ(p.settings.copy().bars, c.settings_restored ? 8u : 4u) << c.what;
    }
}

TEST_F(State, LoadBeforeActivationSetsValuesOnly) {
    const clap_plugin* p = plugin_->clap();
    ASSERT_TRUE(load(
        *plugin_, container(state_with(R"({"bars":3,"sensitivity":500,"key":{"root":200,"minor":false}})"))));
    // Not sanitized yet, and still no ring.
    EXPECT_EQ(params().settings.copy().bars, 3u);
    EXPECT_EQ(plugin_->shell().capture_ring(), nullptr);

    ASSERT_TRUE(p->activate(p, 48000.0, 32, 512));
    const Settings active = params().settings.copy();
    EXPECT_EQ(active.bars, 4u);
    EXPECT_EQ(active.sensitivity, 100.0f);
    EXPECT_EQ(active.key->root, 200 % 12);
    p->deactivate(p);
}

// Hosts load states while the song plays (undo, presets, A/B compare): what was played before the load
// stays recorded, and the next capture cuts it. The state takes effect at once.
TEST_F(State, LoadWhilePlayingKeepsTheRecordingForTheNextCapture) {
    const clap_plugin* p = plugin_->clap();
    constexpr double kRate = 8000.0;  // at 120 BPM in 4/4 a bar is 16000 frames
    constexpr std::uint32_t kBlock = 500;
    ASSERT_TRUE(p->activate(p, kRate, 1, kBlock));
    ASSERT_TRUE(p->start_processing(p));
    AudioBuffers buffers(2, kBlock, true);
    std::vector<float> played;  // the left input of every frame so far
    const auto play = [&](int blocks) {
        for (int b = 0; b < blocks; ++b) {
            const std::uint64_t first = played.size();
            for (std::uint32_t i = 0; i < kBlock; ++i) {
                const float v = float((first + i) % 997) / 997.0f - 0.5f;
                buffers.input(0)[i] = v;
                buffers.input(1)[i] = -v;
                played.push_back(v);
            }
            const double seconds = double(first) / kRate;
            const clap_event_transport transport = lowmoss::clap::host::make_transport(
                CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING,
                120.0, seconds * 2.0, seconds);
            const clap_process block = buffers.process(kBlock, &transport, nullptr, nullptr);
            ASSERT_EQ(p->process(p, &block), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        }
    };
    play(104);  // 52000 frames: three whole bars and a quarter of the fourth
    PreviewQueues& queues = *plugin_->shell().shared()->preview_queues;
    queues.play(std::make_unique<PreviewBuffer>(std::vector<float>(2 * 40000, 0.0f)));
    play(1);
    ASSERT_NE(plugin_->shell().voice().current, nullptr);
    const std::shared_ptr<Ring> recorded = plugin_->shell().capture_ring();
    ASSERT_NE(recorded, nullptr);
    const std::uint64_t written = recorded->written();
    const std::vector<TransportEntry> history = recorded->transport_history();
    ASSERT_EQ(written, played.size());
    ASSERT_FALSE(history.empty());

    ASSERT_TRUE(
        load(*plugin_, container(state_with(R"({"bars":2,"declick":-5})", R"({"size":[1200,800]})", false))));
    // Sanitized at once; the ring, its frames and its history stay, in both places.
    const Settings loaded = params().settings.copy();
    EXPECT_EQ(loaded.bars, 2u);
    EXPECT_EQ(loaded.declick, 0.0f);
    EXPECT_FALSE(params().bypass.value());
    EXPECT_EQ(plugin_->shell().capture_ring(), recorded);
    EXPECT_EQ(plugin_->shell().shared()->ring(), recorded);
    EXPECT_EQ(recorded->written(), written);
    EXPECT_EQ(recorded->transport_history(), history);

    // CAPTURE right after the load: the last two whole bars, all of them played before it.
    auto take = capture(*plugin_->shell().shared()->ring(), loaded.bars);
    ASSERT_TRUE(take.ok()) << take.message();
    EXPECT_TRUE(take->bar_aligned);
    ASSERT_EQ(take->frame_count(), 32000u);
    for (std::uint64_t i = 0; i < take->frame_count(); ++i) {
        const float expected = played[16000 + i];
        if (take->samples[2 * i] != expected || take->samples[2 * i + 1] != -expected) {
            ADD_FAILURE() << "frame " << 16000 + i << " of the recording is not in the take";
            break;
        }
    }

    // Recording goes on in the same ring, with no gap; the preview stops at this first block.
    play(1);
    EXPECT_EQ(recorded->written(), written + kBlock);
    EXPECT_EQ(plugin_->shell().voice().current, nullptr);
    p->stop_processing(p);
    p->deactivate(p);

    // Nor does a load while deactivated drop the recording: the next activation does.
    ASSERT_TRUE(load(*plugin_, container(state_with(R"({"bars":8})"))));
    EXPECT_EQ(plugin_->shell().capture_ring(), recorded);
    EXPECT_EQ(recorded->written(), written + kBlock);
}

}  // namespace
}  // namespace tamberlo
