#include "tamberlo/core/sample_buffer.hpp"

#include "platform/large_buffers.hpp"

namespace tamberlo {

namespace {

// Below this the page faults cost too little to be worth a mapping of its own.
constexpr std::size_t kLarge = std::size_t{1} << 20;

}  // namespace

void* allocate_samples(std::size_t bytes) {
    return bytes < kLarge ? ::operator new(bytes) : platform::allocate_large(bytes);
}

void free_samples(void* data, std::size_t bytes) noexcept {
    if (bytes < kLarge) {
        ::operator delete(data);
    } else {
        platform::free_large(data, bytes);
    }
}

}  // namespace tamberlo
