#include "platform/large_buffers.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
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

void* map_fresh(std::size_t bytes, std::size_t length) {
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

// The two buffers freed last stay mapped, their pages in place, for the next requests of the same
// length: a capture click with KEEP TAKES asks for two buffers like the two its predecessors gave
// back (the copy a save job is done with, a take that was dropped), and fresh pages would have to be
// zeroed and faulted in again. Oldest first. Threads that make or free takes share them.
struct Kept {
    void* data = nullptr;
    std::size_t length = 0;
};
constexpr std::size_t kKeptMax = 2;
std::mutex kept_mutex;
Kept kept[kKeptMax];
std::size_t kept_count = 0;
bool unloading = false;

// The library's unload (or the process's exit) gives the kept buffers back; buffers freed after
// that are unmapped at once.
struct ReleaseAtUnload {
    ~ReleaseAtUnload() {
        std::lock_guard lock(kept_mutex);
        unloading = true;
        for (std::size_t i = 0; i < kept_count; ++i) ::munmap(kept[i].data, kept[i].length);
        kept_count = 0;
    }
} release_at_unload;

// Under kept_mutex.
Kept remove_kept(std::size_t i) noexcept {
    const Kept removed = kept[i];
    for (std::size_t k = i + 1; k < kept_count; ++k) kept[k - 1] = kept[k];
    --kept_count;
    return removed;
}

void* take_kept(std::size_t length) noexcept {
    std::lock_guard lock(kept_mutex);
    for (std::size_t i = kept_count; i-- > 0;) {
        if (kept[i].length == length) return remove_kept(i).data;
    }
    return nullptr;
}

}  // namespace

void* allocate_large(std::size_t bytes) {
    const std::size_t length = mapped_length(bytes);
    if (length == 0) throw std::bad_alloc();
    if (void* const data = take_kept(length)) return data;
    return map_fresh(bytes, length);
}

void free_large(void* data, std::size_t bytes) noexcept {
    if (data == nullptr) return;
    Kept unmapped{data, mapped_length(bytes)};
    {
        std::lock_guard lock(kept_mutex);
        if (!unloading) {
            const Kept freed = unmapped;
            unmapped = kept_count == kKeptMax ? remove_kept(0) : Kept{};
            kept[kept_count++] = freed;
        }
    }
    if (unmapped.data != nullptr) ::munmap(unmapped.data, unmapped.length);
}

}  // namespace tamberlo::platform
