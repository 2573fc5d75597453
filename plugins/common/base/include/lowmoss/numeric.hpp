// The family's number conventions in one place, so no code casts a float to an integer by hand:
// a plain cast of NaN, a negative or an out-of-range float to an unsigned type is undefined in C++.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace lowmoss {

// Float to unsigned: rounds toward zero (down, for the values that pass) and saturates.
// NaN and values <= 0 give 0; values at or above the type's maximum give the maximum.
template <std::unsigned_integral U, std::floating_point F>
constexpr U saturating_unsigned(F value) noexcept {
    if (!(value > F(0))) return U(0);  // NaN, zero, negatives
    // 2^digits is exactly representable in any float type; compare against it, not max().
    constexpr F limit = F(2) * F(U(1) << (std::numeric_limits<U>::digits - 1));
    if (value >= limit) return std::numeric_limits<U>::max();
    return static_cast<U>(value);
}

// Float to signed: rounds toward zero and saturates; NaN gives 0.
template <std::signed_integral I, std::floating_point F>
constexpr I saturating_signed(F value) noexcept {
    if (value != value) return I(0);
    constexpr F upper = F(2) * F(I(1) << (std::numeric_limits<I>::digits - 1));  // 2^(bits-1)
    if (value >= upper) return std::numeric_limits<I>::max();
    if (value < -upper) return std::numeric_limits<I>::min();
    return static_cast<I>(value);
}

// Double to float, rounding to nearest: finite values beyond the float range saturate to the largest
// float of their sign (a plain conversion of those is undefined); infinities and NaN stay what they are.
constexpr float narrow_to_float(double value) noexcept {
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    if (value > largest && value <= std::numeric_limits<double>::max())
        return std::numeric_limits<float>::max();
    if (value < -largest && value >= -std::numeric_limits<double>::max())
        return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

// The engine's own rounding: half away from zero (2.5 -> 3, -2.5 -> -3). NaN stays NaN.
template <std::floating_point F>
F round_half_away(F value) noexcept {
    return std::round(value);
}

// Round half away from zero, then saturate into U (NaN and negatives give 0).
template <std::unsigned_integral U, std::floating_point F>
U round_saturating_unsigned(F value) noexcept {
    return saturating_unsigned<U>(round_half_away(value));
}

// max(a, b) where a NaN operand is ignored: max(x, NaN) = x, max(NaN, x) = x.
template <std::floating_point F>
constexpr F max_ignoring_nan(F a, F b) noexcept {
    if (b != b) return a;
    if (a != a) return b;
    return a < b ? b : a;
}

// min(a, b) where a NaN operand is ignored.
template <std::floating_point F>
constexpr F min_ignoring_nan(F a, F b) noexcept {
    if (b != b) return a;
    if (a != a) return b;
    return b < a ? b : a;
}

}  // namespace lowmoss
