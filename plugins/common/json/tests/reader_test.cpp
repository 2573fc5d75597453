/*
 * Tests the event reader by turning each text into a compact event string. Accepted texts must
 * give the right events with decoded strings and number text. Rejected texts must give the exact
 * message and position of the first error. Further tests check that an error repeats, that decoded
 * text does not carry over between strings, that skipping still checks whole values, that validate
 * wants one value, and that deep nesting reads without recursion.
 */
#include "lowmoss/json/reader.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lowmoss::json {
namespace {

using namespace std::string_literals;

// The events of a text in a compact form: { } [ ] K(name) S(text) N(source) T F Z, then $ at the
// end, or "error: <message>" in place of the event that failed.
std::string events(std::string_view text) {
    Reader reader(text);
    std::string out;
    // The guard ends a reader that never reaches End, so a looping reader shows "(runaway)"
    // instead of hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        auto event = reader.next();
        // Stops at the first failed event, so the string keeps the events read before it.
        if (!event) return out + "error: " + event.message();
        switch (*event) {
            case Event::BeginObject:
                out += "{ ";
                break;
            case Event::EndObject:
                out += "} ";
                break;
            case Event::BeginArray:
                out += "[ ";
                break;
            case Event::EndArray:
                out += "] ";
                break;
            case Event::Key:
                // text() is read right after its event, before the next call can replace it.
                out += "K(" + std::string(reader.text()) + ") ";
                break;
            case Event::String:
                out += "S(" + std::string(reader.text()) + ") ";
                break;
            case Event::Number:
                out += "N(" + std::string(reader.text()) + ") ";
                break;
            case Event::True:
                out += "T ";
                break;
            case Event::False:
                out += "F ";
                break;
            case Event::Null:
                out += "Z ";
                break;
            case Event::End:
                return out + "$";
        }
    }
    return out + "(runaway)";
}

struct Case {
    std::string text;
    std::string events;
};

TEST(JsonReader, AcceptsEveryValueForm) {
    const Case cases[] = {
        {"{}", "{ } $"},
        {" \t\r\n[ ]\n", "[ ] $"},
        {R"({"a":1,"b":[true,false,null],"c":{"d":"e"}})",
         "{ K(a) N(1) K(b) [ T F Z ] K(c) { K(d) S(e) } } $"},
        {R"({ "a" : [ 1 , 2 ] , "b" : { } })", "{ K(a) [ N(1) N(2) ] K(b) { } } $"},
        {R"({"a":1,"a":2})", "{ K(a) N(1) K(a) N(2) } $"},  // duplicates are the caller's to judge
        {"[[],[[]],{}]", "[ [ ] [ [ ] ] { } ] $"},
        {R"("x")", "S(x) $"},
        {"true", "T $"},
        {"null ", "Z $"},
        {"[0,-0,0.0,-1.5e+10,1E5,2e-7,123456789012345678901234567890,1e400]",
         "[ N(0) N(-0) N(0.0) N(-1.5e+10) N(1E5) N(2e-7) N(123456789012345678901234567890) N(1e400) ] $"},
        {R"(["\"\\\/\b\f\n\r\t"])", "[ S(\"\\/\b\f\n\r\t) ] $"},
        {R"("\u0041\u00e9\u20AC\ud83d\ude00\uD834\uDD1E")", "S(A\u00e9\u20ac\U0001F600\U0001D11E) $"},
        {R"("a\u0000b")", "S(a\0b) $"s},
        {"\"\u00e9\u20ac\U0001F600 \x7f\"", "S(\u00e9\u20ac\U0001F600 \x7f) $"},
        {R"({"\u006bey":"v"})", "{ K(key) S(v) } $"},
    };
    for (const Case& c : cases) EXPECT_EQ(events(c.text), c.events) << c.text;
}

TEST(JsonReader, RejectsWithWhatWasExpectedAndWhere) {
    const Case cases[] = {
        {"", "error: expected a value at line 1, column 1"},
        {"   ", "error: expected a value at line 1, column 4"},
        {"\n\n  x", "error: expected a value at line 3, column 3"},
        {"{", "{ error: expected a member name at line 1, column 2"},
        {"{1:2}", "{ error: expected a member name at line 1, column 2"},
        {R"({"a" 1})", "{ error: expected ':' at line 1, column 6"},
        {R"({"a":1,})", "{ K(a) N(1) error: expected a member name at line 1, column 8"},
        {R"({"a":1 "b":2})", "{ K(a) N(1) error: expected ',' or '}' at line 1, column 8"},
        {R"({"a":})", "{ K(a) error: expected a value at line 1, column 6"},
        {"[1,]", "[ N(1) error: expected a value at line 1, column 4"},
        {"[1 2]", "[ N(1) error: expected ',' or ']' at line 1, column 4"},
        {"[", "[ error: expected a value at line 1, column 2"},
        {"[1", "[ N(1) error: expected ',' or ']' at line 1, column 3"},
        {"[}", "[ error: expected a value at line 1, column 2"},
        {"01", "N(0) error: expected the end of the text at line 1, column 2"},
        {"{} {}", "{ } error: expected the end of the text at line 1, column 4"},
        {"[1]]", "[ N(1) ] error: expected the end of the text at line 1, column 4"},
        {"1 // note", "N(1) error: expected the end of the text at line 1, column 3"},
        {"1.", "error: expected a digit at line 1, column 3"},
        {"1.e5", "error: expected a digit at line 1, column 3"},
        {"1e", "error: expected a digit at line 1, column 3"},
        {"1e+", "error: expected a digit at line 1, column 4"},
        {"-", "error: expected a digit at line 1, column 2"},
        {"-a", "error: expected a digit at line 1, column 2"},
        {"+1", "error: expected a value at line 1, column 1"},
        {".5", "error: expected a value at line 1, column 1"},
        {"NaN", "error: expected a value at line 1, column 1"},
        {"[Infinity]", "[ error: expected a value at line 1, column 2"},
        {"tru", "error: expected a value at line 1, column 1"},
        {"True", "error: expected a value at line 1, column 1"},
        {"nulll", "Z error: expected the end of the text at line 1, column 5"},
        {"'a'", "error: expected a value at line 1, column 1"},
        {R"("abc)", "error: expected '\"' at line 1, column 5"},
        {"\"a\tb\"", "error: unescaped control character in a string at line 1, column 3"},
        {"\"a\nb\"", "error: unescaped control character in a string at line 1, column 3"},
        {R"("\x")", "error: expected an escape at line 1, column 2"},
        {R"("\)", "error: expected an escape at line 1, column 2"},
        {R"("\u12")", "error: expected four hexadecimal digits at line 1, column 4"},
        {R"("\u12G4")", "error: expected four hexadecimal digits at line 1, column 4"},
        {R"("\ud800")", "error: expected a low surrogate escape at line 1, column 8"},
        {R"("\ud800\u0041")", "error: expected a low surrogate escape at line 1, column 8"},
        {R"("\ud800\ud800")", "error: expected a low surrogate escape at line 1, column 8"},
        {R"("\udc00")", "error: lone surrogate escape at line 1, column 2"},
        {"\"\xC3\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"\xC0\xAF\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"\xE0\x80\xAF\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"\xED\xA0\x80\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"\xF4\x90\x80\x80\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"\xF8\x88\x80\x80\x80\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\"a\x80\"", "error: malformed UTF-8 at line 1, column 3"},
        {"\"\xFF\"", "error: malformed UTF-8 at line 1, column 2"},
        {"\xEF\xBB\xBF{}", "error: expected a value at line 1, column 1"},  // no byte-order mark
        {"[\xC3\xA9]", "[ error: expected a value at line 1, column 2"},
        {"{}\0"s, "{ } error: expected the end of the text at line 1, column 3"},
    };
    // Failed numbers show no N event, because the error is returned before the event; each UTF-8
    // error points at the first byte of the bad sequence.
    for (const Case& c : cases) EXPECT_EQ(events(c.text), c.events) << c.text;
}

TEST(JsonReader, AnErrorStaysAndTheDecodedTextIsFresh) {
    // The first string has an escape and is decoded; the second has none and must not show the
    // first one's bytes.
    Reader reader(R"(["a\"b", "c", x])");
    ASSERT_EQ(*reader.next(), Event::BeginArray);
    ASSERT_EQ(*reader.next(), Event::String);
    EXPECT_EQ(reader.text(), "a\"b");
    ASSERT_EQ(*reader.next(), Event::String);
    EXPECT_EQ(reader.text(), "c");
    // The expected offset, 9, is the index of the opening quote of "c", where the last token
    // starts.
    EXPECT_EQ(reader.offset(), 9u);
    const auto first = reader.next();
    ASSERT_FALSE(first.ok());
    // A second call after the failure returns the same stored message.
    const auto again = reader.next();
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), first.message());
    // expected() points at the start of the last token, the x at index 14, column 15.
    EXPECT_EQ(reader.expected("a setting").message, "expected a setting at line 1, column 15");
}

TEST(JsonReader, SkipsWholeValuesAndContainers) {
    // The "}" inside a string must not end the skipped object early.
    Reader reader(R"({"skip":{"a":[1,{"b":[]}],"c":"}"},"keep":2,"rest":[[1],{"x":null}]})");
    ASSERT_EQ(*reader.next(), Event::BeginObject);
    ASSERT_EQ(*reader.next(), Event::Key);
    ASSERT_TRUE(reader.skip_value().ok());
    ASSERT_EQ(*reader.next(), Event::Key);
    EXPECT_EQ(reader.text(), "keep");
    ASSERT_EQ(*reader.next(), Event::Number);
    ASSERT_EQ(*reader.next(), Event::Key);
    ASSERT_EQ(*reader.next(), Event::BeginArray);
    // Called just after BeginArray, so it stops when that array closes and leaves the outer object
    // open at depth 1.
    ASSERT_TRUE(reader.skip_container().ok());
    EXPECT_EQ(reader.depth(), 1u);
    ASSERT_EQ(*reader.next(), Event::EndObject);
    EXPECT_TRUE(reader.finish().ok());

    // A skipped value must still be well-formed.
    Reader broken(R"({"skip":[1,{"a" 2}],"keep":2})");
    ASSERT_EQ(*broken.next(), Event::BeginObject);
    ASSERT_EQ(*broken.next(), Event::Key);
    // The missing colon at index 16, inside the skipped value, is reported as a normal error at
    // column 17.
    EXPECT_EQ(broken.skip_value().message(), "expected ':' at line 1, column 17");

    Reader cut(R"({"skip":[1,2)");
    ASSERT_EQ(*cut.next(), Event::BeginObject);
    ASSERT_EQ(*cut.next(), Event::Key);
    // The text ends inside the skipped array, so skipping fails.
    EXPECT_FALSE(cut.skip_value().ok());

    Reader no_value("{}");
    ASSERT_EQ(*no_value.next(), Event::BeginObject);
    // Right after '{' the next event is EndObject, which is not a value, so the error points at
    // the '}' in column 2.
    EXPECT_EQ(no_value.skip_value().message(), "expected a value at line 1, column 2");
}

TEST(JsonReader, ValidateWantsExactlyOneValue) {
    for (const char* good : {"0", " {} ", "[1,{\"a\":[]}]\n", "\"\""})
        EXPECT_TRUE(validate(good).ok()) << good;
    // The bad texts cover empty text, white space only, two values, unclosed containers and a
    // stray closer.
    for (const char* bad : {"", " ", "1 2", "{}{}", "[", "{\"a\":1", "]"})
        EXPECT_FALSE(validate(bad).ok()) << bad;
}

TEST(JsonReader, DeepNestingReadsWithoutRecursion) {
    // A million nested arrays only grow stack_, because the reader keeps its nesting there and not
    // in calls.
    constexpr std::size_t depth = 1'000'000;
    const std::string open(depth, '['), close(depth, ']');
    EXPECT_TRUE(validate(open + close).ok());
    // With one ']' missing the text ends after 1,999,999 bytes, so the error is at column
    // 2,000,000, where a closer is still wanted.
    EXPECT_EQ(validate(open + close.substr(1)).message(), "expected ',' or ']' at line 1, column 2000000");
    std::string objects;
    // A hundred thousand nested objects, each with one member named a, closed by the same number
    // of braces.
    for (std::size_t i = 0; i < 100'000; ++i) objects += "{\"a\":";
    objects += "1" + std::string(100'000, '}');
    EXPECT_TRUE(validate(objects).ok());
}

}  // namespace
}  // namespace lowmoss::json
