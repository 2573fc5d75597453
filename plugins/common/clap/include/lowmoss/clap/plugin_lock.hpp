// The plug-in lock: serializes activation commits, reset and process. The audio thread takes it once
// per block and only ever tries, so its side is one atomic exchange to take it and one plain store to
// give it back; a std::mutex costs two atomic read-modify-writes and, when the main thread waits,
// a system call on the audio thread to wake it.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace lowmoss::clap {

class PluginLock {
  public:
    PluginLock() = default;
    PluginLock(const PluginLock&) = delete;
    PluginLock& operator=(const PluginLock&) = delete;

    // [any thread] Takes the lock if it is free; never waits.
    bool try_lock() noexcept { return !held_.exchange(true, std::memory_order_acquire); }

    // [main-thread] Takes the lock, waiting until it is free. The audio thread holds it for one block
    // at most, so the wait is short and rare (an activation or a state load while processing); the
    // waiting thread sleeps between tries, and so the holder never has anyone to wake.
    void lock() noexcept {
        while (!try_lock()) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    // [the holder] Frees the lock.
    void unlock() noexcept { held_.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> held_{false};
};

}  // namespace lowmoss::clap
