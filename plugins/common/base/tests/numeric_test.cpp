#include "lowmoss/dsp/numeric.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lowmoss::dsp {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SaturatingUnsigned, EdgesOfTheRange) {
    struct Case {
        double in;
        std::uint64_t out64;
        std::uint32_t out32;
        std::uint8_t out8;
    };
    const Case cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 0, 0, 0},
        {-1.0, 0, 0, 0},
        {-0.0, 0, 0, 0},
        {0.99, 0, 0, 0},
        {1.99, 1, 1, 1},
        {255.5, 255, 255, 255},
        {256.0, 256, 256, 255},
        {4294967295.0, 4294967295u, 4294967295u, 255},
        {4294967296.0, 4294967296ull, 4294967295u, 255},
        {1e300, UINT64_MAX, UINT32_MAX, 255},
        {std::numeric_limits<double>::infinity(), UINT64_MAX, UINT32_MAX, 255},
        {-std::numeric_limits<double>::infinity(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saturating_unsigned<std::uint64_t>(c.in), c.out64) << c.in;
        EXPECT_EQ(saturating_unsigned<std::uint32_t>(c.in), c.out32) << c.in;
        EXPECT_EQ(saturating_unsigned<std::uint8_t>(c.in), c.out8) << c.in;
    }
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(kNaN), 0u);
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(kInf), UINT64_MAX);
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(1.8446744e19f), UINT64_MAX);
}

TEST(SaturatingSigned, EdgesOfTheRange) {
    EXPECT_EQ(saturating_signed<std::int32_t>(kNaN), 0);
    EXPECT_EQ(saturating_signed<std::int32_t>(-2.9), -2);
    EXPECT_EQ(saturating_signed<std::int32_t>(3e9), INT32_MAX);
    EXPECT_EQ(saturating_signed<std::int32_t>(-3e9), INT32_MIN);
    EXPECT_EQ(saturating_signed<std::int64_t>(-kInf), INT64_MIN);
}

TEST(NarrowToFloat, SaturatesOnlyFiniteOverflow) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(narrow_to_float(48000.0), 48000.0f);
    EXPECT_EQ(narrow_to_float(0.1), 0.1f);
    EXPECT_EQ(narrow_to_float(1e300), largest);
    EXPECT_EQ(narrow_to_float(-1e300), -largest);
    EXPECT_EQ(narrow_to_float(inf), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_float(-inf), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(narrow_to_float(std::nan(""))));
}

TEST(RoundHalfAway, TiesGoAwayFromZero) {
    EXPECT_EQ(round_half_away(2.5), 3.0);
    EXPECT_EQ(round_half_away(-2.5), -3.0);
    EXPECT_EQ(round_half_away(2.4999f), 2.0f);
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(44100.5)), 44101u);
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(-0.5)), 0u);
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(1e12)), UINT32_MAX);
}

TEST(MaxIgnoringNaN, NaNNeverWins) {
    EXPECT_EQ(max_ignoring_nan(0.5f, kNaN), 0.5f);
    EXPECT_EQ(max_ignoring_nan(kNaN, 0.5f), 0.5f);
    EXPECT_EQ(max_ignoring_nan(0.5f, 0.7f), 0.7f);
    EXPECT_EQ(min_ignoring_nan(0.5f, kNaN), 0.5f);
}

TEST(FormatFixed, TiesGoToEven) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {72.5, 0, "72"}, {73.5, 0, "74"},  {0.125, 2, "0.12"}, {0.375, 2, "0.38"}, {120.0, 0, "120"},
        {-0.5, 0, "-0"}, {1.05, 1, "1.1"}, {90.0, 1, "90.0"},  {2.0, 3, "2.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_fixed(c.value, c.decimals), c.text) << c.value;
    EXPECT_EQ(format_fixed(std::numeric_limits<double>::infinity(), 1), "inf");
}

TEST(FormatShortest, RoundTripDigits) {
    EXPECT_EQ(format_shortest(50.0f), "50");
    EXPECT_EQ(format_shortest(0.1f), "0.1");
    EXPECT_EQ(format_shortest(2.5f), "2.5");
    EXPECT_EQ(format_padded(7, 2), "07");
    EXPECT_EQ(format_padded(123, 2), "123");
}

}  // namespace
}  // namespace lowmoss::dsp
