// Runs one piece of work on the calling thread and a few threads started for it, all joined before the
// call returns: the work of one click spread over the cores while the click waits for it.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>

namespace tamberlo {

inline constexpr std::size_t kMaxTeamThreads = 8;

// The threads a team may use on this machine: the processor's hardware threads, 1 to kMaxTeamThreads.
std::size_t team_threads_available() noexcept;

// The work a member runs, given its index (0 is the calling thread). It must not throw.
using TeamWork = std::function<void(std::size_t member)>;

// Starts `work(member)` on `thread`; false when no thread can be started.
using ThreadStarter = bool (*)(std::thread& thread, const TeamWork& work, std::size_t member) noexcept;
bool start_thread(std::thread& thread, const TeamWork& work, std::size_t member) noexcept;

// Runs `work` on the calling thread (member 0) and on up to `threads` - 1 new threads (members 1 and
// on), `threads` clamped to 1 ..= kMaxTeamThreads, and joins them all. The members share the work out
// among themselves, each taking items until none is left, so that it all gets done whichever threads
// run: when a thread cannot be started, no further one is tried and the members already running, the
// calling thread at the least, do the rest.
void run_as_team(std::size_t threads, const TeamWork& work, ThreadStarter start = start_thread) noexcept;

}  // namespace tamberlo
