// Xlib's error handler is process-wide and its default exits the process (a parent destroyed before
// our child gives BadWindow, for instance). A trap installs our handler around our own X calls,
// keeps errors of our connection, passes any other connection's errors to the handler it replaced,
// and restores that handler when it ends.
#pragma once

#include <X11/Xlib.h>

namespace lowmoss::ui::x11 {

class ErrorTrap {
  public:
    // sync: flush our requests at the end, so their errors arrive inside the trap.
    explicit ErrorTrap(Display* display, bool sync = false) noexcept;
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // The first error code seen on our connection (Success when none), after syncing.
    int sync_and_error() noexcept;
    int error() const noexcept { return error_; }
    void set_display(Display* display) noexcept { display_ = display; }

  private:
    static int handle(Display* display, XErrorEvent* event);

    Display* display_;
    bool sync_;
    int error_ = Success;
    int (*previous_handler_)(Display*, XErrorEvent*) = nullptr;
    ErrorTrap* outer_ = nullptr;
};

}  // namespace lowmoss::ui::x11
