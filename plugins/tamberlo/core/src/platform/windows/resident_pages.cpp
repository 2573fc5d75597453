#include "platform/resident_pages.hpp"

namespace tamberlo::platform {

// Windows commits fresh pages on first touch with no call to batch them; the writes fault them in.
void make_resident(void*, std::size_t, std::size_t) noexcept {}

// Nothing to align to without huge pages on request.
std::size_t resident_allocation(std::size_t bytes) noexcept {
    return bytes;
}

}  // namespace tamberlo::platform
