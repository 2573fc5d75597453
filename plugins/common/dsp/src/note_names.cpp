#include "lowmoss/dsp/note_names.hpp"

#include <array>
#include <charconv>
#include <cstddef>

namespace lowmoss::dsp {
namespace {

constexpr std::array<std::string_view, 12> kSharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<std::string_view, 12> kFlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};

// Unicode White_Space code points.
constexpr bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes one well-formed UTF-8 sequence at the start of `text`; returns its code point and length,
// or length 0 when the bytes there are not well-formed (such bytes are never white space).
struct Decoded {
    char32_t code_point;
    std::size_t length;
};

Decoded decode_utf8(std::string_view text) {
    if (text.empty()) return {0, 0};
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        length = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

std::string_view trim_unicode_space(std::string_view text) {
    while (!text.empty()) {
        const Decoded d = decode_utf8(text);
        if (d.length == 0 || !is_unicode_space(d.code_point)) break;
        text.remove_prefix(d.length);
    }
    while (!text.empty()) {
        // Back up to the lead byte of the last sequence (at most four bytes).
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const Decoded d = decode_utf8(text.substr(start));
        if (d.length != text.size() - start || !is_unicode_space(d.code_point)) break;
        text.remove_suffix(d.length);
    }
    return text;
}

constexpr char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    }
    return true;
}

std::optional<int> pitch_class_of(std::string_view name) {
    for (const auto& table : {kSharpNames, kFlatNames}) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (equals_ignoring_ascii_case(name, table[i])) return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string note_name(std::uint8_t note, bool flats) {
    const auto& names = flats ? kFlatNames : kSharpNames;
    std::string text(names[note % 12]);
    const int octave = note / 12 - 1;
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, octave).ptr;
    text.append(digits, end);
    return text;
}

std::string note_name_sharp(std::uint8_t note) {
    return note_name(note, false);
}

std::optional<std::uint8_t> parse_note_name(std::string_view text) {
    text = trim_unicode_space(text);
    const std::size_t split = text.find_first_of("-0123456789");
    if (split == std::string_view::npos || split == 0) return std::nullopt;

    const std::optional<int> pitch_class = pitch_class_of(text.substr(0, split));
    if (!pitch_class) return std::nullopt;

    // from_chars takes exactly an optional minus and one or more digits (no plus, no blanks) and
    // reports values outside the 32-bit range.
    const std::string_view octave_text = text.substr(split);
    std::int32_t octave = 0;
    const auto [ptr, ec] =
        std::from_chars(octave_text.data(), octave_text.data() + octave_text.size(), octave);
    if (ec != std::errc() || ptr != octave_text.data() + octave_text.size()) return std::nullopt;

    const std::int64_t note = (std::int64_t{octave} + 1) * 12 + *pitch_class;
    if (note < 0 || note > 127) return std::nullopt;
    return static_cast<std::uint8_t>(note);
}

}  // namespace lowmoss::dsp
