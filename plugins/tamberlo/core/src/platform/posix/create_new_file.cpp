#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

#include "create_new.hpp"

namespace tamberlo {

namespace {

lowmoss::Error os_error(int error) {
    return lowmoss::make_error(std::system_category().message(error));
}

// Writes all the pieces in order, going on after short writes and interrupted calls.
lowmoss::Result<void> write_all(int fd, std::span<const std::span<const std::uint8_t>> pieces) {
    // Linux moves at most about 2 GiB per call; smaller calls keep every count in range.
    constexpr std::size_t kMaxCall = std::size_t{1} << 30;
    constexpr std::size_t kMaxVectors = 16;
    std::size_t piece = 0;   // the first piece not written completely
    std::size_t offset = 0;  // how much of it is written
    for (;;) {
        while (piece < pieces.size() && offset == pieces[piece].size()) {
            ++piece;
            offset = 0;
        }
        if (piece == pieces.size()) return {};

        std::array<iovec, kMaxVectors> vectors{};
        std::size_t count = 0;
        std::size_t total = 0;
        for (std::size_t i = piece; i < pieces.size() && count < kMaxVectors && total < kMaxCall; ++i) {
            const std::span<const std::uint8_t> rest = pieces[i].subspan(i == piece ? offset : 0);
            const std::size_t length = std::min(rest.size(), kMaxCall - total);
            if (length == 0) continue;
            // writev only reads the memory; iovec has no const form.
            vectors[count++] = iovec{const_cast<std::uint8_t*>(rest.data()), length};
            total += length;
        }
        const ssize_t written = ::writev(fd, vectors.data(), static_cast<int>(count));
        if (written < 0) {
            if (errno == EINTR) continue;
            return os_error(errno);
        }
        // A regular file that takes no bytes would make this loop spin.
        if (written == 0) return os_error(EIO);
        for (auto left = static_cast<std::size_t>(written); left > 0 && piece < pieces.size();) {
            const std::size_t step = std::min(left, pieces[piece].size() - offset);
            offset += step;
            left -= step;
            if (offset == pieces[piece].size()) {
                ++piece;
                offset = 0;
            }
        }
    }
}

}  // namespace

lowmoss::Result<bool> write_new_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    return write_new_file(path, std::span(&bytes, 1));
}

lowmoss::Result<bool> write_new_file(const std::filesystem::path& path,
                                     std::span<const std::span<const std::uint8_t>> pieces) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        return os_error(errno);
    }

    lowmoss::Result<void> written = write_all(fd, pieces);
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
