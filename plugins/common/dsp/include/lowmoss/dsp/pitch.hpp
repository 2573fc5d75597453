// The pitch choices of the family's pitch-following effects, as the UI kit's pitch panels edit them.
// The pitch source (audio, MIDI or a fixed note) lives beside this record, not in it.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "lowmoss/dsp/scale.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

struct Pitch {
    bool bends = false;        // follow bends
    Scale scale = Scale::Off;  // key lock
    std::uint8_t note = 29;    // root with octave as a MIDI note (F1); valid 12 ..= 72 (C0 to C5)

    static constexpr std::uint8_t kLowestNote = 12;
    static constexpr std::uint8_t kHighestNote = 72;

    // Nothing when note lies in 12 ..= 72, else "Note out of range".
    lowmoss::Result<void> validate() const;

    bool operator==(const Pitch&) const = default;
};

// Texts the JSON reader reports when a Pitch or Scale (or one of their keys) is not what it expects.
inline constexpr const char* kPitchJsonExpecting = "struct Pitch";
inline constexpr const char* kScaleJsonExpecting = "enum Scale";
inline constexpr const char* kFieldKeyExpecting = "field identifier";
inline constexpr const char* kVariantKeyExpecting = "variant identifier";

// IEEE 754 total order of two floats: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
inline std::strong_ordering total_order(float a, float b) noexcept {
    auto key = [](float f) {
        const auto bits = std::bit_cast<std::int32_t>(f);
        // Negative values sort in reverse bit order: flip all but the sign bit.
        return bits < 0 ? bits ^ 0x7fffffff : bits;
    };
    return key(a) <=> key(b);
}

// Orders records whose third 32-bit word is a float (a time, a level, a note) by that float in total
// order, so NaN fields sort reliably instead of breaking the sort.
template <typename Record>
requires(std::is_trivially_copyable_v<Record> && sizeof(Record) >= 3 * sizeof(float)) std::strong_ordering
    compare_by_third_word(const Record& a, const Record& b)
noexcept {
    float fa = 0.0f, fb = 0.0f;
    std::memcpy(&fa, reinterpret_cast<const unsigned char*>(&a) + 2 * sizeof(float), sizeof(float));
    std::memcpy(&fb, reinterpret_cast<const unsigned char*>(&b) + 2 * sizeof(float), sizeof(float));
    return total_order(fa, fb);
}

}  // namespace lowmoss::dsp
