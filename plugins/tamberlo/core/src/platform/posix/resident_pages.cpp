#include "platform/resident_pages.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace tamberlo::platform {

namespace {

// Below this the page faults cost too little to be worth two system calls.
constexpr std::size_t kWorthIt = std::size_t{1} << 20;
// The transparent huge page size of x86-64; elsewhere the rounding only wastes a little.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Room for the allocator's own header in front of a buffer, inside the same mapping.
constexpr std::size_t kHeader = 64;
// madvise's synchronous collapse into a huge page (Linux 6.1), absent from older C library headers.
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;
#endif

}  // namespace

void make_resident(void* data, std::size_t allocated, std::size_t used) noexcept {
    used = used < allocated ? used : allocated;
    if (data == nullptr || used < kWorthIt) return;
    const long page_size = ::sysconf(_SC_PAGESIZE);
    if (page_size <= 0) return;
    const auto page = static_cast<std::uintptr_t>(page_size);
    const auto at = reinterpret_cast<std::uintptr_t>(data);
    // Only whole pages inside the buffer are written: the allocator's pages around it are left alone.
    const std::uintptr_t begin = (at + page - 1) / page * page;
    const std::uintptr_t end = (at + allocated) / page * page;
    const std::uintptr_t used_end = (at + used) / page * page;
    if (used_end <= begin) return;
        // Failures (an older kernel, huge pages switched off) only leave the faults to the writes.
#ifdef MADV_HUGEPAGE
    // The advice covers whole huge pages: advice on part of one splits the mapping there, and that huge
    // page then falls back to 4 KiB pages. The huge pages holding the allocation's ends are included
    // when only the allocator's header lies before it or less than a page after it (an allocation
    // sized by resident_allocation). Advice changes no contents.
    const std::uintptr_t head = at / kHugePage * kHugePage;
    const std::uintptr_t tail = (at + allocated + kHugePage - 1) / kHugePage * kHugePage;
    const bool whole_head = at - head <= kHeader;
    const std::uintptr_t advised_begin = whole_head ? head : begin;
    const std::uintptr_t advised_end = tail < at + allocated + page ? tail : end;
    ::madvise(reinterpret_cast<void*>(advised_begin), advised_end - advised_begin, MADV_HUGEPAGE);
    // The allocator wrote its header into the first huge page before the advice, leaving it to 4 KiB
    // pages: collapse it into one (contents are kept).
    if (whole_head && head + kHugePage <= advised_end)
        ::madvise(reinterpret_cast<void*>(head), kHugePage, kCollapse);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(reinterpret_cast<void*>(begin), used_end - begin, MADV_POPULATE_WRITE);
#endif
}

std::size_t resident_allocation(std::size_t bytes) noexcept {
    if (bytes < kWorthIt || bytes > SIZE_MAX - 2 * kHugePage) return bytes;
    return (bytes + kHeader + kHugePage - 1) / kHugePage * kHugePage - kHeader;
}

}  // namespace tamberlo::platform
