#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "create_new.hpp"

namespace tamberlo {

namespace {

lowmoss::Error os_error(int error) {
    return lowmoss::make_error(std::system_category().message(error));
}

// Writes everything, going on after short writes and interrupted calls.
lowmoss::Result<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
    // Linux moves at most about 2 GiB per call; smaller pieces keep every count in range.
    constexpr std::size_t kMaxPiece = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kMaxPiece);
        const ssize_t written = ::write(fd, bytes.data(), piece);
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        // A regular file that takes no bytes would make this loop spin.
        if (written == 0) return os_error(EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

lowmoss::Result<bool> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return os_error(errno);
    }

    lowmoss::Result<void> written = write_all(fd, bytes);
    // close() can be the first to report a failed write (for example on a network file system).
    const int close_error = ::close(fd) == 0 ? 0 : errno;
    if (written.ok() && close_error != 0 && close_error != EINTR) written = os_error(close_error);
    if (!written.ok()) {
        // The file is ours (created just now): take it away rather than leave a truncated take.
        ::unlink(path.c_str());
        return written.error();
    }
    return true;
}

}  // namespace tamberlo
