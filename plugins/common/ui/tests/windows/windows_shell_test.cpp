// The Win32/WGL shell: refuses what it cannot embed in, and, where Wine or Windows has a display and
// an OpenGL driver, opens a child window with a working context, input and clipboard, and carries
// an editor that shows a frame only when its picture changed or its pixels were lost.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

#include "imgui.h"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "lowmoss/ui/window_shell.hpp"

namespace {

// The frames put on screen, counted at the swap: the kit calls SwapBuffers through its import slot,
// which this program fills itself with a counter that hands each call on to gdi32's.
std::atomic<int> buffer_swaps{0};

BOOL WINAPI counting_swap_buffers(HDC dc) {
    using Swap = BOOL(WINAPI*)(HDC);
    static const auto real = reinterpret_cast<Swap>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"gdi32.dll"), "SwapBuffers")));
    ++buffer_swaps;
    return real != nullptr ? real(dc) : FALSE;
}

}  // namespace

extern "C" {
// The import slot of SwapBuffers (a reserved name: the one the toolchain gives it).
BOOL(WINAPI* __imp_SwapBuffers)(HDC) = &counting_swap_buffers;
}

namespace {

using lowmoss::clap::ParentWindow;
using lowmoss::ui::WindowShell;

TEST(WindowsShell, SpeaksWin32AndRefusesOtherParents) {
    EXPECT_STREQ(WindowShell::api(), "win32");
    EXPECT_FALSE(WindowShell::open(ParentWindow{"x11", 42}, {960, 640}).ok());
    EXPECT_FALSE(WindowShell::open(ParentWindow{"win32", 0}, {960, 640}).ok());
    EXPECT_FALSE(WindowShell::open(ParentWindow{nullptr, 42}, {960, 640}).ok());
    const double scale = WindowShell::system_scale();
    EXPECT_TRUE(std::isfinite(scale) && scale >= 0.25 && scale <= 8.0) << scale;
}

// A top-level window standing in for the host's.
class HostWindow {
  public:
    HostWindow() {
        WNDCLASSW description{};
        description.lpfnWndProc = &::DefWindowProcW;
        description.hInstance = ::GetModuleHandleW(nullptr);
        description.lpszClassName = L"LowmossTestHost";
        ::RegisterClassW(&description);
        window_ = ::CreateWindowExW(0, L"LowmossTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    1000, 700, nullptr, nullptr, description.hInstance, nullptr);
    }
    ~HostWindow() {
        if (window_ != nullptr) ::DestroyWindow(window_);
    }
    HWND handle() const { return window_; }

  private:
    HWND window_ = nullptr;
};

void pump_messages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

// A shell opened in a host window, where Wine or Windows has a display and OpenGL 3.2.
class ShellInHost : public ::testing::Test {
  protected:
    void SetUp() override {
        if (host.handle() == nullptr) GTEST_SKIP() << "no display for windows here";
        auto opened =
            WindowShell::open(ParentWindow{"win32", reinterpret_cast<uintptr_t>(host.handle())}, {960, 640});
        if (!opened.ok()) GTEST_SKIP() << "no OpenGL 3.2 here: " << opened.message();
        shell = std::move(opened.value());
    }
    HostWindow host;
    std::unique_ptr<WindowShell> shell;
};

TEST_F(ShellInHost, OpensAChildWindowWithContextInputAndClipboard) {
    EXPECT_TRUE(shell->alive());
    EXPECT_EQ(shell->size().width, 960u);
    EXPECT_EQ(shell->input_fd(), -1);

    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    shell->attach(io);

    // The context is current only inside a frame.
    EXPECT_TRUE(shell->begin_frame());
    shell->end_frame();

    HWND child = ::GetWindow(host.handle(), GW_CHILD);
    ASSERT_NE(child, nullptr);
    ::SendMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
    ::SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 50));
    ::SendMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(100, 50));
    ::SendMessageW(child, WM_CHAR, 0xe9, 0);  // é
    pump_messages();
    EXPECT_TRUE(shell->pump_input(io, 2.0f));
    EXPECT_FLOAT_EQ(io.MousePos.x, 50.0f);
    EXPECT_FLOAT_EQ(io.MousePos.y, 25.0f);
    // Press and release in one frame: the release waits for the next.
    EXPECT_TRUE(io.MouseDown[0]);
    EXPECT_TRUE(shell->input_pending());
    EXPECT_TRUE(shell->pump_input(io, 2.0f));
    EXPECT_FALSE(io.MouseDown[0]);

    io.SetClipboardTextFn(io.ClipboardUserData, "Jos\xc3\xa9");
    EXPECT_STREQ(io.GetClipboardTextFn(io.ClipboardUserData), "Jos\xc3\xa9");

    // Pixels that the window system asks to be painted again are reported once, and so is a new size.
    (void)shell->take_damage();
    EXPECT_FALSE(shell->take_damage());
    ::InvalidateRect(child, nullptr, FALSE);
    ::UpdateWindow(child);
    EXPECT_TRUE(shell->take_damage()) << "painted";
    EXPECT_FALSE(shell->take_damage());

    // The window's own timer runs the frames on this thread, about every 15 ms.
    int ticks = 0;
    shell->set_frame_timer([](void* count) { ++*static_cast<int*>(count); }, &ticks);
    const ULONGLONG until = ::GetTickCount64() + 500;
    while (::GetTickCount64() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        pump_messages();
    }
    EXPECT_GE(ticks, 5);
    EXPECT_LE(ticks, 60);

    shell->set_size({1200, 800});
    EXPECT_EQ(shell->size().width, 1200u);
    EXPECT_TRUE(shell->take_damage()) << "resized";
    ImGui::DestroyContext(context);
    shell.reset();
    EXPECT_EQ(::GetWindow(host.handle(), GW_CHILD), nullptr);
}

// Runs the host's message loop for `ms` milliseconds: the editor's frames come from its window timer.
void run_messages(ULONGLONG ms) {
    const ULONGLONG until = ::GetTickCount64() + ms;
    while (::GetTickCount64() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        pump_messages();
    }
}

TEST(WindowsShell, AnEditorAtRestShowsNoNewFramesUntilItsPictureChangesOrIsLost) {
    HostWindow host;
    if (host.handle() == nullptr) GTEST_SKIP() << "no display for windows here";
    std::atomic<int> frames{0};
    std::atomic<ImU32> fill{IM_COL32(32, 48, 64, 255)};
    auto editor = lowmoss::ui::make_imgui_editor(
        std::make_shared<lowmoss::clap::EditorSize>(lowmoss::clap::WindowSize{960, 640}), nullptr,
        [&](lowmoss::ui::Frame& frame) {
            ++frames;
            frame.resizable_window(lowmoss::clap::kMinimumEditorSize, [&](lowmoss::ui::Ui& ui) {
                ui.painter().AddRectFilled({10, 10}, {200, 200}, fill.load());
            });
            frame.request_repaint_after(std::chrono::milliseconds(50));
        });
    if (!editor->open(ParentWindow{"win32", reinterpret_cast<uintptr_t>(host.handle())}, {960, 640}, 1.0))
        GTEST_SKIP() << "no OpenGL 3.2 here";
    run_messages(400);
    ASSERT_GE(frames.load(), 4);
    EXPECT_GE(buffer_swaps.load(), 1) << "the first frame is shown";

    // Frames keep coming, none of them is put on screen again.
    int frames_before = frames.load();
    int swaps_before = buffer_swaps.load();
    run_messages(400);
    EXPECT_GE(frames.load() - frames_before, 4);
    EXPECT_EQ(buffer_swaps.load() - swaps_before, 0);

    // A new picture is shown by the next frame.
    fill = IM_COL32(32, 48, 65, 255);
    swaps_before = buffer_swaps.load();
    run_messages(200);
    EXPECT_EQ(buffer_swaps.load() - swaps_before, 1);

    // Pixels the window system asks for again are drawn again.
    HWND child = ::GetWindow(host.handle(), GW_CHILD);
    ASSERT_NE(child, nullptr);
    swaps_before = buffer_swaps.load();
    ::InvalidateRect(child, nullptr, FALSE);
    ::UpdateWindow(child);
    run_messages(200);
    EXPECT_EQ(buffer_swaps.load() - swaps_before, 1);
    frames_before = frames.load();
    swaps_before = buffer_swaps.load();
    run_messages(200);
    EXPECT_GE(frames.load() - frames_before, 2);
    EXPECT_EQ(buffer_swaps.load() - swaps_before, 0);
    editor->close();
}

// Recorded messages as a host passes them on between two frames: the WM_MOUSELEAVE that another
// window's capture (or a click-to-focus) sends while the pointer stays put, focus changes, quick
// clicks. Each click on the check box flips it once, and the pointer that never left still hovers it.
TEST_F(ShellInHost, EveryClickCountsWhateverCaptureChangesComeBetween) {
    HWND child = ::GetWindow(host.handle(), GW_CHILD);
    ASSERT_NE(child, nullptr);

    lowmoss::ui::testing::HeadlessContext context({960, 640});
    shell->attach(context.io());
    bool value = false;
    int flips = 0;
    bool hovered = false;
    lowmoss::ui::Rect box;
    const auto frame = [&] {
        context.frame([&](lowmoss::ui::Ui& ui) {
            const lowmoss::ui::Response toggle = lowmoss::ui::checkbox(ui, "TOGGLE", value);
            flips += toggle.changed ? 1 : 0;
            hovered = toggle.hovered;
            box = toggle.rect;
        });
    };
    // Frames until the shell has handed over everything queued, and two more.
    const auto run_frames = [&] {
        pump_messages();
        for (int i = 0; i < 20; ++i) {
            shell->pump_input(context.io(), 1.0f);
            frame();
            if (!shell->input_pending() && i > 2) break;
        }
    };
    frame();
    const POINT on{static_cast<LONG>(box.min.x + 8), static_cast<LONG>(box.center().y)};
    const POINT off{on.x + 300, on.y};

    enum Kind { kPress, kRelease, kMove, kLeave, kKillFocus, kSetFocus };
    struct Step {
        Kind kind;
        bool on_box = true;
    };
    const struct {
        const char* what;
        bool cursor_stays = true;  // else it has really left the window
        std::vector<Step> steps;
        int clicks;
        bool hovered_after;
    } cases[] = {
        {"press, a capture change's leave, release", true, {{kPress}, {kLeave}, {kRelease}}, 1, true},
        {"a capture change's leave before the press", true, {{kLeave}, {kPress}, {kRelease}}, 1, true},
        {"a focus change between two clicks",
         true,
         {{kPress}, {kRelease}, {kKillFocus}, {kLeave}, {kSetFocus}, {kPress}, {kRelease}},
         2,
         true},
        {"two quick clicks: each release held over to the next frame",
         true,
         {{kPress}, {kRelease}, {kPress}, {kRelease}},
         2,
         true},
        {"a click, then the pointer really leaves", false, {{kPress}, {kRelease}, {kLeave}}, 1, false},
        {"a press off the box, released on it", true, {{kPress, false}, {kMove}, {kRelease}}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        POINT cursor = c.cursor_stays ? on : POINT{4000, 4000};
        if (c.cursor_stays) ::ClientToScreen(child, &cursor);
        ::SetCursorPos(cursor.x, cursor.y);
        ::SendMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(on.x, on.y));
        run_frames();
        const int before = flips;
        for (const Step& step : c.steps) {
            const POINT at = step.on_box ? on : off;
            const LPARAM where = MAKELPARAM(at.x, at.y);
            switch (step.kind) {
                case kPress:
                    ::SendMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, where);
                    break;
                case kRelease:
                    ::SendMessageW(child, WM_LBUTTONUP, 0, where);
                    break;
                case kMove:
                    ::SendMessageW(child, WM_MOUSEMOVE, MK_LBUTTON, where);
                    break;
                case kLeave:
                    ::SendMessageW(child, WM_MOUSELEAVE, 0, 0);
                    break;
                case kKillFocus:
                    ::SendMessageW(child, WM_KILLFOCUS, 0, 0);
                    break;
                case kSetFocus:
                    ::SendMessageW(child, WM_SETFOCUS, 0, 0);
                    break;
            }
        }
        run_frames();
        EXPECT_EQ(flips - before, c.clicks);
        EXPECT_EQ(hovered, c.hovered_after);
    }
    shell.reset();
}

}  // namespace
