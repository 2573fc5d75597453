// Filter designs whose frequency warping uses the tangent: coefficient sets for a trapezoidal
// state-variable filter, and the two-section K-weighting filter of ITU-R BS.1770 for any sample rate.
// Coefficients only; no per-sample step consumes them here.
#pragma once

namespace lowmoss::dsp {

// For the trapezoidal state-variable step with two integrator states: a1..a3 are its feedback terms,
// the output is m0 * input + m1 * band + m2 * low.
struct SvfCoefficients {
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float m0 = 0.0f, m1 = 0.0f, m2 = 0.0f;
};

// One biquad section in 64-bit floats, a0 normalised to 1, with its two state values.
struct KSection {
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
};

// The shelf pre-filter runs first, then the high-pass.
struct KWeighting {
    KSection shelf;
    KSection highpass;
};

// The cutoff ratio cutoff / sample_rate is clamped to 0.000001 ..= 0.49 (a NaN ratio stays NaN and gives
// NaN coefficients); a Q below 0.001, or NaN, is read as 0.001. Gains are in dB; 0 dB passes the input.
SvfCoefficients svf_high_shelf(float sample_rate, float cutoff, float q, float gain_db) noexcept;
SvfCoefficients svf_bell(float sample_rate, float cutoff, float q, float gain_db) noexcept;
SvfCoefficients svf_allpass(float sample_rate, float cutoff, float q) noexcept;
SvfCoefficients svf_lowpass(float sample_rate, float cutoff, float q) noexcept;
SvfCoefficients svf_highpass(float sample_rate, float cutoff, float q) noexcept;

// BS.1770 K-weighting for `sample_rate` Hz, states zero. A rate of 0 or NaN gives non-finite values.
KWeighting k_weighting(float sample_rate) noexcept;

}  // namespace lowmoss::dsp
