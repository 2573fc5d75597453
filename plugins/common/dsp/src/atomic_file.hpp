// Whole-file writes that never leave a partial file under the final name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

// Writes `bytes` to a new uniquely named temporary file beside the file `path` names, flushes it to disk
// and renames it over that file (an existing file is replaced as a whole and keeps its permissions).
// A symbolic link is followed, as a plain write would follow it: the linked file is replaced and the
// link stays. An existing file that a plain write could not open fails with that error, untouched.
// On any failure the temporary file is removed, `path` is untouched, and the error is the operating
// system's text for the call that failed.
lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

}  // namespace lowmoss::dsp
