// The cycle tracker of the wavetable extraction, open to its tests.
#pragma once

#include <span>
#include <vector>

namespace tamberlo {

// Upward zero-crossing positions (fractional, ascending), one per `period` from the first crossing on,
// each the one nearest to where the period puts it. Strictly ascending: it stops when no crossing lies
// beyond the last one found.
std::vector<double> track_crossings(std::span<const float> mono, double period);

}  // namespace tamberlo
