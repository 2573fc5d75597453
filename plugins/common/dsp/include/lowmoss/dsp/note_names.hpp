// MIDI note numbers as note names with octave (C4, Db4, F#1), and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lowmoss::dsp {

// The name of `note` modulo 12 (flat names when `flats`, else sharp names) followed by the octave
// note / 12 - 1, so 60 is "C4" and 0 is "C-1". Every value 0..255 is named (255 is "D#20").
std::string note_name(std::uint8_t note, bool flats);

// note_name(note, false).
std::string note_name_sharp(std::uint8_t note);

// Reads a name such as "C4", " db4 ", "F#-1" or "C04": Unicode white space trimmed, the letter name
// case-insensitive (sharp or flat spelling), an octave with an optional minus. Only notes 0..127 are
// returned (C-1 to G9); anything else, including E#, Cb, inner spaces or signs, gives nothing.
std::optional<std::uint8_t> parse_note_name(std::string_view text);

}  // namespace lowmoss::dsp
