// Writing texts into the fixed char arrays of CLAP records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace lowmoss::clap {

// Copies as much of `text` as fits with its terminating NUL; false when nothing fits at all.
inline bool copy_c_text(char* out, size_t capacity, std::string_view text) noexcept {
    if (out == nullptr || capacity == 0) return false;
    const size_t length = std::min(text.size(), capacity - 1);
    if (length > 0) std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return true;
}

}  // namespace lowmoss::clap
