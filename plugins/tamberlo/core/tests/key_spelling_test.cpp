#include "tamberlo/core/key_spelling.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tamberlo {
namespace {

Settings in_key(std::optional<SongKey> key) {
    Settings s;
    s.key = key;
    return s;
}

TEST(KeySpelling, SpellsNotesByTheKey) {
    struct Case {
        std::optional<SongKey> key;
        std::uint8_t note;
        const char* name;
    };
    const Case cases[] = {
        {std::nullopt, 63, "D#4"},        // no key: sharps
        {SongKey{0, true}, 63, "Eb4"},    // C minor, relative major Eb
        {SongKey{9, true}, 63, "D#4"},    // A minor, relative major C
        {SongKey{5, false}, 63, "Eb4"},   // F major
        {SongKey{7, false}, 70, "A#4"},   // G major
        {SongKey{10, false}, 61, "Db4"},  // Bb major
        {SongKey{5, false}, 0, "C-1"},    // the lowest note in any key
        {std::nullopt, 127, "G9"},        // the highest
        {SongKey{15, true}, 63, "Eb4"},   // unsanitized root 15 is D# = Eb minor, relative Gb major
        {SongKey{13, false}, 61, "Db4"},  // root 13 is Db major
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spell_note(in_key(c.key), c.note), c.name) << "note " << int(c.note);
    }
}

TEST(KeySpelling, LabelsAllTwentyFourKeys) {
    const char* minor[] = {"C minor",  "C# minor", "D minor",  "Eb minor", "E minor",  "F minor",
                           "F# minor", "G minor",  "G# minor", "A minor",  "Bb minor", "B minor"};
    const char* major[] = {"C major",  "Db major", "D major",  "Eb major", "E major",  "F major",
                           "Gb major", "G major",  "Ab major", "A major",  "Bb major", "B major"};
    for (std::uint8_t root = 0; root < 12; ++root) {
        EXPECT_EQ((SongKey{root, true}.label()), minor[root]);
        EXPECT_EQ((SongKey{root, false}.label()), major[root]);
    }
    EXPECT_EQ((SongKey{14, false}.label()), "D major");
    EXPECT_EQ((SongKey{255, true}.label()), "Eb minor");  // 255 mod 12 = 3
}

}  // namespace
}  // namespace tamberlo
