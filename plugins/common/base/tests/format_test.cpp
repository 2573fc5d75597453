/*
 * Checks the formatters by exact strings: ties to even in format_fixed, plus padding and shortest
 * float text.
 */
#include "lowmoss/format.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace lowmoss {
namespace {

TEST(FormatFixed, TiesGoToEven) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // 0.125 and 0.375 are exact in binary, so they are true ties. -0.5 keeps its sign as "-0".
    // 1.05 is stored slightly above 1.05, so it gives "1.1".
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
    // Width 2 pads 7 to "07" but never cuts 123.
    EXPECT_EQ(format_padded(7, 2), "07");
    EXPECT_EQ(format_padded(123, 2), "123");
}

}  // namespace
}  // namespace lowmoss
