#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "atomic_file.hpp"
#include "temporary_name.hpp"

namespace lowmoss::dsp {
namespace {

lowmoss::Error os_error(int code) {
    return lowmoss::make_error(std::system_category().message(code));
}

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {  // no progress and no error: never loop forever
            errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return os_error(EISDIR);

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporary_sibling(path);
        // Exclusive create, like mkstemp, but with 0666 so the finished file gets the permissions (after
        // the umask) that a plain create would give it; mkstemp's 0600 would carry over to the result.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return os_error(errno);
    }
    if (fd < 0) return os_error(EEXIST);

    auto fail = [&](int code) -> lowmoss::Result<void> {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return os_error(code);
    };

    // A replaced file keeps its permissions, as it would if its contents were overwritten in place.
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        (void)::fchmod(fd, existing.st_mode & 07777);  // best effort: the default mode is still sound
    }

    if (!write_all(fd, bytes)) return fail(errno);
    // Flush before the rename, so a crash cannot leave an empty or short file under the final name.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);  // after EINTR the descriptor is gone anyway
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
    return {};
}

}  // namespace lowmoss::dsp
