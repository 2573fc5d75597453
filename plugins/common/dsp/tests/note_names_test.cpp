/*
 * Checks conversion between MIDI note numbers and names such as C#4 or Db4 in both directions.
 * note_name and note_name_sharp write sharps or flats with an octave where note 0 is C-1.
 * parse_note_name accepts case-insensitive names surrounded by ASCII or Unicode whitespace and
 * rejects any name outside 0 to 127. A final loop checks that every written name from 0 to 127
 * parses back to its number.
 */
#include <string>

#include <gtest/gtest.h>

#include "lowmoss/dsp/note_names.hpp"

namespace lowmoss::dsp {
namespace {

TEST(NoteName, WritesSharpsAndFlatsWithOctave) {
    struct Case {
        int note;
        const char* sharp;
        const char* flat;
    };
    // The octave is note/12 − 1 and the letter comes from note % 12. For 255: 255/12 = 21
    // remainder 3, giving D#20 or Eb20. Writing goes past 127, where parsing stops, and white keys
    // are named the same in both spellings.
    for (const Case c :
         {Case{0, "C-1", "C-1"}, Case{1, "C#-1", "Db-1"}, Case{11, "B-1", "B-1"}, Case{12, "C0", "C0"},
          Case{60, "C4", "C4"}, Case{61, "C#4", "Db4"}, Case{63, "D#4", "Eb4"}, Case{66, "F#4", "Gb4"},
          Case{68, "G#4", "Ab4"}, Case{70, "A#4", "Bb4"}, Case{127, "G9", "G9"}, Case{128, "G#9", "Ab9"},
          Case{132, "C10", "C10"}, Case{255, "D#20", "Eb20"}}) {
        SCOPED_TRACE(c.note);
        const auto note = static_cast<std::uint8_t>(c.note);
        EXPECT_EQ(note_name(note, false), c.sharp);
        EXPECT_EQ(note_name(note, true), c.flat);
        EXPECT_EQ(note_name_sharp(note), c.sharp);
    }
}

TEST(ParseNoteName, AcceptsNamesWithOctave) {
    struct Case {
        const char* text;
        int note;
    };
    // Letter and accidental ignore case, so db, DB and dB all read as Db. The octave may carry
    // leading zeros and a sign on zero: C-0 is octave 0, note 12, and C-001 is octave −1, note 0.
    for (const Case c : {Case{"C4", 60}, Case{" db4 ", 61}, Case{"DB4", 61}, Case{"dB4", 61}, Case{"c#4", 61},
                         Case{"C-1", 0}, Case{"C-0", 12}, Case{"C04", 60}, Case{"C-001", 0}, Case{"G9", 127},
                         Case{"B-1", 11}, Case{"bb-1", 10}, Case{"\t\n\v\f\rA4\r\n", 69},
                         // U+00A0, U+2003, U+3000 before; U+0085, U+2029, U+202F after.
                         Case{"\u00a0\u2003\u3000Eb2\u0085\u2029\u202f", 39}}) {
        SCOPED_TRACE(c.text);
        const auto note = parse_note_name(c.text);
        ASSERT_TRUE(note.has_value());
        EXPECT_EQ(*note, c.note);
    }
}

TEST(ParseNoteName, RejectsEverythingElse) {
    // Rejects names outside 0 to 127: G#9 is 128 and C-2 is −12. It also rejects enharmonics that
    // cross a letter, such as E# or Cb, and whitespace or signs inside a name. Octaves that would
    // overflow a 32-bit integer are rejected rather than wrapped.
    for (const char* text : {"G#9",
                             "Ab9",
                             "C-2",
                             "B-2",
                             "C",
                             "4",
                             "-1",
                             "",
                             "   ",
                             "C4x",
                             "C-",
                             "C--1",
                             "E#4",
                             "B#4",
                             "Cb4",
                             "Fb4",
                             "H4",
                             "C##4",
                             "C 4",
                             "C+4",
                             "+C4",
                             "C\u00a04",
                             "C10",
                             "C123456789",
                             "C2147483647",
                             "C2147483648",
                             "C-2147483648",
                             "C-2147483649",
                             "C99999999999999999999",
                             "C4\u200b",  // zero-width space is no space
                             "\xff"
                             "C4",
                             "C4\xc2",
                             "\xe2\x80"
                             "C4",
                             "C\xef\xbc\x94"}) {  // stray bytes, full-width digit
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_note_name(text).has_value());
    }
    // The three-character string keeps a trailing NUL after C4, which must be rejected even though
    // a reader that stops at the NUL would see only C4.
    EXPECT_FALSE(parse_note_name(std::string("C4\0", 3)).has_value());
}

TEST(ParseNoteName, ReadsBackEveryWrittenNote) {
    for (int note = 0; note <= 127; ++note) {
        for (const bool flats : {false, true}) {
            // Both spellings are tried, so each of the 128 sharp and flat names must read back to
            // the same number.
            const auto name = note_name(static_cast<std::uint8_t>(note), flats);
            const auto parsed = parse_note_name(name);
            ASSERT_TRUE(parsed.has_value()) << name;
            EXPECT_EQ(*parsed, note) << name;
        }
    }
}

}  // namespace
}  // namespace lowmoss::dsp
