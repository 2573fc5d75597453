#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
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

// The file that a plain open of `path` would write: symbolic links followed (a relative link from the
// folder it lies in), so that the rename replaces the linked file and leaves the link a link. A name
// that does not exist yet is the file to create.
lowmoss::Result<std::filesystem::path> write_target(const std::filesystem::path& path) {
    constexpr int kMaxLinks = 40;  // the kernel's own limit for one lookup
    std::filesystem::path target = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat entry {};
        if (::lstat(target.c_str(), &entry) != 0) {
            if (errno == ENOENT) return target;
            return os_error(errno);
        }
        if (!S_ISLNK(entry.st_mode)) return target;
        std::string link(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) return os_error(errno);
        if (static_cast<std::size_t>(length) >= link.size())
            return os_error(ENAMETOOLONG);  // changed under us
        link.resize(static_cast<std::size_t>(length));
        const std::filesystem::path next(link);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return os_error(ELOOP);
}

// Only a regular file is ever replaced: the rename would put a new file in place of a device, a FIFO,
// a socket or a folder. A file that a plain write could not open stays as it is and gives that error:
// the rename alone would replace it whenever its folder is writable.
lowmoss::Result<void> check_replaceable(const std::filesystem::path& target, const struct stat& existing) {
    if (S_ISDIR(existing.st_mode)) return os_error(EISDIR);
    if (!S_ISREG(existing.st_mode)) return lowmoss::make_error(kNotARegularFile);
    // O_NONBLOCK: should the name have become a FIFO since the check, the probe must not wait for it.
    const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (probe < 0) return os_error(errno);
    ::close(probe);
    return {};
}

// The replacement takes over what the old file had: its owner and group where the writer may give
// them (root any, others a group they belong to), then its permissions (after the owner, since a
// change of owner clears the set-id bits). Best effort: the writer's own defaults are still sound.
void take_over_ownership_and_mode(int fd, const struct stat& existing) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
    }
    (void)::fchmod(fd, existing.st_mode & 07777);
}

}  // namespace

lowmoss::Result<void> write_file_atomically(const std::filesystem::path& path,
                                            std::span<const std::uint8_t> bytes) {
    auto resolved = write_target(path);
    if (!resolved.ok()) return resolved.error();
    const std::filesystem::path& target = resolved.value();
    const std::filesystem::path name = target.filename();
    if (name.empty() || name == "." || name == "..") return os_error(EISDIR);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (auto replaceable = check_replaceable(target, existing); !replaceable.ok()) return replaceable;
    }

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporary_sibling(target);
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

    // As if its contents were overwritten in place.
    if (exists) take_over_ownership_and_mode(fd, existing);

    if (!write_all(fd, bytes)) return fail(errno);
    // Flush before the rename, so a crash cannot leave an empty or short file under the final name.
    if (::fsync(fd) != 0) return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) return fail(errno);  // after EINTR the descriptor is gone anyway
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno);
    return {};
}

}  // namespace lowmoss::dsp
