#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <string>
#include <system_error>

#include "atomic_file.hpp"
#include "temporary_name.hpp"

namespace lowmoss::dsp {
namespace {

lowmoss::Error os_error(DWORD code) {
    return lowmoss::make_error(std::system_category().message(static_cast<int>(code)));
}

bool write_all(HANDLE file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
        if (written == 0) {  // no progress and no error: never loop forever
            ::SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

// The file that a plain open of `path` for writing would write, or that open's error: an existing
// file that may not be written (read-only, no write access) stays as it is, where the rename alone
// would replace it, and so would a device or a pipe. A symbolic link is followed, so the linked file
// is replaced and the link stays.
lowmoss::Result<std::filesystem::path> write_target(const std::filesystem::path& path) {
    const HANDLE existing =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Nothing there yet (or no folder: creating the temporary file reports that).
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return path;
        return os_error(error);
    }
    // Only a file on disk is replaced: a device or a pipe that the path names stays as it is.
    if (::GetFileType(existing) != FILE_TYPE_DISK) {
        ::CloseHandle(existing);
        return lowmoss::make_error(kNotARegularFile);
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    std::filesystem::path target = path;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        std::wstring final_path(MAX_PATH, L'\0');
        DWORD length = ::GetFinalPathNameByHandleW(
            existing, final_path.data(), static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
        if (length >= final_path.size()) {  // the size it needs, terminator included
            final_path.resize(length);
            length = ::GetFinalPathNameByHandleW(existing, final_path.data(),
                                                 static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
        }
        if (length == 0 || length >= final_path.size()) {
            const DWORD error = length == 0 ? ::GetLastError() : ERROR_INSUFFICIENT_BUFFER;
            ::CloseHandle(existing);
            return os_error(error);
        }
        final_path.resize(length);
        target = final_path;
    }
    ::CloseHandle(existing);
    return target;
}

}  // namespace

lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
    if (const std::filesystem::path name = path.filename(); name.empty() || name == "." || name == "..") {
        return os_error(ERROR_DIRECTORY);
    }
    auto resolved = write_target(path);
    if (!resolved.ok()) return resolved.error();
    const std::filesystem::path& target = resolved.value();

    std::filesystem::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = temporary_sibling(target);
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return os_error(error);
        }
    }
    if (file == INVALID_HANDLE_VALUE) return os_error(ERROR_FILE_EXISTS);

    auto fail = [&](DWORD code) -> lowmoss::Result<void> {
        if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
        ::DeleteFileW(temp.c_str());
        return os_error(code);
    };

    if (!write_all(file, bytes)) return fail(::GetLastError());
    // Flush before the rename, so a crash cannot leave an empty or short file under the final name.
    if (!::FlushFileBuffers(file)) return fail(::GetLastError());
    const BOOL closed = ::CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    if (!closed) return fail(::GetLastError());
    if (!::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail(::GetLastError());
    }
    return {};
}

}  // namespace lowmoss::dsp
