#include "platform/resident_pages.hpp"

namespace tamberlo::platform {

// Windows commits fresh pages on first touch with no call to batch them; the writes fault them in.
void make_resident(void*, std::size_t) noexcept {}

}  // namespace tamberlo::platform
