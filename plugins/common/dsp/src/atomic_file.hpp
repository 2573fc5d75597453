// Whole-file writes that never leave a partial file under the final name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

// The error of a write whose path leads to something other than a regular file or a folder (a device,
// a FIFO, a socket).
inline constexpr const char* kNotARegularFile = "Not a regular file";

// Writes `bytes` to a new uniquely named temporary file beside the file `path` names, flushes it to disk
// and renames it over that file (an existing file is replaced as a whole and keeps its permissions and,
// where the writer may give them, its owner and group). A symbolic link is followed, as a plain write
// would follow it: the linked file is replaced and the link stays. Only regular files are written: a
// path that leads to a folder fails with the system's "Is a directory", one that leads to anything
// else with kNotARegularFile, and an existing file that a plain write could not open with that
// error; each stays as it is. On any failure the temporary file is removed, `path` is untouched, and
// the error is the operating system's text for the call that failed.
lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes);

}  // namespace lowmoss::dsp
