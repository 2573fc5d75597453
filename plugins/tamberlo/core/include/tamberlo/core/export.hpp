// Exporting a take: the loop, the marked slices and optionally a wavetable into a dated folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "lowmoss/result.hpp"
#include "tamberlo/core/settings.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

// What a successful export wrote.
struct ExportResult {
    std::filesystem::path folder;  // the dated export folder
    std::uint64_t files = 0;       // "loop.wav", the slice files and "wavetable.wav"
    // Why no wavetable was written although the setting was on; absent otherwise.
    std::optional<std::string> warning;
};

inline constexpr const char* kNoSliceSelected = "no slice selected";
inline constexpr const char* kNoClearPitch = "the slice has no clear pitch";

// Writes "loop.wav", every slice marked for export ("s01_C4.wav", "s02.wav", ...) rendered with
// `settings`, and with the `wavetable` setting on "wavetable.wav" from the selected slice (or the
// first marked slice with a note), into a new folder "{date}_{tempo}bpm" inside `output_folder`
// (made when missing). When that name is taken, by an export in the same second at the same tempo
// for instance, the folder gets "_2" up to "_999" instead, so no export ever replaces another's
// files. Stops at the first failure and returns that I/O error alone: files already written stay,
// the file that failed is removed again.
// [thread-safe] Touches nothing but its arguments and the file system.
lowmoss::Result<ExportResult> export_take(const Take& take, const Settings& settings,
                                          const std::filesystem::path& output_folder,
                                          std::optional<std::size_t> selected_slice, std::uint64_t now);

}  // namespace tamberlo
