/*
 * Builds second-order filter coefficients from a sample rate and a frequency. Each design turns
 * the frequency into a clamped angle, derives alpha from its sine and Q, and divides every
 * coefficient by a0. Crossover builds one lowpass and one highpass design that share an alpha set
 * by the Butterworth Q, and loads them into every section of its low and high chains. reset clears
 * those sections' state and leaves the coefficients.
 */
#include "lowmoss/dsp/biquad.hpp"

#include <cmath>

namespace lowmoss::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kButterworthTwoQ = 1.4142135f;  // 2Q with Q = 1/sqrt 2

struct Angle {
    float s;
    float c;
};

// NaN passes through (it compares false both ways), as a NaN ratio must stay NaN.
float clamp_ratio(float r) noexcept {
    // Keeps the frequency to sample-rate ratio in [0.00001, 0.49], just below Nyquist, so sin(w)
    // stays positive. For example, 30 kHz at 48 kHz is a ratio of 0.625, which is clamped to 0.49.
    if (r < 0.00001f) return 0.00001f;
    if (r > 0.49f) return 0.49f;
    return r;
}

Angle angle(float sample_rate, float frequency) noexcept {
    const float w = clamp_ratio(frequency / sample_rate) * kTwoPi;
    return {std::sin(w), std::cos(w)};
}

Biquad lowpass_with_alpha(Angle a, float alpha) noexcept {
    const float a0 = alpha + 1.0f;
    Biquad q;
    q.b0 = ((1.0f - a.c) * 0.5f) / a0;
    q.b1 = (1.0f - a.c) / a0;
    q.b2 = ((1.0f - a.c) * 0.5f) / a0;
    q.a1 = (a.c * -2.0f) / a0;
    q.a2 = (1.0f - alpha) / a0;
    return q;
}

Biquad highpass_with_alpha(Angle a, float alpha) noexcept {
    const float a0 = alpha + 1.0f;
    Biquad q;
    q.b0 = ((a.c + 1.0f) * 0.5f) / a0;
    q.b1 = -(a.c + 1.0f) / a0;
    q.b2 = ((a.c + 1.0f) * 0.5f) / a0;
    q.a1 = (a.c * -2.0f) / a0;
    q.a2 = (1.0f - alpha) / a0;
    return q;
}

}  // namespace

Biquad Biquad::lowpass(float sample_rate, float frequency, float q) noexcept {
    const Angle a = angle(sample_rate, frequency);
    // alpha = sin(w)/(2Q). At a quarter of the sample rate sin(w) is 1, so a Q of 0.7 gives an
    // alpha of about 0.714.
    return lowpass_with_alpha(a, a.s / (q + q));
}

Biquad Biquad::highpass(float sample_rate, float frequency, float q) noexcept {
    const Angle a = angle(sample_rate, frequency);
    return highpass_with_alpha(a, a.s / (q + q));
}

Biquad Biquad::peaking(float sample_rate, float frequency, float q, float gain_db) noexcept {
    const Angle a = angle(sample_rate, frequency);
    const float alpha = a.s / (q + q);
    // A = 10^(dB/40) is the square root of the linear gain, so +12 dB gives about 1.995, and the
    // centre of the peak reaches A squared.
    const float gain = std::pow(10.0f, gain_db / 40.0f);
    const float a0 = alpha / gain + 1.0f;
    Biquad s;
    s.b0 = (gain * alpha + 1.0f) / a0;
    s.b1 = (a.c * -2.0f) / a0;
    s.b2 = (1.0f - gain * alpha) / a0;
    s.a1 = (a.c * -2.0f) / a0;
    s.a2 = (1.0f - alpha / gain) / a0;
    return s;
}

Crossover::Crossover(float sample_rate, float frequency) noexcept {
    set_frequency(sample_rate, frequency);
}

void Crossover::set_frequency(float sample_rate, float frequency) noexcept {
    const Angle a = angle(sample_rate, frequency);
    const float alpha = a.s / kButterworthTwoQ;
    const Biquad lp = lowpass_with_alpha(a, alpha);
    const Biquad hp = highpass_with_alpha(a, alpha);
    // Every section in a chain gets identical coefficients, so each chain is a cascade of equal
    // Butterworth sections.
    for (Biquad& section : low) section.set_coefficients(lp);
    for (Biquad& section : high) section.set_coefficients(hp);
}

void Crossover::reset() noexcept {
    for (Biquad& section : low) section.clear();
    for (Biquad& section : high) section.clear();
}

}  // namespace lowmoss::dsp
