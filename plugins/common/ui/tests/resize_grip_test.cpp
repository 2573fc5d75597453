// The resizable-window container's corner grip, headless: a drag asks the size record for the size
// it started from plus the pointer's way since the press, within the editor's minimum and maximum.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/testing/headless.hpp"

namespace lowmoss::ui {
namespace {

using clap::WindowSize;

class ResizeGrip : public ::testing::Test {
  protected:
    // One frame of an editor whose body draws nothing, with the button down or up.
    void frame(ImVec2 pointer, bool down) {
        context.move_mouse(pointer);
        context.set_button(0, down);
        context.raw_frame([this] {
            run_update_step(context.context(), size, [](Frame& frame) {
                frame.resizable_window(clap::kMinimumEditorSize, [](Ui&) {});
            });
        });
    }

    // Presses on the grip, moves through `path` (offsets from the press) and lets go.
    std::optional<WindowSize> drag(const std::vector<ImVec2>& path) {
        frame(kPress, false);  // ImGui finds the hovered window from the frame before
        frame(kPress, true);
        for (const ImVec2 offset : path) frame({kPress.x + offset.x, kPress.y + offset.y}, true);
        const std::optional<WindowSize> asked = size.take_request();
        frame({kPress.x + path.back().x, kPress.y + path.back().y}, false);
        return asked;
    }

    // The headless display is 1040 x 680 logical points; the grip is its bottom-right corner.
    const ImVec2 kPress{1032.0f, 672.0f};
    testing::HeadlessContext context;
    clap::EditorSize size{WindowSize{1040, 680}};
};

TEST_F(ResizeGrip, ADragAsksForTheSizeItStartedFromPlusThePointersWay) {
    struct Case {
        const char* what;
        std::vector<ImVec2> path;
        WindowSize asked;
    };
    const Case cases[] = {
        {"straight out", {{100.0f, 60.0f}}, {1140, 740}},
        // The first steps stay under the drag threshold: they count all the same, from the press.
        {"a slow start", {{2.0f, 1.0f}, {4.0f, 2.0f}, {54.0f, 32.0f}}, {1094, 712}},
        {"never below the minimum", {{-500.0f, -300.0f}}, clap::kMinimumEditorSize},
        {"never beyond the maximum", {{30000.0f, 30000.0f}}, clap::kMaximumEditorSize},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drag(c.path), c.asked) << c.what;
    }
}

TEST_F(ResizeGrip, NothingIsAskedWithoutADragOrForTheSizeThatIs) {
    EXPECT_FALSE(drag({{3.0f, 3.0f}}).has_value()) << "under the drag threshold";
    frame({500.0f, 300.0f}, true);  // a press elsewhere, dragged over the grip
    frame(kPress, true);
    frame({kPress.x + 50.0f, kPress.y + 50.0f}, true);
    EXPECT_FALSE(size.take_request().has_value());
    frame(kPress, false);
}

TEST_F(ResizeGrip, EachDragStartsFromTheSizeTheWindowHasThen) {
    EXPECT_EQ(drag({{100.0f, 0.0f}}), (WindowSize{1140, 680}));
    size.set_current({1140, 680});  // the host agreed
    EXPECT_EQ(drag({{0.0f, 50.0f}}), (WindowSize{1140, 730}));
}

}  // namespace
}  // namespace lowmoss::ui
