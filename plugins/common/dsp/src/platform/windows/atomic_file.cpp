#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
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

}  // namespace

lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return os_error(ERROR_DIRECTORY);

    std::filesystem::path temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = temporary_sibling(path);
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
    if (!::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail(::GetLastError());
    }
    return {};
}

}  // namespace lowmoss::dsp
