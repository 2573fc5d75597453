// The library's unload waits for its workers: counted, joined, and bounded in time.
#include "tamberlo/ui/worker_threads.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace tamberlo::ui {
namespace {

using namespace std::chrono_literals;

// Four workers each sleep 20 ms. The wait must return true only after all four bodies have run and
// the live count is back to zero.
TEST(WorkerThreads, WaitReturnsOnceEveryWorkerHasFinished) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(launch_worker([&ran] {
                        std::this_thread::sleep_for(20ms);
                        ++ran;
                    }).ok());
    }
    EXPECT_TRUE(wait_for_workers(5s));
    EXPECT_EQ(ran.load(), 4);
    EXPECT_EQ(live_workers(), 0u);
    EXPECT_FALSE(workers_stopping()) << "a library kept loaded starts workers again";
}

TEST(WorkerThreads, AThrowingBodyStillCountsAsFinished) {
    // The body throws an int. The test expects the worker to leave the live count anyway, so the
    // wait still succeeds.
    ASSERT_TRUE(launch_worker([] { throw 42; }).ok());
    EXPECT_TRUE(wait_for_workers(5s));
    EXPECT_EQ(live_workers(), 0u);
}

TEST(WorkerThreads, TheWaitIsBounded) {
    std::promise<void> release;
    // Each worker gets its own copy of the shared_future, while the promise stays here to open the
    // gate later.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<bool> finished{false};
    ASSERT_TRUE(launch_worker([gate, &finished] {
                    gate.wait();
                    finished = true;
                }).ok());
    const auto start = std::chrono::steady_clock::now();
    // The worker is blocked on the gate, so the wait must give up and return false. The 2 s check
    // shows it returned near its 100 ms bound.
    EXPECT_FALSE(wait_for_workers(100ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(live_workers(), 1u);
    // Opening the gate and polling until no worker is live keeps the worker from outliving
    // `finished`, which it captures by reference.
    release.set_value();
    while (live_workers() != 0) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(finished.load());
}

TEST(WorkerThreads, StoppingIsVisibleToWorkersDuringTheWait) {
    std::atomic<bool> saw_stop{false};
    ASSERT_TRUE(launch_worker([&saw_stop] {
                    const auto give_up = std::chrono::steady_clock::now() + 5s;
                    // The 5 s limit stops this loop if the flag is never raised. The first test
                    // expects the flag to be false again once the wait is over.
                    while (!workers_stopping() && std::chrono::steady_clock::now() < give_up) {
                        std::this_thread::sleep_for(1ms);
                    }
                    saw_stop = workers_stopping();
                }).ok());
    EXPECT_TRUE(wait_for_workers(5s));
    EXPECT_TRUE(saw_stop.load());
}

}  // namespace
}  // namespace tamberlo::ui
