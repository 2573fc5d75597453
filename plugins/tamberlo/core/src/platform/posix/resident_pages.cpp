#include "platform/resident_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tamberlo::platform {

void make_resident(void* data, std::size_t bytes) noexcept {
    // Below this the page faults cost too little to be worth two system calls.
    constexpr std::size_t kWorthIt = std::size_t{1} << 20;
    if (data == nullptr || bytes < kWorthIt) return;
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    // Only whole pages inside the buffer: the allocator's pages around it are left alone.
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end <= begin) return;
    void* const first = reinterpret_cast<void*>(begin);
    const std::size_t length = end - begin;
    // Failures (an older kernel, huge pages switched off) only leave the faults to the writes.
#ifdef MADV_HUGEPAGE
    ::madvise(first, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(first, length, MADV_POPULATE_WRITE);
#endif
}

}  // namespace tamberlo::platform
