// Values from the source text of a JSON number (as Reader hands it over). The texts must already
// have the JSON number form; these functions do not check it again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lowmoss::json {

// Whether the number is written as a plain integer: no minus sign, fraction or exponent.
bool is_unsigned_integer(std::string_view number) noexcept;

// The value of a plain integer (see is_unsigned_integer) up to 2^64 - 1, else nothing.
std::optional<std::uint64_t> to_unsigned(std::string_view number) noexcept;

// The nearest 64-bit float; beyond the range an infinity of the number's sign, below the smallest
// subnormal a zero of its sign.
double to_double(std::string_view number) noexcept;

// The nearest 32-bit float, an infinity of its sign beyond the range. An integer within the 64-bit
// range (0 to 2^64 - 1, or down to -2^63) is rounded once, directly; any other number by way of the
// nearest 64-bit float. So "-0" gives +0.0, while "-0.0" and "-0e0" give -0.0.
float to_float(std::string_view number) noexcept;

// The nearest 32-bit float to a 64-bit one, overflowing to infinity as IEEE rounding does.
float nearest_float(double value) noexcept;

}  // namespace lowmoss::json
