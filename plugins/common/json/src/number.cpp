/*
 * Converts JSON number text into integers and floating-point values. to_unsigned accepts only bare
 * digit strings and reads them with std::from_chars, so anything past 64 bits gives no value.
 * to_double also uses std::from_chars; when the result is out of range it asks leading_exponent
 * whether the text was huge or tiny, and returns infinity or zero with the text's sign. to_float
 * rounds an integer that fits in 64 bits straight to float; every other text goes to double first
 * and then through nearest_float, which settles rounding at the top of the float range.
 */
#include "lowmoss/json/number.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace lowmoss::json {

namespace {

bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// The decimal exponent of the first significant digit (1.5e3 and 1500 give 3, 0.05 gives -2),
// saturated far beyond any float's range; only its sign matters to the caller.
long long leading_exponent(std::string_view number) noexcept {
    // Once the written exponent reaches this, later digits are ignored, so a long run of exponent
    // digits cannot overflow the long long.
    constexpr long long limit = 1'000'000'000;
    std::size_t i = number.empty() || number[0] != '-' ? 0 : 1;
    long long exponent = 0;
    bool significant = false;
    long long integer_digits = 0;
    // Counts the integer digits after the first nonzero one: in 1500 the '1' starts the count and
    // the three digits after it make 3.
    for (; i < number.size() && is_digit(number[i]); ++i) {
        if (significant) {
            ++integer_digits;
        } else if (number[i] != '0') {
            significant = true;
        }
    }
    exponent = integer_digits;
    if (i < number.size() && number[i] == '.') {
        // This only matters while no nonzero digit has been seen; each fraction digit lowers the
        // exponent, up to and including the first nonzero one, so 0.05 gives -1 and then -2 at the
        // 5.
        for (++i; i < number.size() && is_digit(number[i]); ++i) {
            if (!significant) {
                --exponent;
                if (number[i] != '0') significant = true;
            }
        }
    }
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
        long long written = 0;
        for (; i < number.size() && is_digit(number[i]); ++i) {
            if (written < limit) written = written * 10 + (number[i] - '0');
        }
        exponent += negative ? -written : written;
    }
    return exponent;
}

}  // namespace

bool is_unsigned_integer(std::string_view number) noexcept {
    if (number.empty()) return false;
    for (char c : number) {
        if (!is_digit(c)) return false;
    }
    return true;
}

std::optional<std::uint64_t> to_unsigned(std::string_view number) noexcept {
    if (!is_unsigned_integer(number)) return std::nullopt;
    std::uint64_t value = 0;
    // Text past 2^64 - 1 makes from_chars report result_out_of_range, so it gives no value.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc{} || end != number.data() + number.size()) return std::nullopt;
    return value;
}

double to_double(std::string_view number) noexcept {
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // On out of range std::from_chars leaves value unchanged, so the result is chosen here: 1e400
    // has leading exponent 400 and gives infinity, 1e-400 has -400 and gives zero.
    if (error == std::errc::result_out_of_range) {
        const bool negative = !number.empty() && number[0] == '-';
        const double magnitude = leading_exponent(number) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
    return value;
}

float nearest_float(double value) noexcept {
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Halfway between the largest float and 2^128: from here on round-to-nearest gives infinity.
    constexpr double overflow = 0x1.ffffffp127;
    // Both tests use the magnitude, so the two signs behave alike; a NaN fails both and reaches
    // the cast.
    if (std::fabs(value) >= overflow) return std::copysign(std::numeric_limits<float>::infinity(), value);
    // Above the largest float but below the halfway point, the nearest float is the largest one.
    if (std::fabs(value) > largest) return std::copysign(std::numeric_limits<float>::max(), value);
    return static_cast<float>(value);
}

float to_float(std::string_view number) noexcept {
    const bool negative = !number.empty() && number[0] == '-';
    const std::string_view magnitude = negative ? number.substr(1) : number;
    // An integer within 64 bits is rounded once. Going through double would round it twice, and
    // that can give a different float.
    if (auto integer = to_unsigned(magnitude)) {
        constexpr std::uint64_t most_negative = std::uint64_t{1} << 63;
        // The integer -0 is the number zero; only a fraction or an exponent ("-0.0") keeps the sign.
        if (!negative || *integer == 0) return static_cast<float>(*integer);
        // Only negative magnitudes up to 2^63 take this path; larger ones go through double.
        if (*integer <= most_negative) return -static_cast<float>(*integer);
    }
    return nearest_float(to_double(number));
}

}  // namespace lowmoss::json
