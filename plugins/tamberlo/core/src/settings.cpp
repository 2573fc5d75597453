/*
 * Keeps settings values usable and turns folder text into a path. sanitize repairs fields in
 * place: bars outside kBarChoices, non-finite or out-of-range sensitivity and declick, and a key
 * root past 11. resolve_folder strips Unicode white space from both ends of UTF-8 text and falls
 * back to default_folder, which reads the environment, when nothing remains.
 */
#include "tamberlo/core/settings.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "lowmoss/json/utf8.hpp"
#include "platform/environment.hpp"
#include "tamberlo/core/path_text.hpp"

namespace tamberlo {

namespace {

float clamp_or(float value, float low, float high, float fallback) noexcept {
    // Non-finite input takes the fallback rather than a bound, so an infinite declick becomes 2,
    // not 20.
    if (!std::isfinite(value)) return fallback;
    // std::clamp hands the value itself back when it is in range, so -0.0 stays -0.0.
    return std::clamp(value, low, high);
}

// Unicode's White_Space property.
bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
    std::size_t begin = 0;
    while (begin < text.size()) {
        char32_t code = 0;
        const std::size_t length = lowmoss::json::decode_utf8(text, begin, code);
        // A zero length ends the leading scan, just as a character that is not white space does.
        if (length == 0 || !is_white_space(code)) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        // Step back over continuation bytes to the start of the last sequence (at most 4 bytes).
        std::size_t start = end - 1;
        // Example: a trailing U+3000 is E3 80 80, so start moves back over both 80 bytes to E3,
        // three bytes before end.
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0u) == 0x80u) {
            --start;
        }
        char32_t code = 0;
        // The last sequence must decode to exactly the bytes up to end and be white space;
        // otherwise those bytes are kept.
        if (lowmoss::json::decode_utf8(text, start, code) != end - start || !is_white_space(code)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

std::uint32_t slices_per_beat(Division division) noexcept {
    switch (division) {
        case Division::Quarter:
            return 1;
        case Division::Eighth:
            return 2;
        case Division::Sixteenth:
            return 4;
        case Division::EighthTriplet:
            return 3;
        case Division::SixteenthTriplet:
            return 6;
    }
    // Values outside the enumerators count as Sixteenth, matching division_caption's fallback.
    return 4;
}

std::string_view division_caption(Division division) noexcept {
    switch (division) {
        case Division::Quarter:
            return "1/4";
        case Division::Eighth:
            return "1/8";
        case Division::Sixteenth:
            return "1/16";
        case Division::EighthTriplet:
            return "1/8T";
        case Division::SixteenthTriplet:
            return "1/16T";
    }
    return "1/16";
}

void Settings::sanitize() noexcept {
    if (std::find(kBarChoices.begin(), kBarChoices.end(), bars) == kBarChoices.end()) bars = 4;
    sensitivity = clamp_or(sensitivity, 0.0f, 100.0f, 50.0f);
    declick = clamp_or(declick, 0.0f, 20.0f, 2.0f);
    // A root of 14, for example, becomes 2.
    if (key) key->root = static_cast<std::uint8_t>(key->root % 12);
}

std::filesystem::path resolve_folder(std::string_view folder) {
    const std::string_view trimmed = trim_white_space(folder);
    // Text that is empty or all white space means the default folder.
    if (trimmed.empty()) return default_folder();
    return path_from_utf8(trimmed);
}

std::filesystem::path default_folder() {
    // USERPROFILE comes first; with neither it nor HOME set, the folder is left as a relative
    // path.
    if (auto profile = platform::environment_path("USERPROFILE")) return *profile / "Documents" / "Tamberlo";
    if (auto home = platform::environment_path("HOME")) return *home / "Tamberlo";
    return std::filesystem::path("Tamberlo");
}

}  // namespace tamberlo
