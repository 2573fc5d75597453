// Appending computed floats to a vector without value-initializing them first: resize() would zero
// megabytes (a capture, a mono mix) only for the loop after it to overwrite them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace tamberlo {

// Appends `count` floats to `out`, made chunk by chunk in a small buffer on the stack by
// fill(chunk, index of the chunk's first float) and copied on into the reserved storage: every
// element of the vector is written once. Chunks hold an even number of floats (whole stereo frames).
template <class Fill>
void append_chunked(std::vector<float>& out, std::size_t count, const Fill& fill) {
    constexpr std::size_t kChunk = 1024;
    float staged[kChunk];
    out.reserve(out.size() + count);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(kChunk, count - done);
        fill(std::span<float>(staged, n), done);
        out.insert(out.end(), staged, staged + n);
        done += n;
    }
}

}  // namespace tamberlo
