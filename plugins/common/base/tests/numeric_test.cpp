/*
 * Table tests of the numeric.hpp conversions at the edges of each range: NaN, signed zero,
 * fractions, exact powers of two, values beyond the type and infinities. Further tests cover ties
 * in round_half_away and NaN in the max and min helpers.
 */
#include "lowmoss/numeric.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace lowmoss {
namespace {

// Float constants, so the float instantiations are checked alongside the double cases.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SaturatingUnsigned, EdgesOfTheRange) {
    struct Case {
        double in;
        std::uint64_t out64;
        std::uint32_t out32;
        std::uint8_t out8;
    };
    // Each input goes to three widths. 255.5 truncates to 255. 256.0 fits 32 and 64 bits but
    // saturates uint8 at 255. 4294967296.0 is 2^32, which equals the uint32 limit, so it gives
    // UINT32_MAX while uint64 keeps it.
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
        // The streamed input names the failing case.
        EXPECT_EQ(saturating_unsigned<std::uint64_t>(c.in), c.out64) << c.in;
        EXPECT_EQ(saturating_unsigned<std::uint32_t>(c.in), c.out32) << c.in;
        EXPECT_EQ(saturating_unsigned<std::uint8_t>(c.in), c.out8) << c.in;
    }
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(kNaN), 0u);
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(kInf), UINT64_MAX);
    // 1.8446744e19f rounds to exactly 2^64 as a float, which is the uint64 limit, so it must
    // saturate and not reach the cast.
    EXPECT_EQ(saturating_unsigned<std::uint64_t>(1.8446744e19f), UINT64_MAX);
}

TEST(SaturatingSigned, EdgesOfTheRange) {
    EXPECT_EQ(saturating_signed<std::int32_t>(kNaN), 0);
    // Truncation goes toward zero, so -2.9 gives -2, not -3.
    EXPECT_EQ(saturating_signed<std::int32_t>(-2.9), -2);
    // 3e9 is above 2^31 and -3e9 below -2^31, so they clamp to INT32_MAX and INT32_MIN.
    EXPECT_EQ(saturating_signed<std::int32_t>(3e9), INT32_MAX);
    EXPECT_EQ(saturating_signed<std::int32_t>(-3e9), INT32_MIN);
    EXPECT_EQ(saturating_signed<std::int64_t>(-kInf), INT64_MIN);
}

TEST(NarrowToFloat, SaturatesOnlyFiniteOverflow) {
    constexpr float largest = std::numeric_limits<float>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(narrow_to_float(48000.0), 48000.0f);
    EXPECT_EQ(narrow_to_float(0.1), 0.1f);
    // 1e300 is finite but beyond float range, so it clamps to the largest float of its sign.
    // Infinities fail the finite-maximum test and convert unchanged.
    EXPECT_EQ(narrow_to_float(1e300), largest);
    EXPECT_EQ(narrow_to_float(-1e300), -largest);
    EXPECT_EQ(narrow_to_float(inf), std::numeric_limits<float>::infinity());
    EXPECT_EQ(narrow_to_float(-inf), -std::numeric_limits<float>::infinity());
    // NaN fails every comparison and passes through the cast. It is checked with isnan because NaN
    // never equals itself.
    EXPECT_TRUE(std::isnan(narrow_to_float(std::nan(""))));
}

TEST(RoundHalfAway, TiesGoAwayFromZero) {
    // Ties go away from zero here, unlike format_fixed's ties to even.
    EXPECT_EQ(round_half_away(2.5), 3.0);
    EXPECT_EQ(round_half_away(-2.5), -3.0);
    EXPECT_EQ(round_half_away(2.4999f), 2.0f);
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(44100.5)), 44101u);
    // -0.5 rounds to -1 first, then saturates to 0.
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(-0.5)), 0u);
    EXPECT_EQ((round_saturating_unsigned<std::uint32_t>(1e12)), UINT32_MAX);
}

TEST(MaxIgnoringNaN, NaNNeverWins) {
    // NaN in either position yields the other operand.
    EXPECT_EQ(max_ignoring_nan(0.5f, kNaN), 0.5f);
    EXPECT_EQ(max_ignoring_nan(kNaN, 0.5f), 0.5f);
    EXPECT_EQ(max_ignoring_nan(0.5f, 0.7f), 0.7f);
    EXPECT_EQ(min_ignoring_nan(0.5f, kNaN), 0.5f);
}

}  // namespace
}  // namespace lowmoss
