// Create-new file system operations: they never truncate, replace or write into something that
// exists already, so two writers racing for one name cannot overwrite each other. The platform
// files under platform/ implement them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "lowmoss/result.hpp"

namespace tamberlo {

// Creates the directory `path` (its parent must exist). true: created by this call; false: the
// name exists already (as a directory or anything else). Other failures are the platform's error.
lowmoss::Result<bool> create_new_directory(const std::filesystem::path& path);

// Creates the file `path` anew and writes `bytes` into it. true: written and closed; false: the
// name exists already and nothing was touched. A failure after the file was created removes that
// file again, so no truncated file is left under a valid name.
lowmoss::Result<bool> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The same for a file made of `pieces` one after the other (a header and the samples, say), sent
// with gathered writes so that a caller need not first copy them into one buffer.
lowmoss::Result<bool> write_new_file(const std::filesystem::path& path,
                                     std::span<const std::span<const std::uint8_t>> pieces);

}  // namespace tamberlo
