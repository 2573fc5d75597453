#include "tamberlo/ui/worker_threads.hpp"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tamberlo::ui {

namespace {

// Threads are kept joinable here, though nothing in the editor ever waits for them: a finished
// thread still runs a few instructions of this library after its body returns, and only a join
// proves it has left. Finished threads are joined at the next start and by wait_for_workers.
struct Worker {
    std::thread thread;
    std::shared_ptr<bool> done;  // guarded by Registry::mutex
};

struct Registry {
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<Worker> workers;
    std::size_t live = 0;
    std::atomic<bool> stopping{false};

    // Nothing waits or joins here: at process exit Windows has ended every other thread before static
    // destructors run, and a join there runs under the loader lock. The last deinit has waited for the
    // workers; one still registered now (a host that never deinits, a straggler past the bounded wait)
    // is let go rather than ending the process from a joinable thread's destructor.
    ~Registry() {
        for (Worker& worker : workers)
            if (worker.thread.joinable()) worker.thread.detach();
    }

    // Under `mutex`.
    void join_finished() {
        for (auto it = workers.begin(); it != workers.end();) {
            if (*it->done) {
                it->thread.join();
                it = workers.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// A static, not a heap instance that is never freed: that would leak at every unload of the library.
Registry registry_instance;

Registry& registry() {
    return registry_instance;
}

}  // namespace

lowmoss::Result<void> launch_worker(std::function<void()> body) {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    reg.join_finished();
    try {
        auto done = std::make_shared<bool>(false);
        reg.workers.reserve(reg.workers.size() + 1);
        std::thread thread([body = std::move(body), done]() mutable {
            try {
                body();
            } catch (...) {
                // The bodies catch their own failures; nothing may leave a thread.
            }
            body = nullptr;  // drop the job's copies before the thread counts as finished
            Registry& r = registry();
            std::lock_guard done_lock(r.mutex);
            *done = true;
            --r.live;
            r.finished.notify_all();
        });
        reg.workers.push_back(Worker{std::move(thread), std::move(done)});
        ++reg.live;
    } catch (const std::exception& error) {
        // std::system_error when no thread can be started, std::bad_alloc when memory runs out.
        return lowmoss::make_error(error.what());
    }
    return {};
}

std::size_t live_workers() noexcept {
    Registry& reg = registry();
    std::lock_guard lock(reg.mutex);
    return reg.live;
}

bool workers_stopping() noexcept {
    return registry().stopping.load(std::memory_order_acquire);
}

bool wait_for_workers(std::chrono::milliseconds timeout) {
    Registry& reg = registry();
    reg.stopping.store(true, std::memory_order_release);
    std::unique_lock lock(reg.mutex);
    const bool all_done = reg.finished.wait_for(lock, timeout, [&reg] { return reg.live == 0; });
    reg.join_finished();
    if (!all_done) {
        // Out of time: leave the stragglers running rather than block the host for ever.
        for (Worker& worker : reg.workers) worker.thread.detach();
        reg.workers.clear();
    }
    reg.stopping.store(false, std::memory_order_release);
    return all_done;
}

}  // namespace tamberlo::ui
