// Keeping takes: every capture as one WAV file in the "takes" folder, never replacing a file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "lowmoss/result.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

inline constexpr const char* kTakesFolder = "takes";

// Writes the take as "{date}_{tempo}bpm_{bars}bar(s).wav" into "takes" inside `output_folder`
// (made when missing), or under the first free name with "_2" up to "_999". Names are claimed with
// create-new opening, so saves racing for one name never overwrite each other. Returns the full
// path written. When all 999 names exist: "too many takes with the same name", nothing written. A
// write that fails part-way removes the file it created and returns the error.
// [thread-safe] Touches nothing but its arguments and the file system.
lowmoss::Result<std::filesystem::path> save_take(const Take& take, const std::filesystem::path& output_folder,
                                                 std::uint64_t now);

}  // namespace tamberlo
