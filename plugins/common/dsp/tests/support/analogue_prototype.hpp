// Checks a digital filter's response against its analogue prototype, mapped by the bilinear transform
// with the tangent warping that puts the prototype's unit frequency on the design frequency.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

namespace lowmoss::dsp::test {

using Response = std::function<std::complex<double>(double frequency)>;
using Prototype = std::function<std::complex<double>(std::complex<double> s)>;

// At DC, an octave below the design frequency, at it, an octave above and near the Nyquist frequency.
inline void expect_follows_prototype(const char* what, const Response& response, const Prototype& prototype,
                                     double rate, double design_frequency) {
    const double pi = 3.141592653589793;
    const double warped = std::tan(pi * design_frequency / rate);
    for (const double f :
         {0.0, 0.5 * design_frequency, design_frequency, 2.0 * design_frequency, 0.46 * rate}) {
        const std::complex<double> expected = prototype({0.0, std::tan(pi * f / rate) / warped});
        const std::complex<double> got = response(f);
        EXPECT_LE(std::abs(got - expected), 1e-4 * std::max(1.0, std::abs(expected)))
            << what << " at " << f << " Hz: " << got << " against " << expected;
    }
}

}  // namespace lowmoss::dsp::test
