// The sink of IM_ASSERT (see lowmoss_imconfig.h): count, never abort the host.
#include <atomic>

#include "imgui.h"

namespace lowmoss::ui {
namespace {
std::atomic<unsigned long> failures{0};
}

void imgui_check_failed(const char* /*expression*/, const char* /*file*/, int /*line*/) noexcept {
    failures.fetch_add(1, std::memory_order_relaxed);
}

unsigned long imgui_check_failures() noexcept {
    return failures.load(std::memory_order_relaxed);
}
}  // namespace lowmoss::ui
