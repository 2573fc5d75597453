// The editor of the Windows DLL, driven through the ABI as a Windows host does: "win32" in
// "clap.gui", a child of the host's HWND that draws from its own timer. Skipped where Wine has no
// display (run under Xvfb for it).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/module.hpp"
#include "lowmoss/clap/host/session.hpp"

namespace {

using lowmoss::clap::host::EntrySession;
using lowmoss::clap::host::FakeHost;
using lowmoss::clap::host::Module;

constexpr const char* kClapPath = LOWMOSS_BINARY_DIR "/Tamberlo.clap";

void pump_for(DWORD milliseconds) {
    const ULONGLONG until = ::GetTickCount64() + milliseconds;
    while (::GetTickCount64() < until) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
}

TEST(WindowsEditor, OpensInTheHostsWindowAndDrawsFromItsOwnTimer) {
    WNDCLASSW description{};
    description.lpfnWndProc = &::DefWindowProcW;
    description.hInstance = ::GetModuleHandleW(nullptr);
    description.lpszClassName = L"TamberloTestHost";
    ::RegisterClassW(&description);
    HWND host_window = ::CreateWindowExW(0, L"TamberloTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                         0, 1200, 900, nullptr, nullptr, description.hInstance, nullptr);
    if (host_window == nullptr) GTEST_SKIP() << "no display for windows here";

    auto loaded = Module::load(kClapPath);
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    std::unique_ptr<Module> module = std::move(loaded.value());
    {
        EntrySession session(module->entry(), kClapPath);
        ASSERT_TRUE(session.initialized());
        FakeHost host;
        auto plugin = lowmoss::clap::host::create_plugin(session, host, "com.lowmoss-works.tamberlo");
        ASSERT_TRUE(plugin && plugin->init());
        const auto* gui = plugin->extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui, nullptr);
        EXPECT_TRUE(gui->is_api_supported(plugin->get(), CLAP_WINDOW_API_WIN32, false));
        EXPECT_FALSE(gui->is_api_supported(plugin->get(), CLAP_WINDOW_API_X11, false));
        const char* api = nullptr;
        bool floating = true;
        ASSERT_TRUE(gui->get_preferred_api(plugin->get(), &api, &floating));
        EXPECT_STREQ(api, CLAP_WINDOW_API_WIN32);
        EXPECT_FALSE(floating);

        // The fake host has no timer: on Windows the window's own timer draws.
        ASSERT_TRUE(gui->create(plugin->get(), CLAP_WINDOW_API_WIN32, false));
        EXPECT_TRUE(gui->set_scale(plugin->get(), 1.0));
        uint32_t width = 0, height = 0;
        ASSERT_TRUE(gui->get_size(plugin->get(), &width, &height));
        EXPECT_GE(width, 960u);
        EXPECT_GE(height, 640u);
        clap_window window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = host_window;
        ASSERT_TRUE(gui->set_parent(plugin->get(), &window));
        EXPECT_TRUE(gui->show(plugin->get()));
        HWND child = ::GetWindow(host_window, GW_CHILD);
        ASSERT_NE(child, nullptr);
        RECT area{};
        ::GetClientRect(child, &area);
        EXPECT_EQ(static_cast<uint32_t>(area.right), width);
        EXPECT_EQ(static_cast<uint32_t>(area.bottom), height);

        // Frames for a while, with the pointer moving over the editor.
        for (int i = 0; i < 10; ++i) {
            ::PostMessageW(child, WM_MOUSEMOVE, 0, MAKELPARAM(100 + 20 * i, 100 + 10 * i));
            pump_for(50);
        }
        // The editor painted: its panel colour, not the black of an untouched GL surface.
        HDC dc = ::GetDC(child);
        const COLORREF pixel = ::GetPixel(dc, static_cast<int>(width) / 2, static_cast<int>(height) - 40);
        ::ReleaseDC(child, dc);
        if (pixel != CLR_INVALID) {
            EXPECT_NE(pixel & 0xffffff, 0u) << "the editor drew nothing";
        }

        EXPECT_TRUE(gui->hide(plugin->get()));
        gui->destroy(plugin->get());
        EXPECT_EQ(::GetWindow(host_window, GW_CHILD), nullptr);
    }
    ::DestroyWindow(host_window);
}

}  // namespace
