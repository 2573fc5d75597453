// The editor at rest in a real X window (Xvfb with Mesa's software GL in CI): the plug-in's own
// per-frame step against a real shell, ticked as a host's 15 ms timer does. With nothing changing
// it keeps running its frames but puts none of them on screen; a meter reading or a new take is
// shown in the first frame that has it. Frames on screen are counted at the GL library's swap.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "gui/editor_hookup.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/testing/buffer_swaps.hpp"
#include "lowmoss/ui/testing/window_host.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/plugin/plugin.hpp"

namespace tamberlo {
namespace {

using lowmoss::ui::testing::buffer_swaps;

class EditorAtRest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
        ASSERT_TRUE(shell->activate(lowmoss::clap::PortConfiguration{},
                                    lowmoss::clap::BufferConfig{48000.0, 32, 512}));
        settings.division = Division::SixteenthTriplet;
        shell->params()->settings.replace(settings);
        editor = lowmoss::ui::make_imgui_editor(
            shell->params()->editor_size, [this](ImGuiContext& context) { setup_editor(context, state); },
            [this](lowmoss::ui::Frame& frame) {
                ++frames;
                update_editor(frame, state, links);
            });
        ASSERT_TRUE(parent.ok());
        ASSERT_TRUE(
            editor->open(lowmoss::clap::ParentWindow{CLAP_WINDOW_API_X11, parent.id()}, {1040, 680}, 1.0));
        run_frames(4);  // opened, drawn, settled
    }
    void TearDown() override {
        if (editor) editor->close();
    }

    // Host ticks, 15 ms apart, until the editor has run `count` more frames.
    void run_frames(int count) {
        const int until = frames + count;
        for (int tick = 0; tick < 200 && frames < until; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            pollfd fd{editor->input_fd(), POLLIN, 0};
            if (fd.fd >= 0 && poll(&fd, 1, 0) > 0) editor->on_input();
            editor->tick();
        }
        ASSERT_GE(frames, until) << "the editor stopped running its frames";
    }
    std::uint64_t swaps_during(int count) {
        const std::uint64_t before = buffer_swaps();
        run_frames(count);
        return buffer_swaps() - before;
    }

    lowmoss::clap::host::FakeHost fake;
    lowmoss::clap::Host host{fake.clap()};
    std::unique_ptr<TamberloPlugin> shell = std::make_unique<TamberloPlugin>();
    EditorLinks links{shell->params(), shell->shared(), &host};
    ui::EditorState state;
    Settings settings;
    int frames = 0;
    lowmoss::ui::testing::ParentWindow parent{1040, 680};
    std::unique_ptr<lowmoss::clap::Editor> editor;
};

TEST_F(EditorAtRest, WithAndWithoutATakeNothingIsDrawnAgainAndANewTakeAtOnce) {
    EXPECT_EQ(swaps_during(8), 0u) << "no take";

    state.add_take(ui::testing::make_take(16, 120.0), settings);
    ASSERT_EQ(state.takes.front().slices.size(), 384u);
    EXPECT_EQ(swaps_during(1), 1u) << "the new take is shown in the next frame";
    EXPECT_EQ(swaps_during(8), 0u) << "a take shown";

    state.selected_slice = 17;
    EXPECT_EQ(swaps_during(1), 1u) << "a selected slice";
    run_frames(2);  // its details settle into their place
    EXPECT_EQ(swaps_during(4), 0u);
}

TEST_F(EditorAtRest, AMeterReadingIsShownInTheFrameThatTakesIt) {
    EXPECT_EQ(swaps_during(4), 0u);
    const std::shared_ptr<Ring> ring = shell->shared()->ring();
    ASSERT_TRUE(ring);
    RingWriter writer;
    float left = 0.5f;
    float right = -0.25f;
    writer.write_frames(*ring, &left, &right, 1);
    writer.publish(*ring);
    EXPECT_EQ(swaps_during(1), 1u);
    // The meter falls in every frame: each shows a new reading.
    EXPECT_EQ(swaps_during(3), 3u);
}

// A host hides the editor while the song plays: the editor keeps running its frames (the meter's
// state, the jobs' results) but draws and swaps nothing; shown again, it is drawn at once with
// what it has.
TEST_F(EditorAtRest, AHiddenEditorSwapsNothingWhileAudioPlaysAndIsDrawnAtOnceWhenShown) {
    const std::shared_ptr<Ring> ring = shell->shared()->ring();
    ASSERT_TRUE(ring);
    RingWriter writer;
    const auto play_for = [&](std::chrono::milliseconds length) {
        for (auto end = std::chrono::steady_clock::now() + length; std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            float left = 0.25f + 0.5f * static_cast<float>(frames % 2);
            writer.write_frames(*ring, &left, &left, 1);
            writer.publish(*ring);
            editor->tick();
        }
    };
    const std::uint64_t shown_swaps = buffer_swaps();
    play_for(std::chrono::milliseconds(200));
    EXPECT_GE(buffer_swaps() - shown_swaps, 1u) << "the meter moves while the editor is shown";

    editor->set_visible(false);
    const int frames_before = frames;
    const std::uint64_t swaps_before = buffer_swaps();
    play_for(std::chrono::seconds(2));
    EXPECT_EQ(buffer_swaps() - swaps_before, 0u) << "a hidden editor swaps nothing";
    EXPECT_GE(frames - frames_before, 20) << "its body still runs on the timer";
    EXPECT_GT(state.input_level, 0.2f) << "the meter's state is current";

    const std::uint64_t shown_before = buffer_swaps();
    editor->set_visible(true);
    EXPECT_GE(buffer_swaps() - shown_before, 1u) << "shown again, it is drawn at once";
}

}  // namespace
}  // namespace tamberlo
