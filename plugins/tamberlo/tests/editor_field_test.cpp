/*
 * Checks the editor-size field's text form in both directions. editor_field_json writes
 * {"size":[w,h]} with no spaces. parse_editor_field returns a size only for one pair of plain
 * unsigned 32-bit integers, found under a single "size" key or as the only element of an outer
 * array, and returns std::nullopt for every other case listed.
 */
#include "editor_field.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace tamberlo {
namespace {

using lowmoss::clap::WindowSize;

TEST(EditorField, WrittenCompact) {
    EXPECT_EQ(editor_field_json({1040, 680}), R"({"size":[1040,680]})");
    // Zero and 4294967295, the full unsigned 32-bit range, are written as plain digits.
    EXPECT_EQ(editor_field_json({0, 4294967295u}), R"({"size":[0,4294967295]})");
}

TEST(EditorField, ReadForms) {
    struct Case {
        const char* text;
        std::optional<WindowSize> size;
    };
    // Accepted forms: surrounding whitespace, unknown keys with nested values, and a one-element
    // array that wraps the pair. Rejected forms: wrong arity, negatives, fractions, exponents,
    // 4294967296 (one past 32 bits), strings, an object instead of a pair, a repeated size key,
    // trailing text, and malformed JSON anywhere in the text.
    const Case cases[] = {
        {R"({"size":[1200,800]})", WindowSize{1200, 800}},
        {" \t{ \"size\" : [ 1200 , 800 ] }\r\n", WindowSize{1200, 800}},
        {R"({"dpi":[2,{"x":null}],"size":[0,4294967295],"name":"w"})", WindowSize{0, 4294967295u}},
        {"[[1200,800]]", WindowSize{1200, 800}},
        {R"({"size":[1200]})", std::nullopt},
        {R"({"size":[1,2,3]})", std::nullopt},
        {R"({"size":[-1,2]})", std::nullopt},
        {R"({"size":[1.0,2]})", std::nullopt},
        {R"({"size":[1e3,2]})", std::nullopt},
        {R"({"size":[4294967296,1]})", std::nullopt},
        {R"({"size":["1",2]})", std::nullopt},
        {R"({"size":{"w":1,"h":2}})", std::nullopt},
        {R"({"size":[1,2],"size":[1,2]})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"size":[1,2]} {})", std::nullopt},
        {R"({"size":[1,2]}x)", std::nullopt},
        {R"({"size":[1,2],"bad":[})", std::nullopt},
        {"[[1,2],3]", std::nullopt},
        {"[]", std::nullopt},
        {"[1,2]", std::nullopt},
        {"", std::nullopt},
        {"null", std::nullopt},
    };
    // The input text goes into the failure message, so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(parse_editor_field(c.text), c.size) << c.text;
}

}  // namespace
}  // namespace tamberlo
