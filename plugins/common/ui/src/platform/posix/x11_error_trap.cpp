#include "x11_error_trap.hpp"

namespace lowmoss::ui::x11 {
namespace {
// The innermost trap. Our X calls all run on the host's main thread.
ErrorTrap* active_trap = nullptr;
}  // namespace

ErrorTrap::ErrorTrap(Display* display, bool sync) noexcept : display_(display), sync_(sync) {
    outer_ = active_trap;
    active_trap = this;
    previous_handler_ = XSetErrorHandler(&ErrorTrap::handle);
}

ErrorTrap::~ErrorTrap() {
    if (sync_ && display_ != nullptr) XSync(display_, False);
    XSetErrorHandler(previous_handler_);
    active_trap = outer_;
}

int ErrorTrap::sync_and_error() noexcept {
    if (display_ != nullptr) XSync(display_, False);
    return error_;
}

int ErrorTrap::handle(Display* display, XErrorEvent* event) {
    for (ErrorTrap* trap = active_trap; trap != nullptr; trap = trap->outer_) {
        if (trap->display_ == display) {
            if (trap->error_ == Success) trap->error_ = event->error_code;
            return 0;
        }
    }
    // Not ours: the handler the host had installed decides.
    ErrorTrap* outermost = active_trap;
    while (outermost != nullptr && outermost->outer_ != nullptr) outermost = outermost->outer_;
    if (outermost != nullptr && outermost->previous_handler_ != nullptr &&
        outermost->previous_handler_ != &ErrorTrap::handle)
        return outermost->previous_handler_(display, event);
    return 0;
}

}  // namespace lowmoss::ui::x11
