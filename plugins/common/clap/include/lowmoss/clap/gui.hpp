// The editor behind "clap.gui": what the framework's gui extension drives. One per plug-in
// instance, made with it; it opens a window whenever the host asks for one. The CLAP side (api
// checks, physical and logical sizes, scale, the host's timer and fd, resize requests) lives in
// gui_extension.cpp; the window and the toolkit live behind this interface (lowmoss_ui).
//
// CLAP sizes on X11 and Win32 are physical pixels; the editor works in logical points. The
// EditorSize record holds logical points.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::clap {

class Plugin;

// Never smaller than this in logical points, whatever a host or a restored state asks for.
inline constexpr WindowSize kMinimumEditorSize{960, 640};
// Beyond this a size is taken as nonsense (a corrupt state, say) and clamped.
inline constexpr WindowSize kMaximumEditorSize{16384, 16384};
// How often the host's timer ticks the open window.
inline constexpr uint32_t kEditorTimerPeriodMs = 15;

// A size clamped into [minimum, kMaximumEditorSize] on each axis.
WindowSize clamp_editor_size(WindowSize size, WindowSize minimum = kMinimumEditorSize) noexcept;
// Logical points to physical pixels at a scale (rounded to nearest), and back (rounded up, so the
// physical window always holds the logical size).
WindowSize to_physical(WindowSize logical, double scale) noexcept;
WindowSize to_logical(WindowSize physical, double scale) noexcept;

// The host window the editor embeds into.
struct ParentWindow {
    const char* api = nullptr;  // CLAP_WINDOW_API_X11, CLAP_WINDOW_API_WIN32
    uintptr_t handle = 0;       // the X11 window id or the HWND
};

class Editor {
  public:
    virtual ~Editor() = default;

    // The window-size record (logical points), shared with the plug-in's saved state.
    virtual EditorSize& size() noexcept = 0;
    virtual WindowSize minimum_size() const noexcept { return kMinimumEditorSize; }
    // The window API this editor embeds with ("x11", "win32").
    virtual const char* api() const noexcept = 0;
    // The window system's own scale (X resources' Xft.dpi / 96), used when the host sets none.
    virtual double system_scale() const noexcept { return 1.0; }

    // [main-thread] Opens the child window of `parent` at the logical size and the scale.
    virtual Result<void> open(const ParentWindow& parent, WindowSize logical, double scale) = 0;
    // [main-thread] Closes the window; nothing when none is open.
    virtual void close() noexcept = 0;
    virtual bool is_open() const noexcept = 0;
    // [main-thread] The open window takes a new logical size.
    virtual void resize(WindowSize logical) noexcept = 0;
    virtual void set_visible(bool visible) noexcept = 0;
    // [main-thread] A timer tick: reads input and draws a frame when input arrived or the
    // repaint that the last frame asked for is due.
    virtual void tick() noexcept = 0;
    // [main-thread] The descriptor that carries the window's input between ticks (-1 for none),
    // and what to do when it is readable.
    virtual int input_fd() const noexcept { return -1; }
    virtual void on_input() noexcept {}
    // True when the open window times its own frames on the thread that opened it (Win32: a
    // window timer), so the host's timer is neither needed nor registered.
    virtual bool frames_from_window() const noexcept { return false; }

  private:
    friend struct GuiTrampolines;
    // The gui extension's bookkeeping of the host's session with this editor.
    struct Session {
        bool created = false;
        std::optional<double> host_scale;  // set_scale before the window opened
        std::optional<clap_id> timer;
        int fd = -1;
    } session_;
};

// [thread-safe] The tables of "clap.gui", "clap.timer-support" and "clap.posix-fd-support" for a
// plug-in that has an editor (the host's timer and fd serve the editor's window alone); NULL for
// other ids or without an editor.
const void* gui_extension(Plugin& plugin, const char* id) noexcept;

}  // namespace lowmoss::clap
