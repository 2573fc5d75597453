// What the settings need from the operating system, one file per platform.
#pragma once

#include <filesystem>
#include <optional>

namespace tamberlo::platform {

// The value of an environment variable as a path, or nothing when it is not set (set but empty
// gives an empty path).
std::optional<std::filesystem::path> environment_path(const char* name);

}  // namespace tamberlo::platform
