#include "platform/large_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace tamberlo::platform {

namespace {

// The transparent huge page size of x86-64 and of arm64 with 4 KiB pages; elsewhere the alignment
// only costs a little address space.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whole huge pages, so that the buffer's last pages are a huge page too; 0 when that overflows.
std::size_t mapped_length(std::size_t bytes) noexcept {
    if (bytes > SIZE_MAX - 2 * kHugePage) return 0;
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
    const std::size_t length = mapped_length(bytes);
    if (length == 0) throw std::bad_alloc();
    // One huge page more than needed, then the parts before the first boundary and after the buffer
    // are given back.
    void* const mapped =
        ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > at) ::munmap(mapped, aligned - at);
    ::munmap(reinterpret_cast<void*>(aligned + length), kHugePage - (aligned - at));
    void* const data = reinterpret_cast<void*>(aligned);
    // Failures (an older kernel, huge pages switched off) only leave the faults to the writes.
#ifdef MADV_HUGEPAGE
    ::madvise(data, length, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    const long page_size = ::sysconf(_SC_PAGESIZE);
    const std::size_t page = page_size > 0 ? static_cast<std::size_t>(page_size) : 4096;
    ::madvise(data, (bytes + page - 1) / page * page, MADV_POPULATE_WRITE);
#endif
    return data;
}

void free_large(void* data, std::size_t bytes) noexcept {
    if (data != nullptr) ::munmap(data, mapped_length(bytes));
}

}  // namespace tamberlo::platform
