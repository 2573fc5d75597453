/*
 * Creates one directory only when its name is free: true when made, false when the name exists,
 * otherwise the system's message.
 */
#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "create_new.hpp"

namespace tamberlo {

lowmoss::Result<bool> create_new_directory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    const int error = errno;
    // EEXIST covers any entry by that name, including a file.
    if (error == EEXIST) return false;
    return lowmoss::make_error(std::system_category().message(error));
}

}  // namespace tamberlo
