/*
 * Writes and reads the "editor" persisted field, the window size. Writing builds the compact
 * object text by hand. Reading walks the JSON reader's events and accepts either the object form
 * or the nested array form. Any other shape, bad number or trailing content gives nothing.
 */
#include "editor_field.hpp"

#include <cstdint>
#include <limits>

#include "lowmoss/json/number.hpp"
#include "lowmoss/json/reader.hpp"
#include "lowmoss/json/writer.hpp"

namespace tamberlo {

namespace {

using lowmoss::clap::WindowSize;
using lowmoss::json::Event;
using lowmoss::json::Reader;

// Only a number token that is an unsigned integer and fits 32 bits passes: 4294967295 is kept,
// 4294967296 and 12.0 are refused.
std::optional<std::uint32_t> read_dimension(Reader& reader) {
    auto event = reader.next();
    if (!event || *event != Event::Number || !lowmoss::json::is_unsigned_integer(reader.text())) return {};
    const auto value = lowmoss::json::to_unsigned(reader.text());
    if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return {};
    return static_cast<std::uint32_t>(*value);
}

// [width,height], starting at its '['.
std::optional<WindowSize> read_size(Reader& reader) {
    auto event = reader.next();
    if (!event || *event != Event::BeginArray) return {};
    const auto width = read_dimension(reader);
    if (!width) return {};
    const auto height = read_dimension(reader);
    if (!height) return {};
    auto end = reader.next();
    if (!end || *end != Event::EndArray) return {};
    return WindowSize{*width, *height};
}

std::optional<WindowSize> read_object_members(Reader& reader) {
    std::optional<WindowSize> size;
    while (true) {
        auto event = reader.next();
        if (!event) return {};
        // An object that closes without a "size" member returns an empty size.
        if (*event == Event::EndObject) return size;
        // Any member other than "size" has its value skipped, so unknown members do not fail the
        // parse.
        if (reader.text() != "size") {
            if (!reader.skip_value()) return {};
            continue;
        }
        if (size) return {};  // "size" twice
        size = read_size(reader);
        if (!size) return {};
    }
}

}  // namespace

std::string editor_field_json(WindowSize size) {
    std::string text = "{\"size\":[";
    lowmoss::json::append_unsigned(text, size.width);
    text += ',';
    lowmoss::json::append_unsigned(text, size.height);
    text += "]}";
    return text;
}

std::optional<WindowSize> parse_editor_field(std::string_view text) {
    Reader reader(text);
    auto event = reader.next();
    if (!event) return {};
    std::optional<WindowSize> size;
    if (*event == Event::BeginObject) {
        size = read_object_members(reader);
    } else if (*event == Event::BeginArray) {
        // In the positional form [[w,h]], read_size takes the inner array and the next event must
        // close the outer one.
        size = read_size(reader);
        auto end = reader.next();
        if (!end || *end != Event::EndArray) return {};
    }
    // A first event that is neither object nor array leaves size empty, and finish() must succeed
    // so nothing may follow the value.
    if (!size || !reader.finish()) return {};
    return size;
}

}  // namespace tamberlo
