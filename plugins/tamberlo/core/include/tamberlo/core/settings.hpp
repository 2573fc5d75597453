// The user's options, saved with the host project: defaults, sanitizing, the output folder and
// the JSON text form.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lowmoss/result.hpp"

namespace tamberlo {

// How a take is sliced.
enum class Mode : std::uint8_t { Grid, Transient };

// The grid step in Grid mode.
enum class Division : std::uint8_t { Quarter, Eighth, Sixteenth, EighthTriplet, SixteenthTriplet };

// Slices per beat: 1, 2, 4, 3 and 6.
std::uint32_t slices_per_beat(Division division) noexcept;

// The option caption: "1/4", "1/8", "1/16", "1/8T", "1/16T".
std::string_view division_caption(Division division) noexcept;

// The bar counts a capture can be asked for, as the editor offers them.
inline constexpr std::array<std::uint32_t, 5> kBarChoices{1, 2, 4, 8, 16};

// The song key; it decides whether note names are written with sharps or flats.
struct SongKey {
    std::uint8_t root = 0;  // pitch class, 0 = C ... 11 = B after sanitizing
    bool minor = false;

    // The key's name as the editor shows it (defined with the key spelling).
    std::string label() const;

    bool operator==(const SongKey&) const = default;
};

struct Settings {
    std::uint32_t bars = 4;
    Mode mode = Mode::Grid;
    Division division = Division::Sixteenth;
    float sensitivity = 50.0f;
    float declick = 2.0f;  // milliseconds
    bool normalize = true;
    bool trim = true;
    bool wavetable = false;
    bool keep_takes = true;
    std::string folder;  // as typed, UTF-8; blank means the default folder
    std::optional<SongKey> key;

    // Brings every field into range, in place: bars to one of kBarChoices (else 4), sensitivity to
    // [0, 100] (non-finite: 50), declick to [0, 20] (non-finite: 2), the key root modulo 12.
    // The folder is left exactly as it is.
    void sanitize() noexcept;

    // One line of JSON, byte for byte the saved form; cannot fail.
    std::string to_json() const;

    // The whole record from its JSON form (object or positional array), or a rejection; form and
    // type only, no range checks (sanitize does those).
    static lowmoss::Result<Settings> from_json(std::string_view text);

    // Field by field; a NaN float never equals itself, so it always counts as a change.
    bool operator==(const Settings&) const = default;
};

// The output folder: the text trimmed of Unicode white space at both ends, or default_folder()
// when nothing is left. Creates nothing.
std::filesystem::path resolve_folder(std::string_view folder);

// USERPROFILE/Documents/Tamberlo if USERPROFILE exists (even empty), else HOME/Tamberlo, else the
// relative path Tamberlo. Creates nothing.
std::filesystem::path default_folder();

}  // namespace tamberlo
