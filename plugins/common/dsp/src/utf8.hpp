// UTF-8 decoding and Unicode white space for the library's text readers (private).
#pragma once

#include <cstddef>
#include <string_view>

namespace lowmoss::dsp::utf8 {

// Unicode White_Space code points.
constexpr bool is_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;  // 0: the bytes at the start are not well-formed UTF-8
};

// The first code point of `text`. Overlong forms, surrogates, values above U+10FFFF and cut-off
// sequences are not well-formed.
constexpr CodePoint first(std::string_view text) noexcept {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return {};
        value = (value << 6) | (b & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

constexpr bool is_valid(std::string_view text) noexcept {
    while (!text.empty()) {
        const CodePoint c = first(text);
        if (c.length == 0) return false;
        text.remove_prefix(c.length);
    }
    return true;
}

// Drops leading Unicode white space from valid UTF-8.
constexpr std::string_view skip_space(std::string_view text) noexcept {
    while (!text.empty()) {
        const CodePoint c = first(text);
        if (c.length == 0 || !is_space(c.value)) break;
        text.remove_prefix(c.length);
    }
    return text;
}

// The leading run of non-white-space code points of valid UTF-8.
constexpr std::string_view leading_word(std::string_view text) noexcept {
    std::size_t end = 0;
    while (end < text.size()) {
        const CodePoint c = first(text.substr(end));
        if (c.length == 0 || is_space(c.value)) break;
        end += c.length;
    }
    return text.substr(0, end);
}

}  // namespace lowmoss::dsp::utf8
