// Paths and the UTF-8 text that the settings and the editor hold, both ways, one file per platform.
// POSIX paths are bytes and pass unchanged; Windows paths are UTF-16, and their narrow form would be
// in the system's code page, which a folder named outside it does not survive.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tamberlo {

// A UTF-8 text as a path of this platform; ill-formed UTF-8 becomes U+FFFD on Windows.
std::filesystem::path path_from_utf8(std::string_view text);

// The path as UTF-8 text, for the editor to show: the inverse of path_from_utf8. An unpaired
// surrogate in a Windows name becomes U+FFFD.
std::string utf8_from_path(const std::filesystem::path& path);

}  // namespace tamberlo
