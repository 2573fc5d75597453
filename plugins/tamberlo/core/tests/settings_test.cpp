/*
 * Checks the Settings defaults, the division tables, sanitize(), equality and the folder defaults
 * that come from the environment. Each sanitize case sets a few fields, calls sanitize() and
 * compares against fixed expected values, so a change to any range or default shows up here. The
 * folder tests run under EnvironmentTest, which saves USERPROFILE and HOME before each test and
 * restores them afterwards, so the cases can set or unset both variables freely.
 */
#include "tamberlo/core/settings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

namespace tamberlo {
namespace {

constexpr float nan_f = std::numeric_limits<float>::quiet_NaN();
constexpr float inf_f = std::numeric_limits<float>::infinity();

TEST(SettingsTest, DefaultsAndDivisionTables) {
    const Settings settings;
    EXPECT_EQ(settings.bars, 4u);
    EXPECT_EQ(settings.mode, Mode::Grid);
    EXPECT_EQ(settings.division, Division::Sixteenth);
    EXPECT_EQ(settings.sensitivity, 50.0f);
    EXPECT_EQ(settings.declick, 2.0f);
    EXPECT_TRUE(settings.normalize && settings.trim && !settings.wavetable && settings.keep_takes);
    EXPECT_TRUE(settings.folder.empty());
    EXPECT_FALSE(settings.key.has_value());

    struct Case {
        Division division;
        std::uint32_t slices;
        const char* caption;
    };
    // Slices per beat count the slices in one quarter note: a 1/16 gives 4 and a 1/16T gives 6,
    // twice the 3 of a 1/8T.
    for (const Case& c : {Case{Division::Quarter, 1, "1/4"}, Case{Division::Eighth, 2, "1/8"},
                          Case{Division::Sixteenth, 4, "1/16"}, Case{Division::EighthTriplet, 3, "1/8T"},
                          Case{Division::SixteenthTriplet, 6, "1/16T"}}) {
        EXPECT_EQ(slices_per_beat(c.division), c.slices);
        EXPECT_EQ(division_caption(c.division), c.caption);
    }
}

TEST(SettingsTest, SanitizeBringsEachFieldIntoRange) {
    struct Case {
        std::uint32_t bars_in, bars_out;
        float sensitivity_in, sensitivity_out;
        float declick_in, declick_out;
    };
    // Finite values out of range are clamped: sensitivity 150 becomes 100 and declick 20.5 becomes
    // 20. Non-finite values return to their defaults, so +inf sensitivity gives 50 rather than
    // 100. A bars value outside the accepted ones is reset to 4 and is not clamped, so 32 gives 4
    // and not 16.
    const Case cases[] = {
        {0, 4, 150.0f, 100.0f, 25.0f, 20.0f}, {3, 4, -5.0f, 0.0f, inf_f, 2.0f},
        {32, 4, nan_f, 50.0f, nan_f, 2.0f},   {4294967295u, 4, -inf_f, 50.0f, -inf_f, 2.0f},
        {1, 1, 37.5f, 37.5f, 0.0f, 0.0f},     {16, 16, 100.0f, 100.0f, 20.0f, 20.0f},
        {2, 2, 0.0f, 0.0f, -0.001f, 0.0f},    {8, 8, inf_f, 50.0f, 20.5f, 20.0f},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.bars = c.bars_in;
        settings.sensitivity = c.sensitivity_in;
        settings.declick = c.declick_in;
        settings.sanitize();
        EXPECT_EQ(settings.bars, c.bars_out) << c.bars_in;
        EXPECT_EQ(settings.sensitivity, c.sensitivity_out) << c.sensitivity_in;
        EXPECT_EQ(settings.declick, c.declick_out) << c.declick_in;
    }

    // -0.0 compares equal to 0, so it counts as in range and keeps its sign bit through sanitize.
    Settings negative_zero;
    negative_zero.sensitivity = -0.0f;
    negative_zero.declick = -0.0f;
    negative_zero.sanitize();
    EXPECT_TRUE(std::signbit(negative_zero.sensitivity));
    EXPECT_TRUE(std::signbit(negative_zero.declick));
}

TEST(SettingsTest, SanitizeReducesTheKeyRootAndLeavesTheRestAlone) {
    struct Case {
        std::optional<SongKey> in, out;
    };
    // The root is reduced modulo 12, so 255 = 21·12 + 3 gives 3. The minor flag and a missing key
    // are left as they are.
    const Case cases[] = {
        {SongKey{14, true}, SongKey{2, true}},
        {SongKey{255, false}, SongKey{3, false}},
        {SongKey{11, false}, SongKey{11, false}},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.mode = Mode::Transient;
        settings.division = Division::EighthTriplet;
        // sanitize does not trim the folder text. Only resolve_folder trims white space.
        settings.folder = "  untouched\t";
        settings.wavetable = true;
        settings.key = c.in;
        // The expected value copies every field and changes only the key, so comparing whole
        // objects proves nothing else was touched.
        Settings expected = settings;
        expected.key = c.out;
        settings.sanitize();
        EXPECT_EQ(settings, expected);
    }
}

TEST(SettingsTest, EqualityTreatsNaNAsAChangeAndComparesEveryField) {
    const Settings base;
    EXPECT_EQ(base, Settings{});
    Settings nan_sensitivity;
    nan_sensitivity.sensitivity = nan_f;
    // A NaN field makes a Settings unequal even to itself, so a NaN always reads as a change.
    EXPECT_NE(nan_sensitivity, nan_sensitivity);

    Settings other;
    other.folder = "a";
    EXPECT_NE(base, other);
    other = base;
    // A key holding a default SongKey differs from no key at all.
    other.key = SongKey{};
    EXPECT_NE(base, other);
    Settings keyed = other;
    keyed.key->minor = true;
    EXPECT_NE(keyed, other);
    other.keep_takes = false;
    EXPECT_NE(base, other);
}

// Sets or removes USERPROFILE and HOME for one test and puts them back afterwards.
class EnvironmentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (auto& saved : saved_) {
            // A variable that is unset stays nullopt here, so TearDown unsets it again.
            if (const char* value = std::getenv(saved.name)) saved.value = value;
        }
    }
    void TearDown() override {
        for (const auto& saved : saved_) set(saved.name, saved.value);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

  private:
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    // The names are string literals, so the pointers stay valid for the whole life of the fixture.
    Saved saved_[2] = {{"USERPROFILE", std::nullopt}, {"HOME", std::nullopt}};
};

TEST_F(EnvironmentTest, DefaultFolderFollowsUserProfileThenHome) {
    using std::filesystem::path;
    struct Case {
        std::optional<std::string> profile, home;
        path expected;
    };
    // A USERPROFILE that is set wins even when it is empty, which leaves the relative path
    // Documents/Tamberlo. An empty HOME, by contrast, is skipped, which leaves plain Tamberlo.
    const Case cases[] = {
        {"C:\\Users\\ana", "/home/ana", path("C:\\Users\\ana") / "Documents" / "Tamberlo"},
        {"", "/home/ana", path("Documents") / "Tamberlo"},  // exists, though empty
        {std::nullopt, "/home/ana", path("/home/ana") / "Tamberlo"},
        {std::nullopt, "", path("Tamberlo")},
        {std::nullopt, std::nullopt, path("Tamberlo")},
    };
    for (const Case& c : cases) {
        set("USERPROFILE", c.profile);
        set("HOME", c.home);
        EXPECT_EQ(default_folder(), c.expected)
            << c.profile.value_or("(unset)") << " " << c.home.value_or("(unset)");
        // An empty folder text resolves to the same default.
        EXPECT_EQ(resolve_folder(""), c.expected);
    }
}

TEST_F(EnvironmentTest, ResolveFolderTrimsUnicodeWhiteSpace) {
    set("USERPROFILE", std::nullopt);
    set("HOME", "/home/ana");
    const std::filesystem::path fallback = "/home/ana/Tamberlo";
    struct Case {
        std::string text;
        std::filesystem::path expected;
    };
    // Only well-formed UTF-8 White_Space is stripped, and only at the two ends. Overlong, cut-off
    // and stray bytes are kept byte for byte.
    const Case cases[] = {
        {"   ", fallback},
        {"", fallback},
        {"\t\n\v\f\r ", fallback},
        {"\u00A0\u3000\u2028\u205F\u0085\u1680\u200A", fallback},  // all White_Space
        {" D:\\Samples ", "D:\\Samples"},
        {"takes", "takes"},
        {"\u3000/srv/My Loops\u00A0\n", "/srv/My Loops"},  // inner space kept
        {"\u200B/x\u200B", "\u200B/x\u200B"},              // ZERO WIDTH SPACE is not White_Space
        {" caf\u00E9 ", "caf\u00E9"},                      // a multi-byte letter at the end stays whole
        {"\xE0\x80\xA0/x", "\xE0\x80\xA0/x"},              // an overlong space is not a space
        {" /x\xC2", "/x\xC2"},                             // a cut-off sequence stays
        {"\xA0/x\xA0", "\xA0/x\xA0"},                      // stray continuation bytes stay
    };
    // The brackets in the message show the leading and trailing white space of a failing case.
    for (const Case& c : cases) EXPECT_EQ(resolve_folder(c.text), c.expected) << "[" << c.text << "]";
}

}  // namespace
}  // namespace tamberlo
