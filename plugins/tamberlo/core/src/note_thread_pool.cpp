#include "tamberlo/core/note_thread_pool.hpp"

#include <algorithm>

#include "thread_team.hpp"

namespace tamberlo {

NoteThreadPool::~NoteThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void NoteThreadPool::serve(std::size_t index, std::size_t seen) noexcept {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        if (index >= helpers_) continue;  // not needed for this job
        const auto* job = job_;
        lock.unlock();
        (*job)(index + 1);
        lock.lock();
        if (--running_ == 0) done_.notify_one();
    }
}

void NoteThreadPool::run(std::size_t threads, const std::function<void(std::size_t)>& work) noexcept {
    const std::size_t wanted = std::clamp<std::size_t>(threads, 1, kMaxTeamThreads) - 1;
    if (wanted == 0) {
        work(0);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        try {
            threads_.reserve(kMaxTeamThreads - 1);
            // A thread started now takes part in the job about to be posted.
            while (threads_.size() < wanted) {
                threads_.emplace_back(
                    [this, index = threads_.size(), seen = generation_] { serve(index, seen); });
            }
        } catch (...) {
            // std::system_error when the system has no thread to give, std::bad_alloc for its state:
            // the job runs on the threads there are.
        }
        job_ = &work;
        helpers_ = std::min(wanted, threads_.size());
        running_ = helpers_;
        ++generation_;
    }
    wake_.notify_all();
    work(0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return running_ == 0; });
    job_ = nullptr;
}

}  // namespace tamberlo
