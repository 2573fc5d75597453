// The hold-over of a window shell's input: events queued between two frames, applied in the order
// they came, a second change of one button or key in a frame held for the next frame, so ImGui
// (which samples states once a frame) sees every tap and click.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "input_hold_over.hpp"
#include "lowmoss/ui/testing/headless.hpp"

namespace lowmoss::ui {
namespace {

struct Event {
    bool key;  // else a mouse button
    int index;
    bool down;
    bool operator==(const Event&) const = default;
};
constexpr int kUp = ImGuiKey_UpArrow;
constexpr int kDown = ImGuiKey_DownArrow;
constexpr Event up_press{true, kUp, true}, up_release{true, kUp, false};
constexpr Event down_press{true, kDown, true}, down_release{true, kDown, false};
constexpr Event left_press{false, 0, true}, left_release{false, 0, false};
constexpr Event right_press{false, 1, true};

// What a shell does at each frame: applies queued events until one must wait.
std::vector<Event> pump(InputHoldOver& hold, std::deque<Event>& queue, ImGuiIO* io = nullptr) {
    std::vector<Event> applied;
    hold.next_frame();
    while (!queue.empty()) {
        const Event e = queue.front();
        if (!(e.key ? hold.admit_key(e.index) : hold.admit_button(e.index))) break;
        if (io != nullptr) (e.key ? io->KeysDown[e.index] : io->MouseDown[e.index]) = e.down;
        applied.push_back(e);
        queue.pop_front();
    }
    return applied;
}

TEST(InputHoldOver, ASecondChangeWaitsForTheNextFrameWithEverythingAfterIt) {
    using Frames = std::vector<std::vector<Event>>;
    const struct {
        const char* what;
        std::vector<Event> queued;
        Frames frames;
    } cases[] = {
        {"a tap", {up_press, up_release}, {{up_press}, {up_release}}},
        {"two taps",
         {up_press, up_release, up_press, up_release},
         {{up_press}, {up_release}, {up_press}, {up_release}}},
        {"a click", {left_press, left_release}, {{left_press}, {left_release}}},
        {"two keys together",
         {up_press, down_press, up_release, down_release},
         {{up_press, down_press}, {up_release, down_release}}},
        {"order kept behind a held event",
         {up_press, up_release, down_press},
         {{up_press}, {up_release, down_press}}},
        {"a key and a button do not hold each other",
         {left_press, up_press, right_press, left_release},
         {{left_press, up_press, right_press}, {left_release}}},
        {"a key and a button of the same index",
         {up_press, Event{false, kUp % 5, true}},
         {{up_press, Event{false, kUp % 5, true}}}},
        {"indices outside the tables pass",
         {Event{true, -1, true}, Event{true, -1, false}, Event{false, 9, true}},
         {{Event{true, -1, true}, Event{true, -1, false}, Event{false, 9, true}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InputHoldOver hold;
        std::deque<Event> queue(c.queued.begin(), c.queued.end());
        Frames frames;
        while (!queue.empty() && frames.size() < 10) frames.push_back(pump(hold, queue));
        EXPECT_EQ(frames, c.frames);
    }
}

TEST(InputHoldOver, ImGuiSeesATapWithinOneFrameOnceAndADoubleTapTwice) {
    testing::HeadlessContext context;
    ImGuiIO& io = context.io();
    for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
    for (const int taps : {1, 2}) {
        SCOPED_TRACE(taps);
        InputHoldOver hold;
        std::deque<Event> queue;
        for (int i = 0; i < taps; ++i)
            queue.insert(queue.end(), {up_press, up_release, left_press, left_release});
        int presses = 0, clicks = 0;
        for (int frame = 0; frame < 8; ++frame) {
            pump(hold, queue, &io);
            context.raw_frame([&] {
                presses += ImGui::IsKeyPressed(kUp) ? 1 : 0;
                clicks += ImGui::IsMouseClicked(0) ? 1 : 0;
            });
        }
        EXPECT_TRUE(queue.empty());
        EXPECT_EQ(presses, taps);
        EXPECT_EQ(clicks, taps);
    }
}

}  // namespace
}  // namespace lowmoss::ui
