/*
 * Decodes and encodes UTF-8 one sequence at a time. Decoding rejects stray continuation bytes,
 * cut-off sequences, overlong forms, surrogates and values past U+10FFFF, so the reader can reject
 * malformed strings.
 */
#include "lowmoss/json/utf8.hpp"

namespace lowmoss::json {

std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails before any byte past the end is read.
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(at + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        code = (code << 6) | (byte(at + k) & 0x3Fu);
    }
    // Overlong three- and four-byte forms, surrogates and values past U+10FFFF only show once the
    // value is decoded.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
        return 0;
    }
    return length;
}

void append_utf8(std::string& out, char32_t code) {
    const auto put = [&](unsigned value) { out += static_cast<char>(static_cast<unsigned char>(value)); };
    // The code is not checked here; read_escape only passes scalar values, after combining
    // surrogate pairs.
    if (code < 0x80) {
        put(code);
    } else if (code < 0x800) {
        put(0xC0u | (code >> 6));
        put(0x80u | (code & 0x3Fu));
    } else if (code < 0x10000) {
        put(0xE0u | (code >> 12));
        put(0x80u | ((code >> 6) & 0x3Fu));
        put(0x80u | (code & 0x3Fu));
    } else {
        put(0xF0u | (code >> 18));
        put(0x80u | ((code >> 12) & 0x3Fu));
        put(0x80u | ((code >> 6) & 0x3Fu));
        put(0x80u | (code & 0x3Fu));
    }
}

}  // namespace lowmoss::json
