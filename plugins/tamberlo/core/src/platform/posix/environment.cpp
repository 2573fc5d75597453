/*
 * Reads an environment variable on POSIX as a path, its bytes passed on unchanged.
 */
#include "platform/environment.hpp"

#include <cstdlib>
#include <string>

namespace tamberlo::platform {

std::optional<std::filesystem::path> environment_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    // The text is copied out of getenv's storage into the path.
    return std::filesystem::path(std::string(value));
}

}  // namespace tamberlo::platform
