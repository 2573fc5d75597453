// Threads kept for the slice notes of one plug-in instance's re-slices and cut edits, so that a click
// does not pay for starting and ending threads (on a virtual machine that costs as much as the notes
// of a short take). Started when first needed, parked between jobs, stopped and joined by the
// destructor.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tamberlo {

class NoteThreadPool {
  public:
    NoteThreadPool() = default;
    ~NoteThreadPool();
    NoteThreadPool(const NoteThreadPool&) = delete;
    NoteThreadPool& operator=(const NoteThreadPool&) = delete;

    // Runs `work(member)` on the calling thread (member 0) and on up to `threads` - 1 of the pool's
    // threads (members 1 and on; `threads` clamped to 1 ..= 8) and returns once all of them are done.
    // The members share the work out among themselves. Threads are started as they are first needed;
    // when one cannot be started, the job runs on the threads there are, the calling thread at the
    // least. `work` must not throw. One job at a time: call it from one thread.
    void run(std::size_t threads, const std::function<void(std::size_t)>& work) noexcept;

  private:
    void serve(std::size_t index, std::size_t seen) noexcept;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<std::thread> threads_;
    // Guarded by mutex_.
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t generation_ = 0;  // counts jobs; a thread joins the job whose number it has not seen
    std::size_t helpers_ = 0;     // pool threads that take part in the current job
    std::size_t running_ = 0;     // of them, those not finished yet
    bool stopping_ = false;
};

}  // namespace tamberlo
