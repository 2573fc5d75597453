// The storage of a take's samples.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace tamberlo {

// Storage for `bytes` of samples that are written whole at once, and its release with the same size.
// A megabyte and more is storage of its own, on huge pages where the system has them, with its pages
// in place (see platform/large_buffers.hpp): from the ordinary heap a capture's megabytes often lie
// where only 4 KiB pages can back them, each faulted in as the copy reaches it. Smaller buffers come
// from the ordinary heap.
void* allocate_samples(std::size_t bytes);
void free_samples(void* data, std::size_t bytes) noexcept;

template <class T>
struct SampleAllocator {
    using value_type = T;

    SampleAllocator() noexcept = default;
    template <class U>
    SampleAllocator(const SampleAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_samples(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept { free_samples(data, n * sizeof(T)); }

    template <class U>
    bool operator==(const SampleAllocator<U>&) const noexcept {
        return true;
    }
};

// Interleaved samples of a take or a capture. Reserve the whole size first: the reserved storage is
// made resident at once.
using SampleBuffer = std::vector<float, SampleAllocator<float>>;

}  // namespace tamberlo
