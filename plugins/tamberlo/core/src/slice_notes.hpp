// The slice notes of one rebuild, detected on as many threads as the work is worth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tamberlo/core/take.hpp"
#include "thread_team.hpp"

namespace tamberlo {

// The threads for detections of about `work` multiply-adds over `slices` slices: a forced count as it
// is, else as many as the processor offers and the work keeps busy; never more than the slices.
std::size_t note_thread_count(NoteThreads threads, double work, std::size_t slices) noexcept;

// The note of every slice between consecutive boundaries of `take`, in slice order, the same whichever
// threads find them: each thread has a detector of its own and takes whole slices. Throws only when
// the detectors cannot be allocated, before any thread starts.
std::vector<std::optional<std::uint8_t>> detect_slice_notes(const Take& take, NoteThreads threads,
                                                            ThreadStarter start = start_thread);

}  // namespace tamberlo
