// Memory for large buffers that are written whole as soon as they are made, one file per platform.
#pragma once

#include <cstddef>

namespace tamberlo::platform {

// Storage for `bytes` (at least a megabyte), ready to be written: where the system allows it, a
// mapping of its own on a huge page boundary, backed by huge pages on request and faulted in at once,
// or one of the last buffers freed when it has the same mapped length. From the ordinary heap such a
// buffer lands wherever the heap ends, which the system can back only with 4 KiB pages, each faulted
// in on its own: that costs more than copying the megabytes. Throws std::bad_alloc when there is no
// memory. Any thread but the audio thread (it may take a lock and make system calls).
void* allocate_large(std::size_t bytes);

// Gives back storage from allocate_large of the same `bytes`: kept for reuse or unmapped.
void free_large(void* data, std::size_t bytes) noexcept;

}  // namespace tamberlo::platform
