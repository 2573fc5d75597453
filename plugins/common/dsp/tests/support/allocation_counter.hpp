// Counts heap allocations made on the calling thread while a scope is alive, so tests can show that a
// real-time path never allocates, and makes one of them fail on demand. The global operator new of
// every dsp test executable (and of the tests that link this file) feeds it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lowmoss::dsp::test {

std::uint64_t thread_allocations() noexcept;

class AllocationScope {
  public:
    AllocationScope() noexcept : start_(thread_allocations()) {}
    std::uint64_t allocations() const noexcept { return thread_allocations() - start_; }

  private:
    std::uint64_t start_;
};

// Memory that runs out on demand, for the paths that must survive it: while one of these is alive, the
// allocation of at least `min_bytes` numbered `index` (counting from 0) on the calling thread throws
// std::bad_alloc (or gives null to a nothrow new); every other allocation goes through.
class FailOneAllocation {
  public:
    FailOneAllocation(std::size_t min_bytes, std::size_t index) noexcept;
    ~FailOneAllocation();
    FailOneAllocation(const FailOneAllocation&) = delete;
    FailOneAllocation& operator=(const FailOneAllocation&) = delete;
    // Whether that allocation was reached and failed.
    bool failed() const noexcept;
};

}  // namespace lowmoss::dsp::test
