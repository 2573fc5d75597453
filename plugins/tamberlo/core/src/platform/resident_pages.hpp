// Making a large fresh buffer resident before it is written whole, one file per platform.
#pragma once

#include <cstddef>

namespace tamberlo::platform {

// Faults in every page of [data, data + bytes) writable in one call, with transparent huge pages
// where the system offers them on request, instead of one trap per 4 KiB page as a copy reaches
// them: a capture's megabytes in fresh memory cost more in page faults than in copying. Contents are
// unchanged. Does nothing for small buffers or where the system has no such call.
void make_resident(void* data, std::size_t bytes) noexcept;

}  // namespace tamberlo::platform
