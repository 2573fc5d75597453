// The plug-in side of the editor driven headless: the update step against the real shell records
// (params, shared state) and a fake host that counts what the editor asks of it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "gui/editor_hookup.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "support/find_text.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/plugin/plugin.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo {
namespace {

namespace kit = lowmoss::ui;

class HookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host.look_up_extensions();
        ASSERT_TRUE(shell->activate(lowmoss::clap::PortConfiguration{},
                                    lowmoss::clap::BufferConfig{44100.0, 32, 512}));
        links = EditorLinks{shell->params(), shell->shared(), &host};
        context.raw_frame([] {});  // a first frame so that ImGui has its display set up
    }

    // One frame through the update step, as the adapter runs it.
    void frame(float dt = 1.0f / 60.0f) {
        context.raw_frame(
            [this] {
                lowmoss::ui::run_update_step(context.context(), *shell->params()->editor_size,
                                             [this](lowmoss::ui::Frame& f) {
                                                 update_editor(f, state, links);
                                                 repaint = f.repaint_after();
                                             });
            },
            dt);
    }
    void click(ImVec2 at, int button = 0) {
        context.move_mouse(at);
        context.set_button(button, true);
        frame();
        context.set_button(button, false);
        frame();
    }

    lowmoss::clap::host::FakeHost fake;
    lowmoss::clap::Host host{fake.clap()};
    std::unique_ptr<TamberloPlugin> shell = std::make_unique<TamberloPlugin>();
    EditorLinks links;
    ui::EditorState state;
    kit::testing::HeadlessContext context;
    std::optional<std::chrono::nanoseconds> repaint;
};

TEST_F(HookupTest, ChangedSettingsAreWrittenBackAndTheHostToldOnce) {
    frame();
    frame();
    EXPECT_EQ(fake.state_dirty_marks.load(), 0) << "idle frames change nothing";
    ASSERT_TRUE(repaint);
    EXPECT_EQ(*repaint, std::chrono::milliseconds(50));

    const auto eight = ui::testing::find_text("8");
    ASSERT_TRUE(eight);
    click(eight->center());
    EXPECT_EQ(shell->params()->settings.copy().bars, 8u);
    EXPECT_EQ(fake.state_dirty_marks.load(), 1);
    frame();
    EXPECT_EQ(fake.state_dirty_marks.load(), 1);
}

TEST_F(HookupTest, AQueuedPreviewAsksTheHostToProcess) {
    Settings settings;
    settings.division = Division::Quarter;
    state.add_take(ui::testing::make_take(1, 120.0), settings);
    state.selected_take.reset();
    frame();
    frame();
    // The empty view's text stands at the view's centre: the middle of the take once it is shown.
    const auto centre = ui::testing::find_text(ui::kEmptyWaveformText);
    ASSERT_TRUE(centre);
    state.selected_take = 0;
    frame();
    click({centre->center().x + 40.0f, centre->center().y});  // inside the third quarter
    EXPECT_EQ(state.selected_slice, 2u);
    EXPECT_EQ(fake.process_requests.load(), 1);

    // The command reached the queue the audio thread reads.
    PreviewVoice voice;
    voice.apply_commands(*shell->shared()->preview_queues);
    EXPECT_NE(voice.current, nullptr);
    voice.release();
}

TEST_F(HookupTest, TheEditorSeesTheShellsRing) {
    frame();
    EXPECT_TRUE(ui::testing::find_text("No host tempo yet \u00b7 140 BPM assumed"));
    EXPECT_TRUE(ui::testing::find_text("72 s history"));
}

}  // namespace
}  // namespace tamberlo
