// Counts heap allocations made on the calling thread while a scope is alive, so tests can show that a
// real-time path never allocates. The global operator new of every dsp test executable feeds it.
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

}  // namespace lowmoss::dsp::test
