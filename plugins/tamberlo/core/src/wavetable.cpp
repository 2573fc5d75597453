/*
 * Extracts a single-cycle wavetable from a mono signal. YIN estimates the pitch over one window,
 * and `track_crossings` follows the upward zero crossings about one period apart. Cycles whose
 * length lies within a quarter period of the estimate are kept. Up to `kWavetableMaxFrames` of
 * them, spread evenly, are each resampled to `kWavetableFrameSize` points by linear interpolation,
 * and the table is then scaled from its peak. With no pitch, no fitting cycle or a near-silent
 * table, the result is empty.
 */
#include "tamberlo/core/wavetable.hpp"

#include <algorithm>
#include <cmath>

#include "crossings.hpp"
#include "lowmoss/dsp/peak_magnitude.hpp"
#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/numeric.hpp"
#include "peak.hpp"

namespace tamberlo {

namespace {

// The pitch range handed to the detector.
constexpr float kMinHz = 30.0f;
constexpr float kMaxHz = 2000.0f;

// Position of the upward zero crossing between samples i - 1 and i (m[i-1] < 0 <= m[i]).
double crossing_at(std::span<const float> m, std::size_t i) {
    const float before = m[i - 1];
    const float difference = before - m[i];
    // Linear interpolation of the zero: with m[i-1] = -0.25 and m[i] = 0.75, difference is -1.0
    // and the crossing lies at (i - 1) + 0.25.
    return static_cast<double>(i - 1) + static_cast<double>(before) / static_cast<double>(difference);
}

bool rises_at(std::span<const float> m, std::size_t i) {
    return m[i - 1] < 0.0f && 0.0f <= m[i];
}

}  // namespace

// Starts at the first rising crossing. Each step takes the rising crossing nearest to last +
// period within ±20% of a period. When there is none, it takes the first rising crossing at or
// after the expected spot.
std::vector<double> track_crossings(std::span<const float> m, double period) {
    using lowmoss::saturating_unsigned;
    std::vector<double> crossings;
    const std::size_t n = m.size();
    for (std::size_t i = 1; i < n; ++i) {
        if (rises_at(m, i)) {
            crossings.push_back(crossing_at(m, i));
            break;
        }
    }
    if (crossings.empty()) return crossings;

    const double tolerance = 0.2 * period;
    for (;;) {
        const double last = crossings.back();
        const double expected = last + period;
        const std::size_t lo =
            saturating_unsigned<std::size_t>(std::floor(std::max(expected - tolerance, 1.0)));
        const std::size_t hi =
            std::min(n - 1, saturating_unsigned<std::size_t>(std::floor(expected + tolerance)));
        // The window has run off the end of the signal, so tracking stops.
        if (lo >= hi) break;

        double next = 0.0;
        bool found = false;
        double best = 0.0;
        for (std::size_t i = lo; i <= hi; ++i) {
            if (!rises_at(m, i)) continue;
            const double position = crossing_at(m, i);
            const double distance = std::fabs(position - expected);
            if (!found || distance < best) {
                next = position;
                best = distance;
                found = true;
            }
        }
        // The fallback can skip a stretch, so the gap becomes longer than a period.
        // `extract_wavetable` drops such gaps.
        if (!found) {
            const std::size_t from = std::max<std::size_t>(
                1, std::min(n - 1, saturating_unsigned<std::size_t>(std::floor(expected))));
            for (std::size_t i = from; i < n; ++i) {
                if (rises_at(m, i)) {
                    next = crossing_at(m, i);
                    found = true;
                    break;
                }
            }
            if (!found) break;
        }
        // A period shorter than the tolerance window can find the last crossing again; stop there
        // instead of appending it forever.
        if (!(next > last)) break;
        crossings.push_back(next);
    }
    return crossings;
}

std::optional<std::vector<float>> extract_wavetable(std::span<const float> m, float sample_rate) {
    using lowmoss::saturating_unsigned;
    const std::size_t n = m.size();

    // sample_rate / 30 is the length in samples of one period at `kMinHz`, so the lowest pitch
    // searched fits the detector.
    lowmoss::dsp::YinDetector detector(saturating_unsigned<std::uint64_t>(sample_rate / 30.0f) + 4);
    const std::size_t analysis = 2 * detector.buffer().size() - 2;
    // Takes the window from the end, but starts no later than a fifth of the way in. With n =
    // 10000 and analysis = 3206, skip is min(6794, 2000) = 2000. A signal shorter than the window
    // gives skip 0.
    const std::size_t skip = std::min(n > analysis ? n - analysis : 0, n / 5);
    const auto estimate =
        detector.detect(m.subspan(skip, std::min(n - skip, analysis)), sample_rate, kMinHz, kMaxHz);
    if (!estimate) return std::nullopt;
    const double period = static_cast<double>(sample_rate) / static_cast<double>(estimate->frequency);
    // `rises_at` reads m[i - 1] from i = 1, so fewer than two samples cannot have a crossing.
    if (n < 2) return std::nullopt;

    const std::vector<double> crossings = track_crossings(m, period);
    std::vector<std::pair<double, double>> cycles;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        const double p = crossings[i];
        const double q = crossings[i + 1];
        // Keeps a cycle only when its length is within 25% of the estimated period.
        if (std::fabs((q - p) - period) < 0.25 * period) cycles.emplace_back(p, q);
    }
    if (cycles.empty()) return std::nullopt;

    const std::size_t count = cycles.size();
    const std::size_t frames = std::min(count, kWavetableMaxFrames);
    std::vector<float> table;
    table.reserve(frames * kWavetableFrameSize);
    for (std::size_t j = 0; j < frames; ++j) {
        // Picks cycles spread over the whole signal. With count 10 and 4 frames, it picks cycles
        // 0, 2, 5 and 7.
        const auto [p, q] = cycles[j * count / frames];
        for (std::size_t k = 0; k < kWavetableFrameSize; ++k) {
            // Point k lies k·(q - p)/2048 samples after crossing p.
            const double y = static_cast<double>(k) * (q - p) * (1.0 / 2048.0) + p;
            const std::size_t i0 = saturating_unsigned<std::size_t>(std::floor(y));
            const float frac = static_cast<float>(y - static_cast<double>(i0));
            // The last sample serves as its own right-hand neighbour.
            const std::size_t left = std::min(i0, n - 1);
            const float x0 = m[left];
            const float x1 = m[std::min(left + 1, n - 1)];
            table.push_back(x0 + (x1 - x0) * frac);
        }
    }

    const float peak = lowmoss::dsp::peak_magnitude(table);
    // A near-silent table is refused rather than scaled up.
    if (peak < 1e-6f) return std::nullopt;
    scale_to_target(table, peak);
    return table;
}

}  // namespace tamberlo
