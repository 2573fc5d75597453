#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "create_new.hpp"
#include "lowmoss/windows_text.hpp"

namespace tamberlo {

namespace {

lowmoss::Error os_error(DWORD error) {
    return lowmoss::make_error(lowmoss::windows::error_text(error));
}

// Writes one piece, going on after short writes.
lowmoss::Result<void> write_piece(HANDLE file, std::span<const std::uint8_t> bytes) {
    // WriteFile counts in 32 bits; smaller pieces keep every count in range.
    constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min(bytes.size(), kMaxPiece));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), piece, &written, nullptr)) return os_error(::GetLastError());
        // A file that takes no bytes would make this loop spin.
        if (written == 0) return os_error(ERROR_WRITE_FAULT);
        bytes = bytes.subspan(written);
    }
    return {};
}

lowmoss::Result<void> write_all(HANDLE file, std::span<const std::span<const std::uint8_t>> pieces) {
    for (const std::span<const std::uint8_t> piece : pieces) {
        if (auto written = write_piece(file, piece); !written.ok()) return written;
    }
    return {};
}

}  // namespace

lowmoss::Result<bool> write_new_file(const std::filesystem::path& path,
                                     std::span<const std::span<const std::uint8_t>> pieces) {
    // CREATE_NEW fails on any existing name, so a racing writer's file is never opened, let alone truncated.
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return false;
        return os_error(error);
    }

    lowmoss::Result<void> written = write_all(file, pieces);
    const DWORD close_error = ::CloseHandle(file) ? ERROR_SUCCESS : ::GetLastError();
    if (written.ok() && close_error != ERROR_SUCCESS) written = os_error(close_error);
    if (!written.ok()) {
        // The file is ours (created just now): take it away rather than leave a truncated take.
        ::DeleteFileW(path.c_str());
        return written.error();
    }
    return true;
}

lowmoss::Result<bool> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return write_new_file(path, std::span(&bytes, 1));
}

}  // namespace tamberlo
