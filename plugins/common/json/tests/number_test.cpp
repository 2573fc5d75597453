/*
 * Tests number conversion on chosen texts. It checks which strings count as plain unsigned
 * integers, how to_double rounds and saturates to infinity or zero, and how to_float rounds near
 * the top of the float range and when an integer is rounded once or twice.
 */
#include "lowmoss/json/number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lowmoss::json {
namespace {

constexpr double inf_d = std::numeric_limits<double>::infinity();
constexpr float inf_f = std::numeric_limits<float>::infinity();

// Equal values with equal signs (so 0.0 and -0.0 differ).
template <typename F>
bool same(F a, F b) {
    // Plain == treats 0.0 and -0.0 as equal, so the sign bits are compared as well.
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(JsonNumber, PlainIntegers) {
    struct Case {
        const char* text;
        std::optional<std::uint64_t> value;
    };
    const Case cases[] = {
        {"0", 0},
        {"4", 4},
        {"4294967296", 4294967296u},
        {"18446744073709551615", 18446744073709551615u},
        {"18446744073709551616", std::nullopt},  // beyond 64 bits
        {"-1", std::nullopt},
        {"-0", std::nullopt},
        {"4.0", std::nullopt},
        {"4e0", std::nullopt},
        {"1E2", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_unsigned(c.text), c.value) << c.text;
        // The expected flag follows the rule: no leading '-' and no '.', 'e' or 'E'; otherwise
        // every case here is all digits.
        EXPECT_EQ(is_unsigned_integer(c.text),
                  c.text[0] != '-' && std::string_view(c.text).find_first_of(".eE") == std::string_view::npos)
            << c.text;
    }
}

TEST(JsonNumber, NearestDoubleWithOverflowToInfinity) {
    struct Case {
        const char* text;
        double value;
    };
    // 1.8e308 is past the largest double and has leading exponent 308, so it gives infinity. The
    // long 0.000...1e-300 has leading exponent -334 and gives zero. 9007199254740993 is 2^53 + 1,
    // halfway between two doubles, so it rounds to the even one.
    const Case cases[] = {
        {"0.1", 0.1},
        {"-0", -0.0},
        {"-0.0", -0.0},
        {"0e7", 0.0},
        {"1e400", inf_d},
        {"-1e400", -inf_d},
        {"1.8e308", inf_d},
        {"1000000000000000000000000000000000000000e300", inf_d},
        {"1e99999999999999999999", inf_d},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.0000000000000000000000000000000001e-300", 0.0},
        {"1e-99999999999999999999", 0.0},
        {"4.9406564584124654e-324", std::numeric_limits<double>::denorm_min()},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"9007199254740993", 9007199254740992.0},  // a tie, to even
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(to_double(c.text), c.value)) << c.text << " gave " << to_double(c.text);
}

// 340282356779733661637539395458142568448 is 2^128 - 2^103, exactly halfway. It is too long for 64
// bits, so it goes through double, where it is exact, and nearest_float sends it to infinity.
TEST(JsonNumber, NearestFloat) {
    struct Case {
        const char* text;
        float value;
    };
    // 9007199791611905 is 2^53 + 2^29 + 1. Rounded once it goes up, to 2^53 + 2^30. Through double
    // it first becomes 2^53 + 2^29, which is a float tie and rounds to even, 2^53.
    const Case cases[] = {
        {"75", 75.0f},
        {"0.1", 0.1f},
        {"-2.5", -2.5f},
        {"-0", 0.0f},  // the integer zero has no sign
        {"-0.0", -0.0f},
        {"-0e0", -0.0f},
        {"1e39", inf_f},
        {"-1e39", -inf_f},
        {"1e400", inf_f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"3.40282356e38", std::numeric_limits<float>::max()},  // below the halfway point to 2^128
        {"3.4028236e38", inf_f},                               // above it
        {"340282356779733661637539395458142568448", inf_f},    // exactly halfway: ties to even, infinity
        {"1e-50", 0.0f},
        {"-1e-50", -0.0f},
        {"1.4e-45", std::numeric_limits<float>::denorm_min()},
        // An integer within 64 bits rounds once; written with a fraction it rounds twice (via double).
        {"9007199791611905", 9007200328482816.0f},
        {"9007199791611905.0", 9007199254740992.0f},
        {"18446744073709551615", 18446744073709551616.0f},
        {"18446744073709551616", 18446744073709551616.0f},
        {"-9223372036854775808", -9223372036854775808.0f},
        {"-9223372036854775809", -9223372036854775808.0f},
        {"16777217", 16777216.0f},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(same(to_float(c.text), c.value)) << c.text << " gave " << to_float(c.text);

    // These bypass text: -infinity and the largest double are both past the overflow point, and a
    // NaN fails both range tests and casts to NaN.
    EXPECT_TRUE(same(nearest_float(-inf_d), -inf_f));
    EXPECT_TRUE(std::isnan(nearest_float(std::nan(""))));
    EXPECT_TRUE(same(nearest_float(std::numeric_limits<double>::max()), inf_f));
}

}  // namespace
}  // namespace lowmoss::json
