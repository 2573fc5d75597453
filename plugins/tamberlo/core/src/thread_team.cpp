#include "thread_team.hpp"

#include <algorithm>
#include <array>

namespace tamberlo {

std::size_t team_threads_available() noexcept {
    // 0 means the count is unknown.
    return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMaxTeamThreads);
}

bool start_thread(std::thread& thread, const TeamWork& work, std::size_t member) noexcept {
    try {
        thread = std::thread(std::cref(work), member);
        return true;
    } catch (...) {
        // std::system_error when the system has no thread to give, std::bad_alloc for its state.
        return false;
    }
}

void run_as_team(std::size_t threads, const TeamWork& work, ThreadStarter start) noexcept {
    threads = std::clamp<std::size_t>(threads, 1, kMaxTeamThreads);
    std::array<std::thread, kMaxTeamThreads - 1> helpers;
    std::size_t started = 0;
    while (started + 1 < threads && start(helpers[started], work, started + 1)) ++started;
    work(0);
    for (std::size_t i = 0; i < started; ++i) helpers[i].join();
}

}  // namespace tamberlo
