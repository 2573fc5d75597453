#include "platform/environment.hpp"

#include <cstdlib>
#include <string>

#include "lowmoss/windows_text.hpp"

namespace tamberlo::platform {

// The wide environment: a profile folder such as C:\Users\José survives intact, which the narrow one
// (in the system's code page) does not promise.
std::optional<std::filesystem::path> environment_path(const char* name) {
    const std::wstring wide_name = lowmoss::windows::utf16_from_utf8(name);
    const wchar_t* value = ::_wgetenv(wide_name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::filesystem::path(std::wstring(value));
}

}  // namespace tamberlo::platform
