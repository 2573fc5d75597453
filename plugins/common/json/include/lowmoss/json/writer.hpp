// Pieces of JSON text, written the same way everywhere (independent of the C locale).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lowmoss::json {

// `text` in quotes: the quotation mark and the backslash escaped with a backslash, the control
// bytes as \b \t \n \f \r or \u00xx (lower-case hex); every other byte, DEL, '/' and non-ASCII
// UTF-8 included, unchanged.
void append_string(std::string& out, std::string_view text);
std::string quote(std::string_view text);

// The decimal digits of `value`.
void append_unsigned(std::string& out, std::uint64_t value);

}  // namespace lowmoss::json
