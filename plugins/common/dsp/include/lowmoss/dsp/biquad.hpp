// Second-order filter sections (Direct Form II transposed) after the audio-EQ-cookbook formulas,
// and a fourth-order Linkwitz-Riley band split built from four of them.
#pragma once

#include <array>

namespace lowmoss::dsp {

// One section: coefficients normalised so that a0 = 1, plus its two state values.
// All arithmetic is 32-bit float. A default-constructed section has every field 0 and outputs 0.
struct Biquad {
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;  // feed-forward
    float a1 = 0.0f, a2 = 0.0f;             // feedback
    float z1 = 0.0f, z2 = 0.0f;             // state

    // Designs, states zero. The frequency ratio frequency / sample_rate is clamped to 0.00001 ..= 0.49,
    // so 0 Hz, negative frequencies and anything at or above 0.49 x the rate stay well-formed; a NaN ratio
    // stays NaN and gives NaN coefficients. Q must be positive (the designs divide by 2Q).
    static Biquad lowpass(float sample_rate, float frequency, float q) noexcept;
    static Biquad highpass(float sample_rate, float frequency, float q) noexcept;
    // Bell with gain_db at the centre; 0 dB passes the signal unchanged.
    static Biquad peaking(float sample_rate, float frequency, float q, float gain_db) noexcept;

    // Takes the five coefficients of `design` and keeps this section's state: a redesign while running.
    void set_coefficients(const Biquad& design) noexcept {
        b0 = design.b0;
        b1 = design.b1;
        b2 = design.b2;
        a1 = design.a1;
        a2 = design.a2;
    }

    float process(float x) noexcept {
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept { z1 = z2 = 0.0f; }
};

// Low and high bands at one frequency: two Butterworth low-passes and two Butterworth high-passes
// (Q = 1/sqrt 2). The library holds the sections only; a band-split step runs low[1](low[0](x)) and
// high[1](high[0](x)).
struct Crossover {
    std::array<Biquad, 2> low{};
    std::array<Biquad, 2> high{};

    Crossover(float sample_rate, float frequency) noexcept;

    // New coefficients for all four sections; their states keep running.
    void set_frequency(float sample_rate, float frequency) noexcept;
    void reset() noexcept;
};

}  // namespace lowmoss::dsp
