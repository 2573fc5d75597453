// The names that exports and kept takes are written under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "lowmoss/result.hpp"

namespace tamberlo {

// A tempo with no decimals, an exact tie going to the even neighbour (120.5 -> "120", 121.5 -> "122").
std::string tempo_word(double tempo);

// "{date}_{tempo}bpm": the dated export folder's first name.
std::string export_folder_name(std::uint64_t now, double tempo);

// "sNN_{note}.wav", or "sNN.wav" without a note; the position counts from 1 and widens past 99.
std::string slice_file_name(std::size_t position, std::optional<std::string_view> note);

// "{date}_{tempo}bpm_{bars}bar" plus "s" unless bars is exactly 1.
std::string take_file_stem(std::uint64_t now, double tempo, std::uint32_t bars);

// The sample rate that WAV files carry: rounded half away from zero and saturated into 32 bits.
std::uint32_t wav_sample_rate(float sample_rate);

// Tries `{stem}{extension}`, then `{stem}_2{extension}` up to `{stem}_999{extension}` inside
// `folder`. `create` makes the entry anew and answers true when it did, false when the name is taken;
// its error ends the search at once. Returns the path created; when all 999 names are taken, the
// error "too many {what} with the same name".
lowmoss::Result<std::filesystem::path> claim_free_name(
    const std::filesystem::path& folder, std::string_view stem, std::string_view extension,
    std::string_view what, const std::function<lowmoss::Result<bool>(const std::filesystem::path&)>& create);

// Makes `folder` and every missing folder above it; an existing folder is used as it is. A path
// holding a NUL character fails: the operating system would cut it short and write elsewhere.
lowmoss::Result<void> make_folders(const std::filesystem::path& folder);

}  // namespace tamberlo
