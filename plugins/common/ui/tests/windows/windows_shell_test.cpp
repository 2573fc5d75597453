// The Win32/WGL shell: refuses what it cannot embed in, and, where Wine or Windows has a display and
// an OpenGL driver, opens a child window with a working context, input and clipboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <memory>

#include "imgui.h"
#include "lowmoss/ui/window_shell.hpp"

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

TEST(WindowsShell, OpensAChildWindowWithContextInputAndClipboard) {
    HostWindow host;
    if (host.handle() == nullptr) GTEST_SKIP() << "no display for windows here";
    auto opened =
        WindowShell::open(ParentWindow{"win32", reinterpret_cast<uintptr_t>(host.handle())}, {960, 640});
    if (!opened.ok()) GTEST_SKIP() << "no OpenGL 3.2 here: " << opened.message();
    std::unique_ptr<WindowShell> shell = std::move(opened.value());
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
    ImGui::DestroyContext(context);
    shell.reset();
    EXPECT_EQ(::GetWindow(host.handle(), GW_CHILD), nullptr);
}

}  // namespace
