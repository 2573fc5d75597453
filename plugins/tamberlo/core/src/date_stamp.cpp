#include <cstdint>
#include <string>

#include "lowmoss/format.hpp"
#include "tamberlo/core/date_stamp.hpp"

namespace tamberlo {

std::string date_stamp(std::uint64_t seconds) {
    using lowmoss::format_padded;
    const std::uint64_t days = seconds / 86400;
    const std::uint64_t of_day = seconds % 86400;

    // Days to the proleptic Gregorian date over 400-year eras that start on 0000-03-01, so the leap
    // day is the last day of its year. All unsigned: the shifted day count stays far below 2^64
    // for every 64-bit second count.
    const std::uint64_t z = days + 719468;
    const std::uint64_t era = z / 146097;
    const std::uint64_t day_of_era = z - era * 146097;
    const std::uint64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::uint64_t month_index = (5 * day_of_year + 2) / 153;  // 0 = March
    const std::uint64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
    const std::uint64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
    const std::uint64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);

    std::string text;
    text.reserve(24);
    text += format_padded(year, 4);
    text += '-';
    text += format_padded(month, 2);
    text += '-';
    text += format_padded(day, 2);
    text += '_';
    text += format_padded(of_day / 3600, 2);
    text += format_padded(of_day / 60 % 60, 2);
    text += format_padded(of_day % 60, 2);
    return text;
}

}  // namespace tamberlo
