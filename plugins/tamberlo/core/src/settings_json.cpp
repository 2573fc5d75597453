/*
 * Reads and writes the plugin's Settings record as JSON. Settings::to_json writes every member in
 * member_names order as one object, with mode and division as variant names, floats through
 * append_json_float and the key as an object or null. Settings::from_json accepts either an object
 * keyed by member name, where unknown members are skipped, repeats are rejected and absent members
 * keep their defaults, or an array giving members by position. Both routes read a value's first
 * event and hand it to read_member, which picks a reader by member index. Each reader returns the
 * reader's "expected" error on a mismatch, and after the record reader.finish must also succeed.
 */
#include "settings_json.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "lowmoss/json/number.hpp"
#include "lowmoss/json/reader.hpp"
#include "lowmoss/json/writer.hpp"
#include "tamberlo/core/settings.hpp"

namespace tamberlo {

namespace {

using lowmoss::json::Event;
using lowmoss::json::Reader;

// The position here is the member index: read_member's switch and read_array's positional form
// both rely on it, so reordering it changes the meaning of saved arrays.
constexpr std::array<std::string_view, 11> member_names = {
    "bars", "mode",      "division",   "sensitivity", "declick", "normalize",
    "trim", "wavetable", "keep_takes", "folder",      "key",
};
// A name's position is cast straight to the enum, so position i becomes enum value i; the same
// holds for division_names.
constexpr std::array<std::string_view, 2> mode_names = {"Grid", "Transient"};
constexpr std::array<std::string_view, 5> division_names = {"Quarter", "Eighth", "Sixteenth", "EighthTriplet",
                                                            "SixteenthTriplet"};

// Index of `name` in `names`, or names.size().
template <std::size_t N>
std::size_t index_of(const std::array<std::string_view, N>& names, std::string_view name) {
    // Linear and case-sensitive: index_of(mode_names, "Transient") gives 1, while "transient"
    // gives 2, the "not found" value callers test for.
    std::size_t i = 0;
    while (i < N && names[i] != name) ++i;
    return i;
}

// A variant: its name as a string, or {"Name":null}.
template <std::size_t N>
lowmoss::Result<std::size_t> read_variant(Reader& reader, Event first,
                                          const std::array<std::string_view, N>& names) {
    // String form: "Eighth" in division_names gives 1.
    if (first == Event::String) {
        const std::size_t i = index_of(names, reader.text());
        if (i < N) return i;
        return reader.expected("a variant name");
    }
    if (first != Event::BeginObject) return reader.expected("a variant name");
    // Object form such as {"Eighth":null}: exactly one key, a known name, then null, then the
    // closing brace, so a second member fails at the brace check.
    auto key = reader.next();
    if (!key) return key.error();
    if (*key != Event::Key) return reader.expected("a variant name");
    const std::size_t i = index_of(names, reader.text());
    if (i == N) return reader.expected("a variant name");
    // Null and the closing brace must come in this order, each with its own error text.
    for (const Event wanted : {Event::Null, Event::EndObject}) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event != wanted)
            return reader.expected(wanted == Event::Null ? "null" : "'}' after the variant");
    }
    return i;
}

// A JSON integer without sign, fraction or exponent, up to `largest`.
lowmoss::Result<std::uint64_t> read_unsigned(Reader& reader, Event first, std::uint64_t largest,
                                             std::string_view what) {
    // A value above `largest`, or text to_unsigned gives no value for, gets the same error as a
    // non-number; a key root of 256 is rejected.
    if (first == Event::Number) {
        if (auto value = lowmoss::json::to_unsigned(reader.text()); value && *value <= largest) return *value;
    }
    return reader.expected(what);
}

// Only the JSON literals count: 0, 1 or "true" are rejected.
lowmoss::Result<bool> read_switch(Reader& reader, Event first) {
    if (first == Event::True) return true;
    if (first == Event::False) return false;
    return reader.expected("true or false");
}

// Any number event is taken as whatever to_float gives for its text; there is no range check here.
lowmoss::Result<float> read_float(Reader& reader, Event first) {
    if (first == Event::Number) return lowmoss::json::to_float(reader.text());
    return reader.expected("a number");
}

// Field 0 ("root": an integer from 0 to 255) or 1 ("minor": a switch) of the key record.
lowmoss::Result<void> read_key_field(Reader& reader, Event first, std::size_t field, SongKey& key) {
    if (field == 0) {
        auto root = read_unsigned(reader, first, 255, "a key root from 0 to 255");
        if (!root) return root.error();
        key.root = static_cast<std::uint8_t>(*root);
        return {};
    }
    auto minor = read_switch(reader, first);
    if (!minor) return minor.error();
    key.minor = *minor;
    return {};
}

// The key record: {"root":R,"minor":B} in either order (other members skipped) or [R,B].
lowmoss::Result<SongKey> read_song_key(Reader& reader, Event first) {
    // Array form must hold exactly two elements: [3,true] sets root 3 and then minor at elements 0
    // and 1 and returns at the end bracket on element 2; [3] ends early at element 1 and
    // [3,true,1] finds a third value, and both fail.
    SongKey key;
    if (first == Event::BeginArray) {
        for (std::size_t element = 0;; ++element) {
            auto event = reader.next();
            if (!event) return event.error();
            if (*event == Event::EndArray && element == 2) return key;
            if (*event == Event::EndArray || element == 2) return reader.expected("the key record");
            if (auto read = read_key_field(reader, *event, element, key); !read) return read.error();
        }
    }
    if (first != Event::BeginObject) return reader.expected("the key record");
    // Object form: seen[0] and seen[1] mark root and minor, so a repeated field is rejected and
    // both are required; any other key has its value skipped.
    std::array<bool, 2> seen{};
    for (;;) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndObject) break;
        const std::size_t field = reader.text() == "root" ? 0 : reader.text() == "minor" ? 1 : 2;
        if (field == 2) {
            if (auto skipped = reader.skip_value(); !skipped) return skipped.error();
            continue;
        }
        if (seen[field]) return reader.expected("the key record");
        seen[field] = true;
        auto value = reader.next();
        if (!value) return value.error();
        if (auto read = read_key_field(reader, *value, field, key); !read) return read.error();
    }
    if (!seen[0] || !seen[1]) return reader.expected("the key record");
    return key;
}

// The value of member `index`, whose first event has been read.
lowmoss::Result<void> read_member(Reader& reader, Event first, std::size_t index, Settings& settings) {
    // Converts a reader's result to the field's type, for example a variant index to the Mode enum
    // or a SongKey into the optional key; on error the field is left untouched.
    const auto into = [](auto result, auto& field) -> lowmoss::Result<void> {
        if (!result) return result.error();
        field = static_cast<std::remove_reference_t<decltype(field)>>(*result);
        return {};
    };
    switch (index) {
        case 0:
            // The upper limit of 4294967295 keeps the value within 32 bits before into casts it.
            return into(read_unsigned(reader, first, UINT32_MAX, "an integer from 0 to 4294967295"),
                        settings.bars);
        case 1:
            return into(read_variant(reader, first, mode_names), settings.mode);
        case 2:
            return into(read_variant(reader, first, division_names), settings.division);
        case 3:
            return into(read_float(reader, first), settings.sensitivity);
        case 4:
            return into(read_float(reader, first), settings.declick);
        case 5:
            return into(read_switch(reader, first), settings.normalize);
        case 6:
            return into(read_switch(reader, first), settings.trim);
        case 7:
            return into(read_switch(reader, first), settings.wavetable);
        case 8:
            return into(read_switch(reader, first), settings.keep_takes);
        case 9:
            // The folder must be a JSON string; its text is copied in as given.
            if (first != Event::String) return reader.expected("a string");
            settings.folder = reader.text();
            return {};
        // Index 10, "key", is the only one left: null clears the key, while an object or an array
        // sets it.
        default:
            if (first == Event::Null) {
                settings.key.reset();
                return {};
            }
            return into(read_song_key(reader, first), settings.key);
    }
}

lowmoss::Result<void> read_object(Reader& reader, Settings& settings) {
    // One flag per member, so a member named twice fails even when both values are valid.
    std::array<bool, member_names.size()> seen{};
    for (;;) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndObject) return {};
        const std::size_t index = index_of(member_names, reader.text());
        if (index == member_names.size()) {
            // An unknown member's whole value, nested or not, is skipped so the next event is a
            // key or the end.
            if (auto skipped = reader.skip_value(); !skipped) return skipped;
            continue;
        }
        if (seen[index]) return reader.expected("each member only once");
        seen[index] = true;
        auto value = reader.next();
        if (!value) return value.error();
        if (auto read = read_member(reader, *value, index, settings); !read) return read;
    }
}

lowmoss::Result<void> read_array(Reader& reader, Settings& settings) {
    // Element i fills member i: [4,"Grid"] sets bars to 4 and mode to Grid and leaves the rest at
    // their defaults; a twelfth element fails.
    for (std::size_t index = 0;; ++index) {
        auto event = reader.next();
        if (!event) return event.error();
        if (*event == Event::EndArray) return {};
        if (index == member_names.size()) return reader.expected("at most eleven settings");
        if (auto read = read_member(reader, *event, index, settings); !read) return read;
    }
}

void append_bool(std::string& out, bool value) {
    out += value ? "true" : "false";
}

}  // namespace

void append_json_float(std::string& out, float value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Zero keeps its sign, so -0.0f reads back as negative zero.
    if (value == 0.0f) {
        out += std::signbit(value) ? "-0.0" : "0.0";
        return;
    }
    // Shortest round-trip digits in scientific form, e.g. "-1.2345678e+01". to_chars picks the
    // shortest digits that a direct decimal-to-float reading gives back; our reader goes through the
    // nearest double first, which for a few floats lands on the neighbour (-7.038531e-26). Those get
    // the nearest digits of the next lengths until the reader gives the value back; 9 digits always do.
    std::array<char, 32> buffer{};
    char* const first = buffer.data();
    char* const last = buffer.data() + buffer.size();
    auto written = std::to_chars(first, last, value, std::chars_format::scientific);
    std::string_view text(first, static_cast<std::size_t>(written.ptr - first));
    const auto reads_back = [value](std::string_view candidate) {
        return std::bit_cast<std::uint32_t>(lowmoss::json::to_float(candidate)) ==
               std::bit_cast<std::uint32_t>(value);
    };
    // Digits after the point of the shortest form: the next length has one more.
    const std::size_t point = text.find('.');
    // Digits after the point in the shortest form: "1.25e+00" has its point at 1 and 'e' at 4,
    // giving 2; "5e+00" has no point, giving 0.
    int precision = point == std::string_view::npos ? 0 : static_cast<int>(text.find('e') - point - 1);
    // Each retry asks for one more digit after the point; precision stops at 8, that is 9
    // significant digits.
    for (; !reads_back(text) && precision < 8; ++precision) {
        written = std::to_chars(first, last, value, std::chars_format::scientific, precision + 1);
        text = std::string_view(first, static_cast<std::size_t>(written.ptr - first));
    }
    std::size_t i = 0;
    if (text[i] == '-') {
        out += '-';
        ++i;
    }
    // The significand without its point, with trailing zeros dropped, because a fixed precision
    // can pad them: "1.2500e+00" becomes "125".
    std::string digits;
    for (; text[i] != 'e'; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    int exponent = 0;
    const char* exponent_text = text.data() + i + 1;
    // The '+' is stepped over because std::from_chars for integers does not accept a leading plus
    // sign.
    if (*exponent_text == '+') ++exponent_text;
    std::from_chars(exponent_text, text.data() + text.size(), exponent);

    const int n = static_cast<int>(digits.size());
    // Small values in plain form: 0.25 has digits "25" and exponent -1, giving "0." + "25"; 1e-6
    // gives "0." + five zeros + "1".
    if (exponent >= -6 && exponent <= -1) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (exponent >= 0 && exponent <= 12 && n <= exponent + 1) {
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - n), '0');
        out += ".0";
    } else if (exponent >= 0 && exponent <= 12) {
        out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        out += '.';
        out.append(digits, static_cast<std::size_t>(exponent + 1));
    } else {
        out += digits[0];
        if (n > 1) {
            out += '.';
            out.append(digits, 1);
        }
        out += exponent < 0 ? "e-" : "e+";
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
}

std::string Settings::to_json() const {
    std::string out;
    out.reserve(192 + folder.size());
    out += "{\"bars\":";
    lowmoss::json::append_unsigned(out, bars);
    out += ",\"mode\":";
    // The modulo keeps an enum value outside the names from indexing past the array; such a value
    // is written as another valid name.
    lowmoss::json::append_string(out, mode_names[static_cast<std::size_t>(mode) % mode_names.size()]);
    out += ",\"division\":";
    lowmoss::json::append_string(out,
                                 division_names[static_cast<std::size_t>(division) % division_names.size()]);
    out += ",\"sensitivity\":";
    append_json_float(out, sensitivity);
    out += ",\"declick\":";
    append_json_float(out, declick);
    out += ",\"normalize\":";
    append_bool(out, normalize);
    out += ",\"trim\":";
    append_bool(out, trim);
    out += ",\"wavetable\":";
    append_bool(out, wavetable);
    out += ",\"keep_takes\":";
    append_bool(out, keep_takes);
    out += ",\"folder\":";
    lowmoss::json::append_string(out, folder);
    out += ",\"key\":";
    // An absent key is written as null, which read_member reads back as a reset key.
    if (key) {
        out += "{\"root\":";
        lowmoss::json::append_unsigned(out, key->root);
        out += ",\"minor\":";
        append_bool(out, key->minor);
        out += '}';
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

lowmoss::Result<Settings> Settings::from_json(std::string_view text) {
    Reader reader(text);
    Settings settings;
    auto first = reader.next();
    if (!first) return first.error();
    // Starts as success and is replaced by the object or array reader's result.
    lowmoss::Result<void> read = lowmoss::Result<void>{};
    if (*first == Event::BeginObject) {
        read = read_object(reader, settings);
    } else if (*first == Event::BeginArray) {
        read = read_array(reader, settings);
    } else {
        return reader.expected("the settings record");
    }
    if (!read) return read.error();
    // A valid record followed by something finish rejects fails as a whole, so no partial settings
    // are returned.
    if (auto end = reader.finish(); !end) return end.error();
    return settings;
}

}  // namespace tamberlo
