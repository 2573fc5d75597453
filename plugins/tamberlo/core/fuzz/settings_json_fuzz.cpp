// Any byte string: reading settings never crashes, and every accepted record, written again and
// read again, is the same record (floats to the bit) with the same text. A record holding an
// infinity is written with null, which must then be rejected.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tamberlo/core/settings.hpp"

namespace {

bool same_bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto read = tamberlo::Settings::from_json(text);
    if (!read) return 0;
    const tamberlo::Settings& settings = *read;
    const std::string written = settings.to_json();
    auto again = tamberlo::Settings::from_json(written);
    if (!std::isfinite(settings.sensitivity) || !std::isfinite(settings.declick)) {
        if (again) std::abort();
        return 0;
    }
    if (!again || !(*again == settings) || !same_bits(again->sensitivity, settings.sensitivity) ||
        !same_bits(again->declick, settings.declick) || again->to_json() != written) {
        std::abort();
    }
    return 0;
}
