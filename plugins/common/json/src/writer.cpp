/*
 * Writes JSON string literals and unsigned decimal integers. Only ASCII control bytes, the
 * quotation mark and the backslash are escaped; every other byte is copied as it is.
 */
#include "lowmoss/json/writer.hpp"

#include <array>
#include <charconv>

namespace lowmoss::json {

void append_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 0x0Fu];
                } else {
                    // Bytes from 0x80 up are copied unchanged, because the range test uses the
                    // unsigned byte.
                    out += c;
                }
        }
    }
    out += '"';
}

std::string quote(std::string_view text) {
    std::string out;
    // This is the exact size when nothing needs escaping: the text plus two quotes.
    out.reserve(text.size() + 2);
    append_string(out, text);
    return out;
}

void append_unsigned(std::string& out, std::uint64_t value) {
    // 20 characters hold the largest uint64, 18446744073709551615, so to_chars cannot run out of
    // room.
    std::array<char, 20> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

}  // namespace lowmoss::json
