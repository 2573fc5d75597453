/*
 * Checks the state-variable filter coefficient builders and the K-weighting sections by running
 * them through local copies of their per-sample recursions. A float Svf step is fed a constant to
 * read DC gains. A double-precision complex version is fed a rotating phasor to read the
 * steady-state response at one frequency, which is compared with an analogue prototype in s. Other
 * tests recompute the defining formulas and compare clamped inputs field by field. The K-weighting
 * tests check tabulated 48 kHz coefficients and the gain of a 997 Hz sine at three sample rates.
 */
#include "lowmoss/dsp/filters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "support/analogue_prototype.hpp"

namespace lowmoss::dsp {
namespace {

// Uses exact == on all six fields, so two sets match only if clamping produced the same floats;
// any NaN field makes this false.
bool same(const SvfCoefficients& a, const SvfCoefficients& b) {
    return a.a1 == b.a1 && a.a2 == b.a2 && a.a3 == b.a3 && a.m0 == b.m0 && a.m1 == b.m1 && a.m2 == b.m2;
}

// The trapezoidal state-variable step these sets are made for (two integrator states).
struct Svf {
    SvfCoefficients c;
    float ic1 = 0.0f, ic2 = 0.0f;
    // v3 is the input less the second state, and v1 and v2 are the two integrator outputs. Each
    // state is then advanced to 2·v − state, the trapezoidal update. The output mixes input, v1
    // and v2 by m0, m1 and m2, so each filter type differs only in those three weights.
    float process(float v0) {
        const float v3 = v0 - ic2;
        const float v1 = c.a1 * ic1 + c.a2 * v3;
        const float v2 = ic2 + c.a2 * ic1 + c.a3 * v3;
        ic1 = 2.0f * v1 - ic1;
        ic2 = 2.0f * v2 - ic2;
        return c.m0 * v0 + c.m1 * v1 + c.m2 * v2;
    }
};

float settled(const SvfCoefficients& c, float input) {
    Svf f{c};
    float y = 0.0f;
    // 20000 samples of a constant leave the transient of a 500 Hz or 2 kHz pole far below the 1e-5
    // tolerance, so the last output is the DC gain times the input.
    for (int i = 0; i < 20000; ++i) y = f.process(input);
    return y;
}

// With all gain in m0 = 1 and zero weight on both integrators, the output equals the input
// exactly, whatever the state holds.
TEST(Svf, ZeroDecibelShelfAndBellPassTheInput) {
    for (const SvfCoefficients& c :
         {svf_high_shelf(48000.0f, 3000.0f, 0.7f, 0.0f), svf_bell(48000.0f, 800.0f, 2.0f, 0.0f)}) {
        EXPECT_EQ(c.m0, 1.0f);
        EXPECT_EQ(c.m1, 0.0f);
        EXPECT_EQ(c.m2, 0.0f);
    }
}

// Expected DC gains: the low-pass and all-pass pass 0.6 unchanged, the high-pass gives 0, and the
// +6 dB high shelf leaves DC unchanged.
TEST(Svf, DcGainsOfLowPassAndHighPass) {
    EXPECT_NEAR(settled(svf_lowpass(48000.0f, 500.0f, 0.7f), 0.6f), 0.6f, 1e-5f);
    EXPECT_NEAR(settled(svf_highpass(48000.0f, 500.0f, 0.7f), 0.6f), 0.0f, 1e-5f);
    EXPECT_NEAR(settled(svf_allpass(48000.0f, 500.0f, 0.7f), 0.6f), 0.6f, 1e-5f);
    // A +6 dB high shelf leaves DC alone.
    EXPECT_NEAR(settled(svf_high_shelf(48000.0f, 2000.0f, 0.7f, 6.0f), 0.6f), 0.6f, 1e-5f);
}

TEST(Svf, CoefficientsFollowTheirDefinition) {
    // g = tan(π·fc/fs) and k = 1/Q, so Q = 0.5 gives k = 2.
    const float g = std::tan(3.1415927f * (1000.0f / 48000.0f));
    const float k = 1.0f / 0.5f;
    const SvfCoefficients c = svf_highpass(48000.0f, 1000.0f, 0.5f);
    EXPECT_FLOAT_EQ(c.a1, 1.0f / (1.0f + g * (g + k)));
    EXPECT_FLOAT_EQ(c.a2, g * c.a1);
    EXPECT_FLOAT_EQ(c.a3, g * c.a2);
    EXPECT_EQ(c.m1, -k);
    EXPECT_EQ(c.m2, -1.0f);
    const SvfCoefficients bell = svf_bell(48000.0f, 1000.0f, 1.0f, 12.0f);
    // A = 10^(dB/40); for +12 dB this is about 1.995. With Q = 1, m1 = (A² − 1)/A ≈ 2.981/1.995 ≈
    // 1.494.
    const float a = std::pow(10.0f, 12.0f / 40.0f);
    EXPECT_FLOAT_EQ(bell.m1, (1.0f / a) * (a * a - 1.0f));
}

TEST(Svf, CutoffAndQAreClamped) {
    // Cutoff is clamped to 0.49·fs, 23520 Hz at 48 kHz, so 40000 Hz yields the same set.
    EXPECT_TRUE(same(svf_lowpass(48000.0f, 0.49f * 48000.0f, 0.7f), svf_lowpass(48000.0f, 40000.0f, 0.7f)));
    EXPECT_TRUE(same(svf_bell(48000.0f, 0.0f, 0.7f, 3.0f), svf_bell(48000.0f, -5.0f, 0.7f, 3.0f)));
    // Q of zero and NaN Q both fall back to 0.001.
    EXPECT_TRUE(same(svf_allpass(48000.0f, 100.0f, 0.0f), svf_allpass(48000.0f, 100.0f, 0.001f)));
    EXPECT_TRUE(same(svf_allpass(48000.0f, 100.0f, std::nanf("")), svf_allpass(48000.0f, 100.0f, 0.001f)));
    // A NaN cutoff is not replaced and reaches the coefficients as NaN. same() cannot compare NaN,
    // so isnan is checked instead.
    EXPECT_TRUE(std::isnan(svf_lowpass(48000.0f, std::nanf(""), 0.7f).a1));
}

// The steady-state response of the state-variable step at `frequency`, run in double precision on a
// complex tone until the transient has died away.
std::complex<double> svf_response(const SvfCoefficients& c, double rate, double frequency) {
    using C = std::complex<double>;
    // Angular step per sample in radians. A complex input e^{iwn} keeps a linear filter's output
    // at H(e^{iw})·x once settled.
    const double w = 2.0 * 3.141592653589793 * frequency / rate;
    C ic1 = 0.0, ic2 = 0.0, x = 1.0, y = 0.0;
    for (int n = 0; n < 20000; ++n) {
        x = std::polar(1.0, w * n);
        const C v3 = x - ic2;
        // The float coefficients are widened to double so that rounding in the recursion does not
        // blur the comparison with the prototype.
        const C v1 = double{c.a1} * ic1 + double{c.a2} * v3;
        const C v2 = ic2 + double{c.a2} * ic1 + double{c.a3} * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        y = double{c.m0} * x + double{c.m1} * v1 + double{c.m2} * v2;
    }
    // Dividing the last output by the last input removes the phasor's rotation and leaves the
    // complex gain H.
    return y / x;
}

TEST(Svf, ResponsesFollowTheirAnaloguePrototypes) {
    const double rate = 48000.0, q = 0.8;
    // a = 10^(9/40) ≈ 1.679, so a² is the full +9 dB. The shelf prototype tends to a·a = a² as s
    // grows, and equals a in magnitude at s = j: half the gain in dB.
    const double a = std::pow(10.0, 9.0 / 40.0);  // +9 dB
    const double sq = std::sqrt(a);
    struct Case {
        const char* what;
        SvfCoefficients c;
        test::Prototype h;
    };
    // Each prototype is written in s normalised to the 1000 Hz cutoff with Q = 0.8. The bell's
    // peak at s = j is (a/q)/(1/(a·q)) = a².
    const Case cases[] = {
        {"low-pass", svf_lowpass(48000.0f, 1000.0f, 0.8f),
         [&](auto s) { return 1.0 / (s * s + s / q + 1.0); }},
        {"high-pass", svf_highpass(48000.0f, 1000.0f, 0.8f),
         [&](auto s) { return s * s / (s * s + s / q + 1.0); }},
        {"all-pass", svf_allpass(48000.0f, 1000.0f, 0.8f),
         [&](auto s) { return (s * s - s / q + 1.0) / (s * s + s / q + 1.0); }},
        {"bell", svf_bell(48000.0f, 1000.0f, 0.8f, 9.0f),
         [&](auto s) { return (s * s + s * a / q + 1.0) / (s * s + s / (a * q) + 1.0); }},
        {"high shelf", svf_high_shelf(48000.0f, 1000.0f, 0.8f, 9.0f),
         [&](auto s) { return a * (a * s * s + sq / q * s + 1.0) / (s * s + sq / q * s + a); }},
    };
    for (const Case& c : cases) {
        test::expect_follows_prototype(
            c.what, [&](double f) { return svf_response(c.c, rate, f); }, c.h, rate, 1000.0);
    }
    // The figures that tell the designs apart: the shelf's cutoff at half its gain, the all-pass flat.
    EXPECT_NEAR(std::abs(svf_response(svf_high_shelf(48000.0f, 1000.0f, 0.8f, 9.0f), rate, 1000.0)), a, 1e-4);
    // The all-pass keeps magnitude 1 at its cutoff, where its phase turns fastest.
    EXPECT_NEAR(std::abs(svf_response(svf_allpass(48000.0f, 1000.0f, 0.8f), rate, 1000.0)), 1.0, 1e-4);
}

TEST(KWeighting, MatchesTheTabulatedCoefficientsAt48k) {
    const KWeighting w = k_weighting(48000.0f);
    // Tolerance 5e-9 holds the double coefficients to the eight decimals of the table.
    EXPECT_NEAR(w.shelf.b0, 1.53512486, 5e-9);
    EXPECT_NEAR(w.shelf.b1, -2.69169619, 5e-9);
    EXPECT_NEAR(w.shelf.b2, 1.19839281, 5e-9);
    EXPECT_NEAR(w.shelf.a1, -1.69065929, 5e-9);
    EXPECT_NEAR(w.shelf.a2, 0.73248077, 5e-9);
    EXPECT_NEAR(w.highpass.a1, -1.99004745, 5e-9);
    EXPECT_NEAR(w.highpass.a2, 0.99007225, 5e-9);
    // The high-pass numerator is exactly 1, −2, 1, and both sections start with zeroed state.
    EXPECT_EQ(w.highpass.b0, 1.0);
    EXPECT_EQ(w.highpass.b1, -2.0);
    EXPECT_EQ(w.highpass.b2, 1.0);
    for (const KSection& s : {w.shelf, w.highpass}) {
        EXPECT_EQ(s.z1, 0.0);
        EXPECT_EQ(s.z2, 0.0);
    }
}

TEST(KWeighting, GainNearOneKilohertzIsTheStandardOffset) {
    // BS.1770 puts a 997 Hz sine about +0.69 dB above its level after both sections.
    for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
        KWeighting w = k_weighting(rate);
        double peak = 0.0;
        // One second of a unit 997 Hz sine runs through shelf then high-pass, each as a transposed
        // direct-form II section: y = b0·x + z1, then both states are updated from x and y. The
        // denominator coefficients are subtracted.
        for (int i = 0; i < static_cast<int>(rate); ++i) {
            double x = std::sin(2.0 * 3.141592653589793 * 997.0 * i / rate);
            for (KSection* s : {&w.shelf, &w.highpass}) {
                const double y = s->b0 * x + s->z1;
                s->z1 = s->b1 * x - s->a1 * y + s->z2;
                s->z2 = s->b2 * x - s->a2 * y;
                x = y;
            }
            // Only the second half second is measured, so the filters' start-up transient does not
            // set the peak.
            if (i > rate / 2) peak = std::fmax(peak, std::fabs(x));
        }
        // The input amplitude is 1, so 20·log10(peak) is the gain in dB. Testing three rates shows
        // the coefficients are rederived per rate and not fixed at 48 kHz.
        EXPECT_NEAR(20.0 * std::log10(peak), 0.69, 0.02) << rate;
    }
}

}  // namespace
}  // namespace lowmoss::dsp
