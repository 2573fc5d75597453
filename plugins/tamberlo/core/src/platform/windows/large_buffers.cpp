#include "platform/large_buffers.hpp"

#include <new>

namespace tamberlo::platform {

// Windows commits fresh pages on first touch with no call to batch them, and its heap already gives
// allocations this large their own pages: the ordinary heap does as well as anything.
void* allocate_large(std::size_t bytes) {
    return ::operator new(bytes);
}

void free_large(void* data, std::size_t) noexcept {
    ::operator delete(data);
}

}  // namespace tamberlo::platform
