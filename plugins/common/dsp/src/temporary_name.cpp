/*
 * Builds a hidden temporary name beside a target. It mixes a steady clock reading, a static
 * object's address and a per-call atomic counter into 64 bits, then spells six base-62 characters
 * from them. The target's file name is cut to at most 200 code units, backed off to a character
 * boundary, which keeps the result short.
 */
#include "temporary_name.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace lowmoss::dsp {
namespace {

std::uint64_t mix(std::uint64_t z) {  // splitmix64 finaliser
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr std::size_t kKeptNameUnits = 200;

}  // namespace

std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
    static std::atomic<std::uint64_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    const auto here = reinterpret_cast<std::uintptr_t>(&counter);  // differs between processes (ASLR)
    // The counter keeps calls in one process apart even when the clock reading repeats.
    std::uint64_t bits = mix(now ^ mix(here ^ counter.fetch_add(1, std::memory_order_relaxed)));

    using String = std::filesystem::path::string_type;
    const String name = target.filename().native();
    std::size_t keep = std::min(name.size(), kKeptNameUnits);
    // Never cut a character in two: back off UTF-8 continuation bytes or a UTF-16 low surrogate.
    while (keep > 0 && keep < name.size()) {
        const auto unit = static_cast<std::uint32_t>(name[keep]);
        // The unit size tells the encoding: one byte means UTF-8, whose continuation bytes are
        // 10xxxxxx, and wider units mean UTF-16. If keep = 200 lands on the second byte of a
        // two-byte character, it steps back to 199 and the whole character is dropped.
        const bool inside = sizeof(name[0]) == 1 ? (unit & 0xC0) == 0x80 : (unit >= 0xDC00 && unit <= 0xDFFF);
        if (!inside) break;
        --keep;
    }

    constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    String temp(1, '.');
    temp.append(name, 0, keep);
    temp.push_back('.');
    // Each character takes the next base-62 digit of bits, lowest digit first.
    for (int i = 0; i < 6; ++i, bits /= kAlphabet.size()) {
        temp.push_back(static_cast<String::value_type>(kAlphabet[bits % kAlphabet.size()]));
    }
    // Appended unit by unit so the same code serves narrow and wide path strings.
    for (const char c : std::string_view(".tmp")) temp.push_back(static_cast<String::value_type>(c));
    return target.parent_path() / temp;
}

}  // namespace lowmoss::dsp
