/*
 * Creates one directory through the wide Windows call: true when made, false when the name is
 * already taken by anything, else an error.
 */
#include <windows.h>

#include "create_new.hpp"
#include "lowmoss/windows_text.hpp"

namespace tamberlo {

lowmoss::Result<bool> create_new_directory(const std::filesystem::path& path) {
    if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
    return lowmoss::make_error(lowmoss::windows::error_text(error));
}

}  // namespace tamberlo
