/*
 * Tests the JSON writer. quote escapes only the double quote, the backslash and control bytes
 * below 0x20, and leaves slash, DEL and multibyte UTF-8 as they are; the append functions extend
 * an existing buffer. Random strings of edge code points read back unchanged through Reader.
 */
#include "lowmoss/json/writer.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "lowmoss/json/reader.hpp"
#include "lowmoss/json/utf8.hpp"

namespace lowmoss::json {
namespace {

using namespace std::string_literals;

TEST(JsonWriter, EscapesOnlyQuoteBackslashAndControlBytes) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {"\0\x01\x0b\x0e\x1f"s, R"("\u0000\u0001\u000b\u000e\u001f")"},
        {"/\x7f", "\"/\x7f\""},
        {"caf\u00e9 \U0001F600", "\"caf\u00e9 \U0001F600\""},
    };
    for (const Case& c : cases) EXPECT_EQ(quote(c.text), c.json);

    std::string out = "x";
    append_string(out, "y");
    // The largest 64-bit value is written in full, and 0 follows with no separator.
    append_unsigned(out, 18446744073709551615u);
    append_unsigned(out, 0);
    EXPECT_EQ(out, "x\"y\"184467440737095516150");
}

TEST(JsonWriter, EveryValidTextReadsBackUnchanged) {
    // The fixed seed 5 makes every run draw the same 500 strings.
    std::minstd_rand random(5);
    // The pool holds the last and first code points of each UTF-8 length (0x7f/0x80, 0x7ff/0x800,
    // 0xffff/0x10000) and the highest, 0x10ffff.
    const char32_t pool[] = {0,    1,    0x1f,  '"',   '\\',   '/',    'a',     0x7f,
                             0x80, 0xe9, 0x7ff, 0x800, 0xfffd, 0xffff, 0x10000, 0x10ffff};
    for (int round = 0; round < 500; ++round) {
        std::string text;
        // From 0 to 11 code points, so the empty string is drawn too.
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) append_utf8(text, pool[random() % std::size(pool)]);
        const std::string json = quote(text);
        Reader reader(json);
        auto event = reader.next();
        ASSERT_TRUE(event.ok()) << event.message();
        ASSERT_EQ(*event, Event::String);
        EXPECT_EQ(reader.text(), text);
        EXPECT_TRUE(reader.finish().ok());
    }
}

}  // namespace
}  // namespace lowmoss::json
