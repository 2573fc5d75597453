// Background workers for export and take saving. They run code of this library, so a host that
// unloads the library while one runs would crash: every worker is counted, and the CLAP entry's
// deinit waits (bounded) for them with wait_for_workers before the library may go.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "lowmoss/result.hpp"

namespace tamberlo::ui {

// Starts `body` on a new thread of its own (unnamed, default stack). Nothing in the editor waits
// for it. Fails with the platform's text when no thread can be started; the body is then not run.
using WorkerLauncher = lowmoss::Result<void> (*)(std::function<void()> body);
lowmoss::Result<void> launch_worker(std::function<void()> body);

// Workers started and not yet finished.
std::size_t live_workers() noexcept;

// Asks workers that can stop early (the file-browser reaper) to do so, then waits until every worker
// has finished or the timeout has passed. Returns whether none is left running.
bool wait_for_workers(std::chrono::milliseconds timeout);

// True once wait_for_workers has been called: long-waiting workers poll it to leave early.
bool workers_stopping() noexcept;

}  // namespace tamberlo::ui
