/*
 * Computes state-variable-filter coefficients for shelf, bell, allpass, lowpass and highpass
 * shapes, and the two biquad sections of K-weighting. Each SVF design prewarps the cutoff to g =
 * tan(pi*fc/fs) and sets the damping k from Q. with_mix then derives a1 to a3 from g and k, while
 * m0 to m2 set how the filter's outputs are blended. The gain designs use A = 10^(dB/40).
 */
#include "lowmoss/dsp/filters.hpp"

#include <cmath>

#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

namespace {

constexpr float kPi = 3.1415927f;

// NaN compares false both ways and stays NaN.
float clamp_ratio(float r) noexcept {
    // The upper bound keeps tan finite, since tan(pi/2) diverges; a ratio of 0.49 gives about
    // 31.8.
    if (r < 0.000001f) return 0.000001f;
    if (r > 0.49f) return 0.49f;
    return r;
}

float warped(float sample_rate, float cutoff) noexcept {
    return std::tan(kPi * clamp_ratio(cutoff / sample_rate));
}

float safe_q(float q) noexcept {
    // Floors Q at 0.001, so k = 1/Q is at most 1000.
    return max_ignoring_nan(q, 0.001f);
}

SvfCoefficients with_mix(float g, float k, float m0, float m1, float m2) noexcept {
    SvfCoefficients c;
    // a1 = 1/(1 + g(g + k)). For example, g = 1 and k = 1.414 give a1, a2 and a3 all about 0.293.
    c.a1 = 1.0f / (1.0f + g * (g + k));
    c.a2 = g * c.a1;
    c.a3 = g * c.a2;
    c.m0 = m0;
    c.m1 = m1;
    c.m2 = m2;
    return c;
}

}  // namespace

SvfCoefficients svf_high_shelf(float sample_rate, float cutoff, float q, float gain_db) noexcept {
    const float a = std::pow(10.0f, gain_db / 40.0f);
    // g is scaled by sqrt(A). At 0 dB, A = 1 gives m0 = 1 and m1 = m2 = 0, a pass-through.
    const float g = warped(sample_rate, cutoff) * std::sqrt(a);
    const float k = 1.0f / safe_q(q);
    return with_mix(g, k, a * a, k * (1.0f - a) * a, 1.0f - a * a);
}

SvfCoefficients svf_bell(float sample_rate, float cutoff, float q, float gain_db) noexcept {
    const float a = std::pow(10.0f, gain_db / 40.0f);
    const float g = warped(sample_rate, cutoff);
    // The damping is divided by A and m1 = k(A² - 1), so 0 dB again mixes to a pass-through.
    const float k = 1.0f / (safe_q(q) * a);
    return with_mix(g, k, 1.0f, k * (a * a - 1.0f), 0.0f);
}

SvfCoefficients svf_allpass(float sample_rate, float cutoff, float q) noexcept {
    const float k = 1.0f / safe_q(q);
    return with_mix(warped(sample_rate, cutoff), k, 1.0f, -2.0f * k, 0.0f);
}

SvfCoefficients svf_lowpass(float sample_rate, float cutoff, float q) noexcept {
    return with_mix(warped(sample_rate, cutoff), 1.0f / safe_q(q), 0.0f, 0.0f, 1.0f);
}

SvfCoefficients svf_highpass(float sample_rate, float cutoff, float q) noexcept {
    const float k = 1.0f / safe_q(q);
    return with_mix(warped(sample_rate, cutoff), k, 1.0f, -k, -1.0f);
}

KWeighting k_weighting(float sample_rate) noexcept {
    // Computed in double; each k is the tan of a fixed constant over the sample rate, so only the
    // rate changes the result.
    const double fs = sample_rate;
    KWeighting w;
    {
        // High shelf of about +4 dB above 1.68 kHz (head diffraction).
        const double k = std::tan(5284.078578647628 / fs);
        const double q = 0.7071752369554196;
        const double vh = 1.5848647011308556;
        const double vb = 1.2587209302325617;
        const double a0 = 1.0 + k / q + k * k;
        KSection& s = w.shelf;
        s.b0 = (vh + vb * k / q + k * k) / a0;
        s.b1 = 2.0 * (k * k - vh) / a0;
        s.b2 = (vh - vb * k / q + k * k) / a0;
        s.a1 = 2.0 * (k * k - 1.0) / a0;
        s.a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        // Second-order high-pass at 38 Hz; its numerator stays un-normalised, as BS.1770 tabulates it.
        const double k = std::tan(119.8061151453059 / fs);
        const double q = 0.5003270373238773;
        const double a0 = 1.0 + k / q + k * k;
        KSection& s = w.highpass;
        s.a1 = 2.0 * (k * k - 1.0) / a0;
        s.a2 = (1.0 - k / q + k * k) / a0;
        s.b0 = 1.0;
        s.b1 = -2.0;
        s.b2 = 1.0;
    }
    return w;
}

}  // namespace lowmoss::dsp
