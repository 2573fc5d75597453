/*
 * Converts between MIDI note numbers and names such as C#4 or Bb-1. note_name picks the sharp or
 * flat spelling of the pitch class and appends the octave, so note 60 gives C4. parse_note_name
 * trims Unicode space and splits the name from the octave at the first minus sign or digit. It
 * then matches the name against both tables ignoring ASCII case, and rejects any result outside 0
 * to 127.
 */
#include "lowmoss/dsp/note_names.hpp"

#include <array>
#include <charconv>
#include <cstddef>

#include "utf8.hpp"

namespace lowmoss::dsp {
namespace {

constexpr std::array<std::string_view, 12> kSharpNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                          "F#", "G",  "G#", "A",  "A#", "B"};
constexpr std::array<std::string_view, 12> kFlatNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                         "Gb", "G",  "Ab", "A",  "Bb", "B"};

// Unicode white space off both ends; bytes that are not well-formed UTF-8 are never white space.
std::string_view trim_unicode_space(std::string_view text) {
    text = utf8::skip_space(text);
    while (!text.empty()) {
        // Back up to the lead byte of the last sequence (at most four bytes).
        std::size_t start = text.size() - 1;
        while (start > 0 && text.size() - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
            --start;
        }
        const utf8::CodePoint last = utf8::first(text.substr(start));
        // Stops when the tail is not exactly one whole decoded sequence (malformed bytes) or is
        // not white space.
        if (last.length != text.size() - start || !utf8::is_space(last.value)) break;
        text.remove_suffix(last.length);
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
            // The sharp table is searched first, and the natural names give the same index in
            // either table; "bb" matches Bb at 10, while "E#" matches nothing.
            if (equals_ignoring_ascii_case(name, table[i])) return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string note_name(std::uint8_t note, bool flats) {
    const auto& names = flats ? kFlatNames : kSharpNames;
    // Any byte gets a name, including values above 127; 255 gives D#20.
    std::string text(names[note % 12]);
    const int octave = note / 12 - 1;
    char digits[8];
    // The octave lies between -1 and 20, so eight bytes always hold it.
    const auto end = std::to_chars(digits, digits + sizeof digits, octave).ptr;
    text.append(digits, end);
    return text;
}

std::string note_name_sharp(std::uint8_t note) {
    return note_name(note, false);
}

std::optional<std::uint8_t> parse_note_name(std::string_view text) {
    text = trim_unicode_space(text);
    // A split at 0 means there is no name, as in "4"; "C#-1" splits into "C#" and "-1".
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

    // 64-bit arithmetic keeps (octave + 1) * 12 from overflowing for any 32-bit octave. A-1 gives
    // 9, G9 gives 127, and G#9 gives 128, which is rejected.
    const std::int64_t note = (std::int64_t{octave} + 1) * 12 + *pitch_class;
    if (note < 0 || note > 127) return std::nullopt;
    return static_cast<std::uint8_t>(note);
}

}  // namespace lowmoss::dsp
