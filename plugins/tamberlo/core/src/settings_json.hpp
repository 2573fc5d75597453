// Pieces of the settings' JSON form that the tests reach directly.
#pragma once

#include <string>

namespace tamberlo {

// A 32-bit float in the saved number form: the shortest digits that read back as the same float,
// plain from 1e-6 up to below 1e13 (always with a decimal point: 50.0, 0.25), else with an
// exponent (1e-7, 1e+13); null when not finite.
void append_json_float(std::string& out, float value);

}  // namespace tamberlo
