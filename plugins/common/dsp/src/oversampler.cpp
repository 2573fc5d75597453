/*
 * Designs Kaiser-windowed half-band FIR kernels for a two-stage oversampler and builds the Hann
 * window used for level metering. halfband_kernel multiplies a half-band sinc by a Kaiser window
 * with beta 9. normalised_stage rescales the taps to a chosen DC sum, 2 for the up stages and 1
 * for the down stages, and sizes the delay line at twice the tap count.
 */
#include "lowmoss/dsp/oversampler.hpp"

#include <algorithm>
#include <cmath>

#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr float kBessel0OfBeta = 1093.58838f;  // I0(9) as a 32-bit float

// Modified Bessel function of the first kind, order 0, by its power series (50 terms).
double bessel_i0(double x) noexcept {
    // Each term is the previous one times (x/2)²/k², and 50 terms leave a negligible remainder for
    // x up to 9.
    const double d = (x / 2.0) * (x / 2.0);
    double term = 1.0;
    double sum = 1.0;
    for (int k = 1; k < 50; ++k) {
        term = term * d / (static_cast<double>(k) * static_cast<double>(k));
        sum += term;
    }
    return sum;
}

HalfbandStage normalised_stage(std::uint64_t c, float target) {
    HalfbandStage stage;
    stage.taps = halfband_kernel(c);
    float sum = -0.0f;
    for (float tap : stage.taps) sum += tap;
    const float scale = target / sum;
    for (float& tap : stage.taps) tap *= scale;
    stage.delay.assign(stage.taps.size() * 2, 0.0f);
    return stage;
}

}  // namespace

std::vector<float> hann_window(std::uint64_t n) {
    std::vector<float> window(n);
    const auto length = static_cast<float>(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        // Periodic Hann, divided by n rather than n - 1, so window[0] is 0 and the last point is
        // not; n = 0 gives an empty window.
        window[i] = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(i) / length);
    }
    return window;
}

std::vector<float> halfband_kernel(std::uint64_t c) {
    std::vector<float> taps(2 * c + 1);
    const auto half = static_cast<float>(c);
    for (std::uint64_t t = 0; t < taps.size(); ++t) {
        const float m = static_cast<float>(t) - half;
        // sin(m*pi/2)/(m*pi) is zero at every even nonzero offset, which is the half-band
        // property; the centre tap is its limit, 0.5.
        const float sinc = m == 0.0f ? 0.5f : std::sin(m * kPi / 2.0f) / (m * kPi);
        const float ratio = m / half;
        // v reaches 0 at the ends, m = ±c, where I0(0) = 1. The centre uses I0(9), which the
        // constant divides out to about 1.
        const float v = std::max(0.0f, 1.0f - ratio * ratio);
        const double x = 9.0f * std::sqrt(v);
        taps[t] = static_cast<float>(bessel_i0(x)) * sinc / kBessel0OfBeta;
    }
    return taps;
}

void HalfbandStage::reset() noexcept {
    std::fill(delay.begin(), delay.end(), 0.0f);
    pos = 0;
}

HalfbandOversampler::HalfbandOversampler()
    : up1(normalised_stage(31, 2.0f)),
      up2(normalised_stage(11, 2.0f)),
      down1(normalised_stage(11, 1.0f)),
      down2(normalised_stage(31, 1.0f)) {}

void HalfbandOversampler::reset() noexcept {
    up1.reset();
    up2.reset();
    down1.reset();
    down2.reset();
    counter = 0;
}

MeterState::MeterState(float rate, float window_ms) : sample_rate(rate) {
    const float points = window_ms * rate * 0.001f;
    // Window length in samples, e.g. 10 ms at 48 kHz gives 480, and never fewer than
    // kMinimumWindow.
    window = hann_window(std::max(saturating_unsigned<std::uint64_t>(points), kMinimumWindow));
    levels.fill(kSilenceDb);
}

}  // namespace lowmoss::dsp
