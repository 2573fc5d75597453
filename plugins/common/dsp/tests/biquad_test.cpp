/*
 * Tests the Biquad designs and the two-band Crossover. They cover clamping of the design
 * frequency, zero initial state, a 0 dB peaking section that passes input unchanged, behaviour on
 * constant input, the boost at a bell's centre, and agreement with analogue prototypes. Agreement
 * is checked through a double-precision evaluation of each section's transfer function. The
 * crossover tests check that each section is a Butterworth design, that set_frequency keeps filter
 * state, and that reset clears it.
 */
#include "lowmoss/dsp/biquad.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "support/analogue_prototype.hpp"

namespace lowmoss::dsp {
namespace {

// Exact equality on the five coefficients only; the state z1 and z2 is ignored.
bool same_coefficients(const Biquad& a, const Biquad& b) {
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

// Runs a copy of the section on a constant input and returns the last output. At 48 kHz, 20000
// samples are about 0.42 s.
float settle(Biquad section, float input, int samples) {
    float y = 0.0f;
    for (int i = 0; i < samples; ++i) y = section.process(input);
    return y;
}

TEST(Biquad, FrequencyIsClampedToTheDesignRange) {
    const float rate = 48000.0f;
    // The lower clamp is 0.00001 × rate, 0.48 Hz at 48 kHz; zero and negative frequencies must
    // give the same coefficients.
    const Biquad floor = Biquad::lowpass(rate, 0.00001f * rate, 0.7f);
    EXPECT_TRUE(same_coefficients(Biquad::lowpass(rate, 0.0f, 0.7f), floor));
    EXPECT_TRUE(same_coefficients(Biquad::lowpass(rate, -100.0f, 0.7f), floor));
    // The upper clamp is 0.49 × rate = 23520 Hz.
    const Biquad ceiling = Biquad::highpass(rate, 0.49f * rate, 0.7f);
    EXPECT_TRUE(same_coefficients(Biquad::highpass(rate, 0.49f * rate + 1.0f, 0.7f), ceiling));
    EXPECT_TRUE(same_coefficients(Biquad::highpass(rate, 1e9f, 0.7f), ceiling));
    // NaN is not clamped to either end; it reaches the coefficients.
    EXPECT_TRUE(std::isnan(Biquad::lowpass(rate, std::nanf(""), 0.7f).b0));
}

TEST(Biquad, DesignsStartWithZeroState) {
    for (const Biquad& s : {Biquad::lowpass(44100.0f, 500.0f, 0.7f), Biquad::highpass(44100.0f, 500.0f, 0.7f),
                            Biquad::peaking(44100.0f, 500.0f, 2.0f, 6.0f)}) {
        EXPECT_EQ(s.z1, 0.0f);
        EXPECT_EQ(s.z2, 0.0f);
    }
}

TEST(Biquad, PeakingAtZeroDecibelsPassesTheSignal) {
    for (float frequency : {50.0f, 1000.0f, 15000.0f}) {
        const Biquad s = Biquad::peaking(48000.0f, frequency, 3.0f, 0.0f);
        // At 0 dB the numerator equals the denominator, so the section is the identity.
        EXPECT_EQ(s.b0, 1.0f);
        EXPECT_EQ(s.b1, s.a1);
        EXPECT_EQ(s.b2, s.a2);
        Biquad run = s;
        for (float x : {0.5f, -0.25f, 1.0f, 0.0f, 0.75f}) EXPECT_NEAR(run.process(x), x, 1e-6f);
    }
}

TEST(Biquad, LowPassKeepsAndHighPassRemovesConstantInput) {
    EXPECT_NEAR(settle(Biquad::lowpass(48000.0f, 1000.0f, 0.7071f), 0.8f, 20000), 0.8f, 1e-4f);
    EXPECT_NEAR(settle(Biquad::highpass(48000.0f, 1000.0f, 0.7071f), 0.8f, 20000), 0.0f, 1e-4f);
}

TEST(Biquad, PeakingBoostsItsCentre) {
    // A sine at the centre frequency of a +12 dB bell comes out about four times as loud.
    const float rate = 48000.0f, frequency = 1000.0f;
    Biquad s = Biquad::peaking(rate, frequency, 2.0f, 12.0f);
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i) {
        const float y = s.process(0.1f * std::sin(6.2831853f * frequency * static_cast<float>(i) / rate));
        if (i > 24000) peak = std::fmax(peak, std::fabs(y));
    }
    // +12 dB is a gain of 10^(12/20) ≈ 3.98, so the peak is about 0.398. Only samples after the
    // first half second count, once the start-up transient has passed.
    EXPECT_NEAR(peak, 0.1f * std::pow(10.0f, 12.0f / 20.0f), 0.005f);
}

// The section's response at `frequency`, from its coefficients in double precision.
std::complex<double> response(const Biquad& s, double rate, double frequency) {
    // z1 is e^(-jω) with ω = 2π f / rate; H(z) is evaluated at that point of the unit circle.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * 3.141592653589793 * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    return (double{s.b0} + double{s.b1} * z1 + double{s.b2} * z2) /
           (1.0 + double{s.a1} * z1 + double{s.a2} * z2);
}

TEST(Biquad, ResponsesFollowTheirAnaloguePrototypes) {
    const double rate = 48000.0, q = 0.8;
    // The peaking prototype's gain at s = j is a², and a² = 10^(9/20) is +9 dB.
    const double a = std::pow(10.0, 9.0 / 40.0);  // +9 dB
    struct Case {
        const char* what;
        Biquad section;
        test::Prototype h;
    };
    const Case cases[] = {
        {"low-pass", Biquad::lowpass(48000.0f, 1000.0f, 0.8f),
         [&](auto s) { return 1.0 / (s * s + s / q + 1.0); }},
        {"high-pass", Biquad::highpass(48000.0f, 1000.0f, 0.8f),
         [&](auto s) { return s * s / (s * s + s / q + 1.0); }},
        {"peaking", Biquad::peaking(48000.0f, 1000.0f, 0.8f, 9.0f),
         [&](auto s) { return (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0); }},
    };
    for (const Case& c : cases) {
        // Each prototype is in normalised s, with 1000 Hz as its unit frequency.
        test::expect_follows_prototype(
            c.what, [&](double f) { return response(c.section, rate, f); }, c.h, rate, 1000.0);
    }
}

TEST(Crossover, SectionsAreButterworthDesigns) {
    const Crossover x(48000.0f, 200.0f);
    // Q = 1/√2 for both second-order sections of each band.
    const Biquad lp = Biquad::lowpass(48000.0f, 200.0f, 0.70710677f);
    const Biquad hp = Biquad::highpass(48000.0f, 200.0f, 0.70710677f);
    for (const Biquad& s : x.low) EXPECT_TRUE(same_coefficients(s, lp));
    for (const Biquad& s : x.high) EXPECT_TRUE(same_coefficients(s, hp));
}

TEST(Crossover, SetFrequencyKeepsStateAndResetClearsIt) {
    Crossover x(48000.0f, 200.0f);
    // Three samples give the sections non-zero state. Each high section sees the low chain's
    // output and its results are discarded, since only the state matters here.
    for (float in : {1.0f, -0.5f, 0.25f}) {
        for (Biquad& s : x.low) in = s.process(in);
        for (Biquad& s : x.high) s.process(in);
    }
    const Crossover before = x;
    // The coefficients change to 2000 Hz while z1 and z2 must stay as they were.
    x.set_frequency(48000.0f, 2000.0f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(x.low[i].z1, before.low[i].z1);
        EXPECT_EQ(x.low[i].z2, before.low[i].z2);
        EXPECT_EQ(x.high[i].z1, before.high[i].z1);
        EXPECT_EQ(x.high[i].z2, before.high[i].z2);
        EXPECT_TRUE(same_coefficients(x.low[i], Biquad::lowpass(48000.0f, 2000.0f, 0.70710677f)));
        // Makes sure the state is really non-zero, so the equality checks above are not trivially
        // met.
        EXPECT_NE(x.low[i].z1, 0.0f);
    }
    // Clears the state but keeps the 2000 Hz coefficients, as the last check shows.
    x.reset();
    for (const Biquad& s : x.low) EXPECT_TRUE(s.z1 == 0.0f && s.z2 == 0.0f);
    for (const Biquad& s : x.high) EXPECT_TRUE(s.z1 == 0.0f && s.z2 == 0.0f);
    EXPECT_TRUE(same_coefficients(x.high[0], Biquad::highpass(48000.0f, 2000.0f, 0.70710677f)));
}

}  // namespace
}  // namespace lowmoss::dsp
