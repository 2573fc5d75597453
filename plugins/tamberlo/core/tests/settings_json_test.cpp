/*
 * Checks that Settings::to_json writes one fixed-order JSON object and that Settings::from_json
 * reads it back, along with looser inputs: positional arrays, single-member variant objects,
 * unknown or escaped member names. Each rejected input must produce the exact message, including
 * its line and column. append_json_float is checked against a table of exact texts, and each
 * finite value is read back bit for bit through the sensitivity field. Seeded random records check
 * that writing, reading and writing again gives the same text, and expect_same is the comparison
 * every read uses.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "lowmoss/json/utf8.hpp"
#include "settings_json.hpp"
#include "tamberlo/core/settings.hpp"

namespace tamberlo {
namespace {

using namespace std::string_literals;

// Expected value where a number read is too large for a float, and an input that to_json writes as
// null.
constexpr float inf_f = std::numeric_limits<float>::infinity();
// Text a default Settings writes, with members in a fixed order and key as null when no key is
// set; the last test also appends text to it to check what may follow the record.
const std::string default_line =
    R"({"bars":4,"mode":"Grid","division":"Sixteenth","sensitivity":50.0,"declick":2.0,"normalize":true,)"
    R"("trim":true,"wavetable":false,"keep_takes":true,"folder":"","key":null})";

// Same record, floats compared by their bits (so -0.0 and 0.0 differ).
void expect_same(const Settings& actual, const Settings& expected, const std::string& context) {
    // operator== treats -0.0 and 0.0 as equal, so the two float fields are also compared by their
    // bit patterns, which catches a lost sign.
    EXPECT_EQ(actual, expected) << context;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.sensitivity),
              std::bit_cast<std::uint32_t>(expected.sensitivity))
        << context;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.declick), std::bit_cast<std::uint32_t>(expected.declick))
        << context;
}

// The default record must write exactly default_line and read back unchanged.
TEST(SettingsJson, DefaultRecordIsTheOneLine) {
    EXPECT_EQ(Settings{}.to_json(), default_line);
    auto read = Settings::from_json(default_line);
    ASSERT_TRUE(read.ok()) << read.message();
    expect_same(*read, Settings{}, default_line);
}

// Every field is set away from its default so the expected text shows the member order and each
// value form.
TEST(SettingsJson, WritesEveryFieldInOrder) {
    Settings settings;
    settings.bars = 16;
    settings.mode = Mode::Transient;
    settings.division = Division::EighthTriplet;
    settings.sensitivity = 37.5f;
    settings.declick = -0.0f;
    settings.normalize = false;
    settings.trim = false;
    settings.wavetable = true;
    settings.keep_takes = false;
    settings.folder = "D:\\My \"Loops\"\t/caf\u00e9\x01\x7f";
    settings.key = SongKey{200, true};  // written as stored, not reduced
    EXPECT_EQ(settings.to_json(),
              R"({"bars":16,"mode":"Transient","division":"EighthTriplet","sensitivity":37.5,"declick":-0.0,)"
              R"("normalize":false,"trim":false,"wavetable":true,"keep_takes":false,)"
              "\"folder\":\"D:\\\\My "
              "\\\"Loops\\\"\\t/caf\u00e9\\u0001\x7f\",\"key\":{\"root\":200,\"minor\":true}}");
}

// From the table: output is the shortest digits that read back, with ".0" added to whole numbers;
// plain decimals run from 1e-6 up to 9.999999e12, and outside that range an exponent is used,
// written "e+13" or "e-7"; infinities and NaN become null.
TEST(SettingsJson, NumberForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.000001f, "0.000001"},
        {0.0000001f, "1e-7"},
        {-0.0000001f, "-1e-7"},
        {9.999999e-7f, "9.999999e-7"},
        {0.00001f, "0.00001"},
        {0.1f, "0.1"},
        {0.25f, "0.25"},
        {-2.5f, "-2.5"},
        {2.0f, "2.0"},
        {50.0f, "50.0"},
        {100.0f, "100.0"},
        {37.5f, "37.5"},
        {12.345678f, "12.345678"},
        {123456.79f, "123456.79"},
        {16777216.0f, "16777216.0"},
        {1e12f, "1000000000000.0"},
        {1.5e12f, "1500000000000.0"},
        {9.999999e12f, "9999999000000.0"},
        {1e13f, "1e+13"},
        {2.5e-9f, "2.5e-9"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {-std::numeric_limits<float>::max(), "-3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        // The shortest digits, 7.038531e-26, read through the nearest double give the neighbour.
        {0x1.5c87fap-84f, "7.0385307e-26"},
        {-0x1.5c87fap-84f, "-7.0385307e-26"},
        {inf_f, "null"},
        {-inf_f, "null"},
        {std::numeric_limits<float>::quiet_NaN(), "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        append_json_float(out, c.value);
        EXPECT_EQ(out, c.text) << c.text;
        // Only finite values are read back, because from_json rejects null in a float member.
        if (std::isfinite(c.value)) {
            // Each text reads back as the same float.
            Settings settings;
            // sensitivity carries the value through a whole record, so the float is read by the
            // same path as real settings.
            settings.sensitivity = c.value;
            auto read = Settings::from_json(settings.to_json());
            ASSERT_TRUE(read.ok()) << c.text;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(read->sensitivity), std::bit_cast<std::uint32_t>(c.value))
                << c.text;
        }
    }
}

// One accepted input; change turns a default Settings into the record the text must read as.
struct Accepted {
    std::string text;
    std::function<void(Settings&)> change;  // from the defaults to the expected record
};

// Cases show that {} and [] keep the defaults, unknown members are skipped whatever they hold, and
// an array sets fields by position in write order, leaving later fields at their defaults.
// Variants may be a string or a one-member object holding null, and a key may be an object in any
// member order or a [root, minor] pair.
TEST(SettingsJson, AcceptedForms) {
    const auto nothing = [](Settings&) {};
    const Accepted cases[] = {
        {"{}", nothing},
        {"[]", nothing},
        {" \n\t{ } \r\n", nothing},
        {R"({"bars":8})", [](Settings& s) { s.bars = 8; }},
        {R"({"b\u0061rs":8})", [](Settings& s) { s.bars = 8; }},
        {R"({"bars":8,"extra":[1.5,{"a":null}]})", [](Settings& s) { s.bars = 8; }},
        {R"({"Bars":"x","x":1,"x":2,"huge":1e999,"deep":[[[[{}]]]]})", nothing},
        {R"({"key":null,"folder":"x","bars":1})",
         [](Settings& s) {
             s.folder = std::string("x");
             s.bars = 1;
         }},
        {R"([2,"Transient"])",
         [](Settings& s) {
             s.bars = 2;
             s.mode = Mode::Transient;
         }},
        {R"([1,{"Transient":null},{"Quarter":null},0,20,false,false,true,false,"f",[3,false]])",
         [](Settings& s) {
             s.bars = 1;
             s.mode = Mode::Transient;
             s.division = Division::Quarter;
             s.sensitivity = 0.0f;
             s.declick = 20.0f;
             s.normalize = false;
             s.trim = false;
             s.wavetable = true;
             s.keep_takes = false;
             s.folder = std::string("f");
             s.key = SongKey{3, false};
         }},
        {R"({ "mode" : { "Transient" : null } })", [](Settings& s) { s.mode = Mode::Transient; }},
        {R"({"division":"SixteenthTriplet"})", [](Settings& s) { s.division = Division::SixteenthTriplet; }},
        {R"({"bars":0})", [](Settings& s) { s.bars = 0; }},
        {R"({"bars":4294967295})", [](Settings& s) { s.bars = 4294967295u; }},
        {R"({"sensitivity":75})", [](Settings& s) { s.sensitivity = 75.0f; }},
        {R"({"sensitivity":500,"declick":-3})",
         [](Settings& s) {
             s.sensitivity = 500.0f;
             s.declick = -3.0f;
         }},
        {R"({"sensitivity":1e39,"declick":-1e39})",
         [](Settings& s) {
             s.sensitivity = inf_f;
             s.declick = -inf_f;
         }},
        {R"({"sensitivity":1e400,"declick":1e-400})",
         [](Settings& s) {
             s.sensitivity = inf_f;
             s.declick = 0.0f;
         }},
        {R"({"sensitivity":0.1,"declick":-0})",
         [](Settings& s) {
             s.sensitivity = 0.1f;
             s.declick = 0.0f;
         }},
        {R"({"sensitivity":-0,"declick":-0.0})",
         [](Settings& s) {
             s.sensitivity = 0.0f;
             s.declick = -0.0f;
         }},
        {R"({"sensitivity":9007199791611905})", [](Settings& s) { s.sensitivity = 9007200328482816.0f; }},
        {R"({"key":{"minor":true,"root":9}})",
         [](Settings& s) {
             s.key = SongKey{9, true};
         }},
        {R"({"key":[9,true]})",
         [](Settings& s) {
             s.key = SongKey{9, true};
         }},
        {R"({"key":{"root":9,"minor":true,"name":"A"}})",
         [](Settings& s) {
             s.key = SongKey{9, true};
         }},
        {R"({"key":{"root":255,"minor":false}})",
         [](Settings& s) {
             s.key = SongKey{255, false};
         }},
        {R"({"key":null})", nothing},
        {R"({"folder":"a\"b\\c\td\u00e9\/\u0000z"})",
         [](Settings& s) { s.folder = "a\"b\\c\td\u00e9/\0z"s; }},
        {"{\"folder\":\" caf\u00e9 \U0001F600 \"}", [](Settings& s) { s.folder = " caf\u00e9 \U0001F600 "; }},
        {R"({"normalize":false,"trim":false,"wavetable":true,"keep_takes":false})",
         [](Settings& s) {
             s.normalize = false;
             s.trim = false;
             s.wavetable = true;
             s.keep_takes = false;
         }},
    };
    for (const Accepted& c : cases) {
        Settings expected;
        c.change(expected);
        auto read = Settings::from_json(c.text);
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.message();
        expect_same(*read, expected, c.text);
    }
}

// Each message has the form "expected ... at line L, column C", with both counted from 1, pointing
// at the offending token. For example, in {"bars":8,"bars":8} column 11 is the quote that opens
// the second name, and in a twelve-element array column 57 is the twelfth element.
TEST(SettingsJson, RejectedForms) {
    struct Rejected {
        std::string text;
        std::string message;
    };
    const Rejected cases[] = {
        {"", "expected a value at line 1, column 1"},
        {"  \n", "expected a value at line 2, column 1"},
        {"4", "expected the settings record at line 1, column 1"},
        {R"("bars")", "expected the settings record at line 1, column 1"},
        {"null", "expected the settings record at line 1, column 1"},
        {R"({"bars":8,"bars":8})", "expected each member only once at line 1, column 11"},
        {R"({"bars":8,"b\u0061rs":8})", "expected each member only once at line 1, column 11"},
        {R"([4,"Grid","Sixteenth",50,2,true,true,false,true,"",null,1])",
         "expected at most eleven settings at line 1, column 57"},
        {R"([4,null])", "expected a variant name at line 1, column 4"},
        {R"({"mode":"transient"})", "expected a variant name at line 1, column 9"},
        {R"({"mode":{"Transient":0}})", "expected null at line 1, column 22"},
        {R"({"mode":{"Transient":null,"Grid":null}})", "expected '}' after the variant at line 1, column 27"},
        {R"({"mode":{}})", "expected a variant name at line 1, column 10"},
        {R"({"mode":1})", "expected a variant name at line 1, column 9"},
        {R"({"division":"Sixteenth "})", "expected a variant name at line 1, column 13"},
        {R"({"bars":4.0})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":-1})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":-0})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":4e0})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":4294967296})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":"4"})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"bars":null})", "expected an integer from 0 to 4294967295 at line 1, column 9"},
        {R"({"sensitivity":null})", "expected a number at line 1, column 16"},
        {R"({"declick":"2"})", "expected a number at line 1, column 12"},
        {R"({"normalize":1})", "expected true or false at line 1, column 14"},
        {R"({"trim":null})", "expected true or false at line 1, column 9"},
        {R"({"folder":null})", "expected a string at line 1, column 11"},
        {R"({"folder":["x"]})", "expected a string at line 1, column 11"},
        {R"({"key":{"root":9}})", "expected the key record at line 1, column 17"},
        {R"({"key":{"minor":true}})", "expected the key record at line 1, column 21"},
        {R"({"key":{"root":9,"root":9,"minor":true}})", "expected the key record at line 1, column 18"},
        {R"({"key":{"root":256,"minor":true}})", "expected a key root from 0 to 255 at line 1, column 16"},
        {R"({"key":{"root":-1,"minor":true}})", "expected a key root from 0 to 255 at line 1, column 16"},
        {R"({"key":{"root":9.0,"minor":true}})", "expected a key root from 0 to 255 at line 1, column 16"},
        {R"({"key":{"root":9,"minor":1}})", "expected true or false at line 1, column 26"},
        {R"({"key":[9]})", "expected the key record at line 1, column 10"},
        {R"({"key":[9,true,1]})", "expected the key record at line 1, column 16"},
        {R"({"key":[true,9]})", "expected a key root from 0 to 255 at line 1, column 9"},
        {R"({"key":"A minor"})", "expected the key record at line 1, column 8"},
        {R"({"key":{"root":9,"minor":true,"x":[}})", "expected a value at line 1, column 36"},
        {R"({"x":[1,}})", "expected a value at line 1, column 9"},
        {R"({"bars":8)", "expected ',' or '}' at line 1, column 10"},
        {R"({"bars":8}{})", "expected the end of the text at line 1, column 11"},
        {R"({} x)", "expected the end of the text at line 1, column 4"},
    };
    for (const Rejected& c : cases) {
        auto read = Settings::from_json(c.text);
        ASSERT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.message(), c.message) << c.text;
    }
    // Whitespace after the record is accepted, but a second value is not.
    EXPECT_FALSE(Settings::from_json(default_line + "{}").ok());
    EXPECT_TRUE(Settings::from_json(default_line + " \n").ok());
}

// Non-finite floats are written as null, which from_json rejects, so such a record cannot make the
// round trip.
TEST(SettingsJson, NonFiniteFloatsAreWrittenAsNullAndThatTextIsRejected) {
    Settings settings;
    settings.sensitivity = std::numeric_limits<float>::quiet_NaN();
    settings.declick = inf_f;
    const std::string text = settings.to_json();
    EXPECT_NE(text.find(R"("sensitivity":null,"declick":null)"), std::string::npos) << text;
    EXPECT_FALSE(Settings::from_json(text).ok());
}

TEST(SettingsJson, RandomRecordsRoundTrip) {
    // A fixed seed makes every run test the same 2000 records.
    std::mt19937 random(17);
    // Draws random bit patterns, so subnormals, -0.0 and extreme exponents all occur; infinities
    // and NaN are redrawn because they would be written as null.
    const auto finite_float = [&] {
        for (;;) {
            const float value = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
            if (std::isfinite(value)) return value;
        }
    };
    // Code points for the folder: control characters that must be escaped, quote, backslash,
    // slash, DEL, é, U+2028, U+3000 and the highest code point, each encoded by append_utf8.
    const char32_t letters[] = {0, 1, 0x1f, ' ', '"', '\\', '/', 'a', 0x7f, 0xe9, 0x2028, 0x3000, 0x10ffff};
    for (int round = 0; round < 2000; ++round) {
        Settings settings;
        // Any 32-bit value, so the whole range of bars is written and read back.
        settings.bars = static_cast<std::uint32_t>(random());
        // Picks among the first two Mode values and the first five Division values.
        settings.mode = static_cast<Mode>(random() % 2);
        settings.division = static_cast<Division>(random() % 5);
        // Every third round uses a whole number from 0 to 100, the kind of value that is written
        // as "N.0".
        settings.sensitivity = round % 3 == 0 ? static_cast<float>(random() % 101) : finite_float();
        settings.declick = finite_float();
        settings.normalize = random() % 2;
        settings.trim = random() % 2;
        settings.wavetable = random() % 2;
        settings.keep_takes = random() % 2;
        for (int i = static_cast<int>(random() % 8); i > 0; --i) {
            lowmoss::json::append_utf8(settings.folder, letters[random() % std::size(letters)]);
        }
        // The root is any byte from 0 to 255, and about half of the records have no key at all.
        if (random() % 2) settings.key = SongKey{static_cast<std::uint8_t>(random()), random() % 2 == 1};

        const std::string text = settings.to_json();
        auto read = Settings::from_json(text);
        ASSERT_TRUE(read.ok()) << text << ": " << read.message();
        expect_same(*read, settings, text);
        // Writing the record again must give the same text, so reading loses nothing that affects
        // the output.
        EXPECT_EQ(read->to_json(), text);
    }
}

}  // namespace
}  // namespace tamberlo
