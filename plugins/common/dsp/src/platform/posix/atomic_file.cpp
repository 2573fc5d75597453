#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <system_error>

namespace lowmoss::dsp {
namespace {

lowmoss::Error os_error(int code) {
    return lowmoss::make_error(std::system_category().message(code));
}

std::uint64_t mix(std::uint64_t z) {  // splitmix64 finaliser
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// ".<name>.<6 random characters>.tmp": hidden, clearly not a finished file, and short enough for the
// folder's name limit even when <name> is long. O_EXCL on creation makes it unique; the randomness
// only keeps retries rare.
std::string temporary_name(const std::string& name, int attempt) {
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::uint64_t bits =
        mix(now ^ mix(static_cast<std::uint64_t>(::getpid()) << 32 ^
                      counter.fetch_add(1, std::memory_order_relaxed) ^ static_cast<std::uint64_t>(attempt)));
    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    std::size_t keep = std::min<std::size_t>(name.size(), 200);
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    std::string temp = ".";
    temp.append(name, 0, keep);
    temp.push_back('.');
    for (int i = 0; i < 6; ++i, bits /= kAlphabet.size()) temp.push_back(kAlphabet[bits % kAlphabet.size()]);
    temp.append(".tmp");
    return temp;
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
    const std::string name = path.filename().native();
    if (name.empty() || name == "." || name == "..") return os_error(EISDIR);
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder / temporary_name(name, attempt);
        // 0666 so the finished file gets the permissions (after umask) a plain create would give it.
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
