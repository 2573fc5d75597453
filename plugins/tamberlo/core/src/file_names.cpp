/*
 * Builds the names that exports and kept takes are written under, and claims those names on disk.
 * A take's stem starts with the dated export folder name, so a folder and its takes carry the same
 * date and tempo. claim_free_name leaves the actual creation to the caller's function, and the
 * first name that function manages to create is the one kept.
 */
#include "file_names.hpp"

#include <system_error>
#include <utility>

#include "lowmoss/format.hpp"
#include "lowmoss/numeric.hpp"
#include "tamberlo/core/date_stamp.hpp"

namespace tamberlo {

using lowmoss::format_fixed;
using lowmoss::format_padded;

std::string tempo_word(double tempo) {
    return format_fixed(tempo, 0);
}

std::string export_folder_name(std::uint64_t now, double tempo) {
    std::string name = date_stamp(now);
    name += '_';
    name += tempo_word(tempo);
    name += "bpm";
    return name;
}

std::string slice_file_name(std::size_t position, std::optional<std::string_view> note) {
    std::string name = "s";
    // Position 3 gives "s03", so with note "C4" the name is "s03_C4.wav".
    name += format_padded(position, 2);
    if (note) {
        name += '_';
        name += *note;
    }
    name += ".wav";
    return name;
}

std::string take_file_stem(std::uint64_t now, double tempo, std::uint32_t bars) {
    std::string stem = export_folder_name(now, tempo);
    stem += '_';
    stem += std::to_string(bars);
    // One bar gives "_1bar", while 4 gives "_4bars" and 0 gives "_0bars".
    stem += bars == 1 ? "bar" : "bars";
    return stem;
}

std::uint32_t wav_sample_rate(float sample_rate) {
    return lowmoss::round_saturating_unsigned<std::uint32_t>(sample_rate);
}

lowmoss::Result<std::filesystem::path> claim_free_name(
    const std::filesystem::path& folder, std::string_view stem, std::string_view extension,
    std::string_view what, const std::function<lowmoss::Result<bool>(const std::filesystem::path&)>& create) {
    constexpr int kLastSuffix = 999;
    for (int number = 1; number <= kLastSuffix; ++number) {
        std::string name(stem);
        // The first try has no suffix, so the sequence is stem, stem_2 … stem_999; no name ends in
        // "_1".
        if (number > 1) {
            name += '_';
            name += std::to_string(number);
        }
        name += extension;
        std::filesystem::path path = folder / name;
        lowmoss::Result<bool> created = create(path);
        // A failed create ends the search; no later name is tried.
        if (!created.ok()) return created.error();
        // False means the name was taken, so the loop moves on to the next number.
        if (*created) return path;
    }
    std::string message = "too many ";
    message += what;
    message += " with the same name";
    return lowmoss::make_error(std::move(message));
}

lowmoss::Result<void> make_folders(const std::filesystem::path& folder) {
    if (folder.native().find('\0') != std::filesystem::path::string_type::npos) {
        return lowmoss::make_error("Invalid folder name: it holds a NUL character");
    }
    // The error_code overload turns failure into a Result instead of an exception, and an existing
    // folder is not an error.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return lowmoss::make_error(error.message());
    return {};
}

}  // namespace tamberlo
