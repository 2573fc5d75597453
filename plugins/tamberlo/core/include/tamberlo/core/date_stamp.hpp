// The UTC date-and-time part of export folder and take file names.
#pragma once

#include <cstdint>
#include <string>

namespace tamberlo {

// "YYYY-MM-DD_hhmmss" for that many seconds after 1970-01-01 00:00:00 UTC, without leap seconds,
// in the proleptic Gregorian calendar. Exact over the whole 64-bit range; a year past 9999 keeps
// all its digits.
std::string date_stamp(std::uint64_t seconds);

}  // namespace tamberlo
