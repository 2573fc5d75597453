/*
 * Saves and restores the plug-in state as length-prefixed JSON text. write_state builds the text
 * with state_text and writes an eight-byte little-endian length before it. read_state reads that
 * length, caps it, reads the text in chunks and hands it to parse_state_text. The parser walks the
 * pull reader's events and reads "version", "params" and "fields" at most once each, skipping any
 * other member. Parameter values of an unknown kind and fields that are not strings are skipped
 * rather than failing the load.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>

#include "lowmoss/clap/state.hpp"
#include "lowmoss/clap/state_stream.hpp"
#include "lowmoss/json/reader.hpp"
#include "lowmoss/json/writer.hpp"

namespace lowmoss::clap {

namespace {

using json::Event;
using json::Reader;

// 64 KiB: the most that read_state adds to the text per round.
constexpr std::size_t kReadChunk = std::size_t{64} << 10;

// Requires the next event to be the start of an object.
Result<void> begin_object(Reader& reader, std::string_view what) {
    // Any reader error is passed on; a value that is not an object fails with an error naming what
    // was expected.
    auto event = reader.next();
    if (!event) return event.error();
    if (*event != Event::BeginObject) return reader.expected(what);
    return {};
}

// One saved parameter value; only the "bool" kind is known.
struct ParamValue {
    // is_bool stays false for any value that is not exactly {"bool":true} or {"bool":false}, and
    // read_params then drops it.
    bool is_bool = false;
    bool value = false;
};

// {"bool":true} or {"bool":false}; anything else is another kind.
Result<ParamValue> read_param_value(Reader& reader) {
    // A scalar of another kind is consumed whole by this one next() call; only containers need
    // skipping.
    auto event = reader.next();
    if (!event) return event.error();
    if (*event != Event::BeginObject) {
        if (*event == Event::BeginArray) {
            if (auto skipped = reader.skip_container(); !skipped) return skipped.error();
        }
        return ParamValue{};
    }
    ParamValue value;
    // Counting members makes any extra member mark the value as another kind: {"bool":true,"x":1}
    // gives is_bool false.
    int members = 0;
    while (true) {
        auto member = reader.next();
        if (!member) return member.error();
        if (*member == Event::EndObject) break;
        ++members;
        // The key is compared before next() moves the reader on to the value.
        const bool is_bool_kind = reader.text() == "bool";
        auto inner = reader.next();
        if (!inner) return inner.error();
        // A "bool" key with a non-boolean value, such as {"bool":1}, leaves is_bool false.
        if (is_bool_kind && (*inner == Event::True || *inner == Event::False)) {
            value = ParamValue{.is_bool = true, .value = *inner == Event::True};
        } else if (*inner == Event::BeginObject || *inner == Event::BeginArray) {
            if (auto skipped = reader.skip_container(); !skipped) return skipped.error();
        }
    }
    // {} and objects with two or more members count as another kind.
    if (members != 1) return ParamValue{};
    return value;
}

// Appends each boolean entry to contents.bool_params in the order saved. A repeated id fails the
// whole state, so a load never applies two values to one id.
Result<void> read_params(Reader& reader, StateContents& contents) {
    if (auto opened = begin_object(reader, "the parameters object"); !opened) return opened;
    // A set, not a list: a hostile state may hold a million ids.
    std::set<std::string, std::less<>> seen;
    while (true) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndObject) return {};
        std::string id(reader.text());
        // {"a":…,"a":…} fails on the second "a", even when the first value was of another kind.
        if (!seen.insert(id).second) return reader.expected("a parameter id once");
        auto value = read_param_value(reader);
        if (!value) return value.error();
        // Entries of other kinds are dropped, but their id still counts as seen.
        if (value->is_bool) contents.bool_params.emplace_back(std::move(id), value->value);
    }
}

// Keeps string members in contents.fields; a repeated key fails whether its earlier value was a
// string or not.
Result<void> read_fields(Reader& reader, StateContents& contents) {
    if (auto opened = begin_object(reader, "the fields object"); !opened) return opened;
    std::set<std::string, std::less<>> ignored;  // keys whose value was not a string: still counted as seen
    while (true) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndObject) return {};
        std::string key(reader.text());
        if (contents.fields.contains(key) || ignored.contains(key)) {
            return reader.expected("a field key once");
        }
        auto value = reader.next();
        if (!value) return value.error();
        if (*value == Event::String) {
            contents.fields.emplace(std::move(key), std::string(reader.text()));
            continue;
        }
        // A non-string scalar was already consumed by next(); only containers are skipped.
        ignored.insert(std::move(key));
        if (*value == Event::BeginObject || *value == Event::BeginArray) {
            if (auto skipped = reader.skip_container(); !skipped) return skipped.error();
        }
    }
}

}  // namespace

// Writes "version", "params" and "fields" in that order, parameters in bool_params order and
// fields in the container's iteration order. Every id, key and value goes through
// json::append_string, so the text has the shape parse_state_text reads back.
std::string state_text(const StateContents& contents) {
    std::string text = "{\"version\":";
    json::append_string(text, contents.version);
    text += ",\"params\":{";
    bool first = true;
    for (const auto& [id, value] : contents.bool_params) {
        // Commas go only between entries, so an empty list writes {}.
        if (!first) text += ',';
        first = false;
        json::append_string(text, id);
        text += value ? ":{\"bool\":true}" : ":{\"bool\":false}";
    }
    text += "},\"fields\":{";
    first = true;
    for (const auto& [key, field] : contents.fields) {
        if (!first) text += ',';
        first = false;
        json::append_string(text, key);
        text += ':';
        json::append_string(text, field);
    }
    text += "}}";
    return text;
}

// Fails on malformed JSON, on anything reader.finish() refuses after the object, on a repeated
// top-level member, or when params or fields is missing. version is optional and keeps its default
// when absent or not a string.
Result<StateContents> parse_state_text(std::string_view text) {
    Reader reader(text);
    if (auto opened = begin_object(reader, "the state object"); !opened) return opened.error();
    StateContents contents;
    bool has_version = false, has_params = false, has_fields = false;
    while (true) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndObject) break;
        const std::string_view name = reader.text();
        // seen points at the flag of a known member, so one pointer both marks the member and
        // picks its reader below.
        bool* seen = name == "version"  ? &has_version
                     : name == "params" ? &has_params
                     : name == "fields" ? &has_fields
                                        : nullptr;
        if (seen == nullptr) {
            // An unknown member's value has not been read yet, so skip_value consumes all of it,
            // scalar or container.
            if (auto skipped = reader.skip_value(); !skipped) return skipped.error();
            continue;
        }
        if (*seen) return reader.expected("each state member once");
        *seen = true;
        if (seen == &has_params) {
            if (auto read = read_params(reader, contents); !read) return read.error();
        } else if (seen == &has_fields) {
            if (auto read = read_fields(reader, contents); !read) return read.error();
        } else {
            // A version that is not a string is ignored: scalars are consumed by next() and
            // containers skipped.
            auto value = reader.next();
            if (!value) return value.error();
            if (*value == Event::String) {
                contents.version = std::string(reader.text());
            } else if (*value == Event::BeginObject || *value == Event::BeginArray) {
                if (auto skipped = reader.skip_container(); !skipped) return skipped.error();
            }
        }
    }
    if (auto finished = reader.finish(); !finished) return finished.error();
    // Missing params or fields fails, while a missing version does not.
    if (!has_params) return Error{"the state has no \"params\""};
    if (!has_fields) return Error{"the state has no \"fields\""};
    return contents;
}

// The prefix is the text's length in eight bytes, least significant first: a 300-byte text gives
// 2C 01 00 00 00 00 00 00.
Result<void> write_state(const clap_ostream* stream, const StateContents& contents) {
    const std::string text = state_text(contents);
    std::array<std::uint8_t, 8> prefix{};
    const std::uint64_t length = text.size();
    for (std::size_t i = 0; i < prefix.size(); ++i) prefix[i] = static_cast<std::uint8_t>(length >> (8 * i));
    if (auto written = write_all(stream, prefix); !written) return written;
    return write_all(stream, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Result<StateContents> read_state(const clap_istream* stream) {
    std::array<std::uint8_t, 8> prefix{};
    if (auto read = read_exact(stream, prefix); !read) return read.error();
    std::uint64_t length = 0;
    // Reassembles the length in the same byte order that write_state uses.
    for (std::size_t i = 0; i < prefix.size(); ++i) length |= std::uint64_t{prefix[i]} << (8 * i);
    // Oversized lengths fail before any text is allocated.
    if (length > kMaxStateText) return Error{"the state is larger than any this plug-in writes"};

    // Grows with what actually arrives, so a short stream with a large prefix costs only its bytes.
    std::string text;
    while (text.size() < length) {
        // A 150000-byte text is read as 65536, 65536 and 18928 bytes.
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, length - text.size()));
        const std::size_t at = text.size();
        text.resize(at + piece);
        if (auto read = read_exact(stream, {reinterpret_cast<std::uint8_t*>(text.data() + at), piece});
            !read) {
            return read.error();
        }
    }
    return parse_state_text(text);
}

}  // namespace lowmoss::clap
