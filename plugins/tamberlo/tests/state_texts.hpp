// The texts a fresh Tamberlo instance saves, byte for byte, and the state stream around a text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tamberlo::testing {

constexpr std::string_view kDefaultSettingsJson =
    R"({"bars":4,"mode":"Grid","division":"Sixteenth","sensitivity":50.0,"declick":2.0,"normalize":true,)"
    R"("trim":true,"wavetable":false,"keep_takes":true,"folder":"","key":null})";
constexpr std::string_view kFreshStateText =
    R"({"version":"0.4.0","params":{"bypass":{"bool":false}},"fields":{"editor":"{\"size\":[1040,680]}",)"
    R"("tamberlo-settings":"{\"bars\":4,\"mode\":\"Grid\",\"division\":\"Sixteenth\",\"sensitivity\":50.0,)"
    R"(\"declick\":2.0,\"normalize\":true,\"trim\":true,\"wavetable\":false,\"keep_takes\":true,)"
    R"(\"folder\":\"\",\"key\":null}"}})";

// The state stream: `length` as 8 little-endian bytes, then `text`.
inline std::vector<std::uint8_t> container(std::uint64_t length, std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}
inline std::vector<std::uint8_t> container(std::string_view text) {
    return container(text.size(), text);
}

}  // namespace tamberlo::testing
