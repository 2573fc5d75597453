/*
 * Implements the three formatters on std::to_chars into stack buffers, which ignore the locale.
 * Non-finite values are caught before to_chars and turned into fixed words by one shared helper.
 * If to_chars fails, format_fixed and format_shortest return an empty string.
 */
#include "lowmoss/format.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace lowmoss {

namespace {

// NaN is the only value unequal to itself, so any other non-finite value is an infinity and its
// sign picks the text.
const char* non_finite_text(double value) {
    if (value != value) return "NaN";
    return value > 0 ? "inf" : "-inf";
}

}  // namespace

std::string format_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return non_finite_text(value);
    // A negative precision counts as 0, so format_fixed(2.6, -1) gives "3".
    if (decimals < 0) decimals = 0;
    // to_chars rounds the exact binary value correctly, ties to even; 330 digits hold any double.
    std::array<char, 400> text{};
    auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return {};
    return std::string(text.data(), end);
}

std::string format_shortest(float value) {
    if (!std::isfinite(value)) return non_finite_text(value);
    // With no format given, to_chars picks the shorter of fixed and scientific, e.g. 1e20f gives
    // "1e+20".
    std::array<char, 64> text{};
    auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return {};
    return std::string(text.data(), end);
}

std::string format_padded(std::uint64_t value, int width) {
    // 24 bytes hold the 20 digits of the largest uint64.
    std::array<char, 24> digits{};
    auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    std::string text(digits.data(), error == std::errc{} ? end : digits.data());
    // Pads only when short: (7, 2) gives "07", (123, 2) stays "123", and a width of 0 or less pads
    // nothing.
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    return text;
}

}  // namespace lowmoss
