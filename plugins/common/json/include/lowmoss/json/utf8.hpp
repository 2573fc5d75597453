// UTF-8 decoding and encoding as the JSON reader checks it, for other code that walks UTF-8 text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lowmoss::json {

// Decodes the sequence that starts at text[at] (at < text.size()): its length in bytes (1 to 4)
// with its code point in `code`, or 0 when it is malformed (a stray continuation byte, a cut-off,
// overlong or surrogate sequence, a value beyond U+10FFFF).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code) noexcept;

// Appends the UTF-8 form of `code` (a scalar value: not a surrogate, at most U+10FFFF).
void append_utf8(std::string& out, char32_t code);

}  // namespace lowmoss::json
