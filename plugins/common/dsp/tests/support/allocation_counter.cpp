/*
 * Replaces the global operator new and delete so that each allocation through them bumps a
 * thread-local counter, read by thread_allocations. A FailOneAllocation object arms a per-thread
 * fault that makes one chosen non-aligned allocation throw std::bad_alloc, and the nothrow forms
 * turn that throw into a null return. Plain blocks come from malloc and go back through free.
 * Aligned blocks come from the platform's aligned allocator and go back through the matching
 * aligned delete.
 */
#include "support/allocation_counter.hpp"

#include <cstdlib>
#include <new>

namespace lowmoss::dsp::test {
namespace {
// Thread-local, so allocations on other threads never change this thread's count.
thread_local std::uint64_t allocations_on_thread = 0;
}  // namespace

std::uint64_t thread_allocations() noexcept {
    return allocations_on_thread;
}

namespace {
struct AllocationFault {
    bool armed = false;
    std::size_t min_bytes = 0;
    std::size_t index = 0;
    std::size_t seen = 0;
    bool failed = false;
};
thread_local AllocationFault fault_on_thread;
}  // namespace

// Constructing replaces any earlier fault on this thread and restarts its count of matching
// allocations from zero.
FailOneAllocation::FailOneAllocation(std::size_t min_bytes, std::size_t index) noexcept {
    fault_on_thread = AllocationFault{true, min_bytes, index, 0, false};
}

// Disarms without clearing failed, so failed() can still be read after the scope ends.
FailOneAllocation::~FailOneAllocation() {
    fault_on_thread.armed = false;
}

bool FailOneAllocation::failed() const noexcept {
    return fault_on_thread.failed;
}

namespace {
void* counted_allocation(std::size_t size) {
    ++allocations_on_thread;
    AllocationFault& fault = fault_on_thread;
    // Only allocations of at least min_bytes advance seen, and the one at zero-based position
    // index throws. With min_bytes 1024 and index 1, the first such allocation succeeds, the
    // second fails, and later ones succeed.
    if (fault.armed && size >= fault.min_bytes && fault.seen++ == fault.index) {
        fault.failed = true;
        throw std::bad_alloc();
    }
    // A zero-byte new must still return a unique non-null pointer, but malloc(0) may return null,
    // which would read as failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

void* counted_aligned_allocation(std::size_t size, std::align_val_t align) {
    ++allocations_on_thread;
    const auto alignment = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 100 bytes at 64-byte alignment gives (100 + 63)/64·64 = 128. A zero size is raised to one
    // alignment unit below.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
#if defined(_WIN32)
    // Windows has no aligned_alloc; its aligned blocks go back through _aligned_free.
    if (void* p = _aligned_malloc(rounded == 0 ? alignment : rounded, alignment)) return p;
#else
    if (void* p = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded)) return p;
#endif
    throw std::bad_alloc();
}

void aligned_free(void* p) noexcept {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}
}  // namespace

}  // namespace lowmoss::dsp::test

using lowmoss::dsp::test::aligned_free;
using lowmoss::dsp::test::counted_aligned_allocation;
using lowmoss::dsp::test::counted_allocation;

void* operator new(std::size_t size) {
    return counted_allocation(size);
}
void* operator new[](std::size_t size) {
    return counted_allocation(size);
}
// Both thrown bad_alloc, real or injected, become nullptr, as the nothrow forms require.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return counted_allocation(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return counted_aligned_allocation(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return counted_aligned_allocation(size, align);
}
// Plain and sized deletes free with std::free, matching the malloc in counted_allocation.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// Aligned deletes must use aligned_free, because on Windows blocks from _aligned_malloc cannot be
// released by free.
void operator delete(void* p, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    aligned_free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    aligned_free(p);
}
