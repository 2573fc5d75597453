// The window shell: a child window with an OpenGL 3.2 core context inside the host's window, in
// the shape of an ImGui platform backend (input fed through io, the GL context current only while
// a frame is drawn, the host's context saved and restored around it). One implementation per
// platform (src/platform/<name>/); the editor adapter sees only this interface.
#pragma once

#include <memory>

#include "imgui.h"
#include "lowmoss/clap/editor_size.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::ui {

// Whether this platform's shell times the frames itself (Win32: SetTimer on the window's thread at
// the host timer's period) instead of waiting for the host's timer.
#if defined(_WIN32)
inline constexpr bool kShellTimesFrames = true;
#else
inline constexpr bool kShellTimesFrames = false;
#endif

class WindowShell {
  public:
    virtual ~WindowShell() = default;

    // [main-thread] Opens a child window of the parent at a physical size. Fails cleanly (no
    // window, nothing left behind) when the display, the GL context or the window cannot be made.
    static Result<std::unique_ptr<WindowShell>> open(const clap::ParentWindow& parent,
                                                     clap::WindowSize physical);
    // The window system's scale when the host gives none (X resources' Xft.dpi / 96), 1 when unknown.
    static double system_scale() noexcept;
    // The window API of this platform's shell ("x11", "win32").
    static const char* api() noexcept;

    // Hooks the clipboard into the context's io (called once, its context current).
    virtual void attach(ImGuiIO& io) noexcept = 0;
    virtual void set_size(clap::WindowSize physical) noexcept = 0;
    virtual clap::WindowSize size() const noexcept = 0;
    virtual void set_visible(bool visible) noexcept = 0;
    // False once the window is gone (its parent destroyed, the display lost).
    virtual bool alive() const noexcept = 0;
    // Reads the window's pending events into io (its context current). True when something
    // arrived that needs a frame (input, exposure); events that belong to the next frame stay queued.
    virtual bool pump_input(ImGuiIO& io, float scale) noexcept = 0;
    // True when queued events are left for the next frame.
    virtual bool input_pending() const noexcept = 0;
    // True once after the window system lost or discarded what the window showed (exposure, a new
    // size) since the last call: the next frame is presented even if its picture is unchanged.
    virtual bool take_damage() noexcept = 0;
    // Makes the window's GL context current, saving the host's; end_frame swaps and restores.
    virtual bool begin_frame() noexcept = 0;
    virtual void end_frame() noexcept = 0;
    // The descriptor that becomes readable when events arrive (-1 for none).
    virtual int input_fd() const noexcept = 0;
    // [main-thread] With kShellTimesFrames: `tick(context)` runs at each of the window's timer
    // ticks, on the thread that opened it, until the shell goes.
    virtual void set_frame_timer(void (*tick)(void* context), void* context) noexcept {
        (void)tick;
        (void)context;
    }
};

}  // namespace lowmoss::ui
