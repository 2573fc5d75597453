// The hold-over of a window shell's input: events queued between two frames, applied in the order
// they came, a second change of one button or key in a frame held for the next frame, so ImGui
// (which samples states once a frame) sees every tap and click.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "input_hold_over.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/widgets.hpp"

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
        if (!(e.key ? hold.admit_key(e.index) : hold.admit_button(e.index, {0, 0}))) break;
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

// A key event as a shell reads it: the key (-1 for one ImGui does not know, such as Ctrl) and the
// modifiers held with it, the modifier's own event included.
struct KeyEvent {
    int key;
    bool down;
    KeyModifiers held;
    unsigned typed = 0;  // the character it types, if any
};

// Ctrl+A pressed and released between two frames, then a typed "x": the box's text is replaced,
// as after a slow Ctrl+A, because each event brings its Ctrl along into the frame that sees it.
TEST(InputHoldOver, AChordWithinOneFrameActsAsTheChord) {
    constexpr KeyModifiers ctrl{false, true, false, false};
    constexpr int kCtrl = -1;
    for (const int key : {static_cast<int>(ImGuiKey_A), static_cast<int>(ImGuiKey_Backspace)}) {
        SCOPED_TRACE(key);
        testing::HeadlessContext context;
        ImGuiIO& io = context.io();
        for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
        std::string text = "/home/ana/My Music";
        const auto frame = [&](Ui& ui) { text_box(ui, text, 300.0f); };
        context.frame(frame);
        context.click({20, 15}, frame);  // into the box
        context.frame(frame, 1.0f);

        std::deque<KeyEvent> queue = {{ImGuiKey_End, true, {}},
                                      {ImGuiKey_End, false, {}},
                                      {kCtrl, true, ctrl},
                                      {key, true, ctrl},
                                      {key, false, ctrl},
                                      {kCtrl, false, {}},
                                      {ImGuiKey_Z + 1, true, {}, 'x'}};
        InputHoldOver hold;
        for (int f = 0; f < 6; ++f) {
            hold.next_frame();
            while (!queue.empty() && hold.admit_key(queue.front().key)) {
                const KeyEvent e = queue.front();
                queue.pop_front();
                InputHoldOver::apply_key(io, e.key, e.down, e.held);
                if (e.typed != 0) io.AddInputCharacter(e.typed);
            }
            context.frame(frame);
        }
        EXPECT_TRUE(queue.empty());
        // Ctrl+A selects all, which "x" replaces; Ctrl+Backspace deletes the last word before it.
        EXPECT_EQ(text, key == ImGuiKey_A ? "x" : "/home/ana/My x");
    }
}

}  // namespace
}  // namespace lowmoss::ui
