/*
 * Counts every glXSwapBuffers call in the process and passes it on to the next definition in link
 * order, which dlsym finds once; buffer_swaps reads the count.
 */
#include "lowmoss/ui/testing/buffer_swaps.hpp"

#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> swaps{0};

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    // A function-local static, so the lookup runs once; if nothing is found, calls are still
    // counted but go nowhere.
    static const auto next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    swaps.fetch_add(1, std::memory_order_relaxed);
    if (next != nullptr) next(display, drawable);
}

namespace lowmoss::ui::testing {

std::uint64_t buffer_swaps() noexcept {
    return swaps.load(std::memory_order_relaxed);
}

}  // namespace lowmoss::ui::testing
