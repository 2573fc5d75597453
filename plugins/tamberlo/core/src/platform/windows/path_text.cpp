/*
 * Converts between UTF-8 text and Windows paths, which hold UTF-16 natively, through lowmoss's
 * converters in both directions.
 */
#include "tamberlo/core/path_text.hpp"

#include "lowmoss/windows_text.hpp"

namespace tamberlo {

std::filesystem::path path_from_utf8(std::string_view text) {
    return std::filesystem::path(lowmoss::windows::utf16_from_utf8(text));
}

std::string utf8_from_path(const std::filesystem::path& path) {
    return lowmoss::windows::utf8_from_utf16(path.native());
}

}  // namespace tamberlo
