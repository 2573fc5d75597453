// Our Dear ImGui configuration (IMGUI_USER_CONFIG). The plug-in runs inside a host process:
// a failed ImGui check must never abort it, so IM_ASSERT only records the failure.
#pragma once

namespace lowmoss::ui {
// Counts a failed ImGui check. Never aborts.
void imgui_check_failed(const char* expression, const char* file, int line) noexcept;
// How many ImGui checks failed in this process so far.
unsigned long imgui_check_failures() noexcept;
}  // namespace lowmoss::ui

#define IM_ASSERT(_EXPR) ((_EXPR) ? (void)0 : ::lowmoss::ui::imgui_check_failed(#_EXPR, __FILE__, __LINE__))

// The host owns the input method on Windows; the plug-in never talks to it.
#define IMGUI_DISABLE_WIN32_DEFAULT_IME_FUNCTIONS
