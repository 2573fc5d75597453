/*
 * Tests the saved-state container. state_text writes compact JSON with keys in ascending byte
 * order. write_state sends it behind an 8-byte little-endian length prefix through a host stream,
 * and read_state takes it back. parse_state_text accepts extra or ill-typed members by dropping
 * them, but rejects duplicates, missing sections and invalid bytes. The ScriptedStream helper
 * stands in for hosts that move few bytes per call or stop early.
 */
#include "lowmoss/clap/state.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scripted_stream.hpp"

namespace lowmoss::clap {
namespace {

using testing::ScriptedStream;

// Builds the prefix least significant byte first. For example, a length of 13 gives 0d followed by
// seven zero bytes.
std::vector<std::uint8_t> with_prefix(std::uint64_t length, std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

StateContents sample() {
    StateContents contents;
    contents.version = "0.4.0";
    contents.bool_params = {{"bypass", true}};
    // Field values are JSON text kept as strings, so the state escapes them once more, as in a\"b
    // becoming a\\\"b.
    contents.fields = {{"tamberlo-settings", R"({"folder":"a\"b\\c"})"}, {"editor", R"({"size":[1,2]})"}};
    return contents;
}

TEST(StateContainer, TextByteForByte) {
    EXPECT_EQ(state_text(sample()),
              R"({"version":"0.4.0","params":{"bypass":{"bool":true}},"fields":{"editor":"{\"size\":[1,2]}",)"
              R"("tamberlo-settings":"{\"folder\":\"a\\\"b\\\\c\"}"}})");
    // Empty contents still write all three members.
    EXPECT_EQ(state_text(StateContents{}), R"({"version":"","params":{},"fields":{}})");
    // Keys in ascending byte order: upper case before lower case, non-ASCII after both.
    StateContents order;
    order.fields = {{"\xc3\xa9", "1"}, {"b", "2"}, {"B", "3"}};
    EXPECT_EQ(state_text(order),
              "{\"version\":\"\",\"params\":{},\"fields\":{\"B\":\"3\",\"b\":\"2\",\"\xc3\xa9\":\"1\"}}");
}

TEST(StateContainer, StreamRoundTrip) {
    ScriptedStream sink;
    // With only 3 bytes taken per call, write_state must loop until every byte is out.
    sink.step = 3;  // a host that takes little per call
    clap_ostream out = sink.output();
    ASSERT_TRUE(write_state(&out, sample()).ok());
    const std::string text = state_text(sample());
    EXPECT_EQ(sink.bytes, with_prefix(text.size(), text));

    ScriptedStream source;
    source.bytes = sink.bytes;
    source.step = 5;
    clap_istream in = source.input();
    auto read = read_state(&in);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(*read, sample());
    // The reader stops exactly at the end of the text and does not read past it.
    EXPECT_EQ(source.position, sink.bytes.size());
}

TEST(StateContainer, AcceptedForms) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, bool>> params;
        PersistedFields fields;
        std::string version;
    };
    // A missing version, or a version that is not a string, reads as empty. Whitespace around the
    // object is allowed.
    const Case cases[] = {
        {R"({"params":{},"fields":{}})", {}, {}, ""},
        {R"( {"fields":{"a":"x"},"extra":[1,{"b":null}],"params":{"bypass":{"bool":false}},"version":7} )",
         {{"bypass", false}},
         {{"a", "x"}},
         ""},
        // Other kinds, extra members and non-object values are dropped one by one.
        {R"({"params":{"a":{"float":1.5},"b":{"bool":1},"c":{"bool":true,"x":0},"d":[true],"e":true,"f":{"bool":true}},)"
         R"("fields":{"n":5,"o":{"k":"v"},"s":"kept"},"version":"9.9"})",
         {{"f", true}},
         {{"s", "kept"}},
         "9.9"},
    };
    for (const Case& c : cases) {
        auto parsed = parse_state_text(c.text);
        ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.message();
        EXPECT_EQ(parsed->bool_params, c.params) << c.text;
        EXPECT_EQ(parsed->fields, c.fields) << c.text;
        EXPECT_EQ(parsed->version, c.version) << c.text;
    }
}

TEST(StateContainer, RejectedTexts) {
    // Rejected texts cover a non-object, a missing or ill-typed section, trailing data, duplicate
    // keys at any level, an unclosed object and the invalid byte 0xff.
    const char* cases[] = {
        "",
        "[]",
        R"({"params":{}})",
        R"({"fields":{}})",
        R"({"params":[],"fields":{}})",
        R"({"params":{},"fields":"x"})",
        R"({"params":{},"fields":{}} {})",
        R"({"params":{},"fields":{},"params":{}})",
        R"({"params":{"bypass":{"bool":true},"bypass":{"bool":false}},"fields":{}})",
        R"({"params":{},"fields":{"a":"x","a":"y"}})",
        R"({"params":{},"fields":{"a":1,"a":"y"}})",
        R"({"params":{},"fields":{"a":"x"})",
        "{\"params\":{},\"fields\":{\"a\":\"\xff\"}}",
    };
    for (const char* text : cases) EXPECT_FALSE(parse_state_text(text).ok()) << text;
}

TEST(StateContainer, BrokenStreamsFailWithoutTrustingTheLength) {
    const std::string good = state_text(sample());
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The prefix promises 100 bytes, but the stream ends after 60.
    std::vector<std::uint8_t> sixty = with_prefix(100, std::string(60, ' '));
    const Case cases[] = {
        {"no bytes", {}},
        {"5 bytes", {1, 0, 0, 0, 0}},
        {"length 100, 60 bytes", sixty},
        {"length 2^64-1", with_prefix(UINT64_MAX, good)},
        {"length just over the cap", with_prefix(kMaxStateText + 1, good)},
        {"length one short of the text", with_prefix(good.size() - 1, good)},
        {"invalid JSON", with_prefix(5, "{\"a\":")},
        {"no params", with_prefix(13, R"({"fields":{}})")},
        {"no fields", with_prefix(13, R"({"params":{}})")},
    };
    for (const Case& c : cases) {
        ScriptedStream source;
        source.bytes = c.bytes;
        source.step = 1000;
        clap_istream in = source.input();
        EXPECT_FALSE(read_state(&in).ok()) << c.what;
        // Checks that no read asks for more than 64 KiB at once, even when the prefix claims up to
        // 2^64 - 1 bytes.
        EXPECT_LE(source.largest_request, 64u << 10) << c.what;  // read in chunks, never the prefix's size
    }

    // A length within the cap whose bytes never come: only what arrives is held.
    ScriptedStream source;
    source.bytes = with_prefix(kMaxStateText, good);
    source.step = 1000;
    clap_istream in = source.input();
    EXPECT_FALSE(read_state(&in).ok());
    // Reading continues until the stream runs dry and then fails, having consumed every byte that
    // was present.
    EXPECT_EQ(source.position, source.bytes.size());
}

}  // namespace
}  // namespace lowmoss::clap
