// Numbers as text, the same on every machine: never printf or iostreams, which follow the C locale
// (a host may set one with a decimal comma).
#pragma once

#include <cstdint>
#include <string>

namespace lowmoss {

// {:.N}: fixed notation with N decimals, an exact tie going to the even neighbour
// (72.5 -> "72", 73.5 -> "74"). Non-finite values print
// as "inf", "-inf" or "NaN".
std::string format_fixed(double value, int decimals);

// {}: the shortest text that reads back as the same 32-bit float (std::to_chars), e.g. 50 -> "50",
// 0.1f -> "0.1". Non-finite values print as "inf", "-inf" or "NaN".
std::string format_shortest(float value);

// {:0N}: an unsigned integer in decimal, at least `width` digits, padded with zeros.
std::string format_padded(std::uint64_t value, int width);

}  // namespace lowmoss
