// Counts the frames a window test's editors put on screen: a test program that uses this holds its
// own glXSwapBuffers, which counts each call and hands it on to the GL library's. It stands in for
// the library's in the program itself and, where the program exports it, in modules it loads.
#pragma once

#include <cstdint>

namespace lowmoss::ui::testing {

// Buffer swaps of every GL window in this process so far.
std::uint64_t buffer_swaps() noexcept;

}  // namespace lowmoss::ui::testing
