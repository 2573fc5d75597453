// Making a large fresh buffer resident before it is written whole, one file per platform.
#pragma once

#include <cstddef>
#include <vector>

namespace tamberlo::platform {

// Faults in the pages of the first `used` bytes of the fresh allocation [data, data + allocated)
// writable in one call, with transparent huge pages where the system offers them on request, instead
// of one trap per 4 KiB page as a copy reaches them: a capture's megabytes in fresh memory cost more in
// page faults than in copying. Contents are unchanged. Does nothing for small buffers or where the
// system has no such call.
void make_resident(void* data, std::size_t allocated, std::size_t used) noexcept;

// The bytes to allocate for a large buffer of `bytes` that make_resident fills: rounded up so that the
// allocator's fresh mapping is whole huge pages, which the system then places on a huge page boundary.
// An unaligned mapping keeps up to two huge pages' worth of 4 KiB pages at its ends, each faulted in on
// its own, and those faults cost more than all the huge pages. Small buffers keep their size.
std::size_t resident_allocation(std::size_t bytes) noexcept;

// Reserves room for at least `count` floats in the empty `out` and makes it resident.
inline void reserve_resident(std::vector<float>& out, std::size_t count) {
    out.reserve(resident_allocation(count * sizeof(float)) / sizeof(float));
    make_resident(out.data(), out.capacity() * sizeof(float), count * sizeof(float));
}

}  // namespace tamberlo::platform
