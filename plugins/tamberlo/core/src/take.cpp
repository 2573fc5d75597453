/*
 * Holds a recorded take as interleaved stereo samples, two floats per frame, with its meter, bar
 * count and tempo map. create fills it, builds the waveform overview and starts with one slice
 * covering the whole take. The other methods read that state: mono mixes a clamped frame range,
 * beat_to_frame maps beats through the tempo map, and slice_at finds the slice holding a frame.
 */
#include "tamberlo/core/take.hpp"

#include <algorithm>
#include <cmath>

#include "mono_mix.hpp"
#include "musical_time.hpp"

namespace tamberlo {

namespace {

// floor(i * n / d) without the product overflowing 64 bits.
std::uint64_t scaled_index(std::uint64_t i, std::uint64_t n, std::uint64_t d) {
    // Splits n into whole and remainder parts: i=3, n=10, d=4 gives 2·3 + (2·3)/4 = 6 + 1 = 7,
    // which is floor(30/4).
    return (n / d) * i + (n % d) * i / d;
}

}  // namespace

Take Take::create(std::vector<float> samples, float sample_rate, std::uint32_t bars, std::uint32_t numerator,
                  std::uint32_t denominator, std::vector<TempoPoint> tempo_map, bool bar_aligned) {
    Take take;
    take.samples = std::move(samples);
    take.tempo_map = std::move(tempo_map);
    take.sample_rate = sample_rate;
    take.bars = bars;
    // A zero numerator or denominator is replaced by 1 before the meter is used.
    take.numerator = numerator == 0 ? 1 : numerator;
    take.denominator = denominator == 0 ? 1 : denominator;
    take.bar_aligned = bar_aligned;
    take.overview = take.build_overview();
    // One slice spanning the whole take; rebuild_slices then detects its note.
    take.boundaries = {0, take.frame_count()};
    take.rebuild_slices();
    return take;
}

Take Take::clone() const {
    return *this;
}

std::vector<float> Take::mono(std::uint64_t start, std::uint64_t end) const {
    const std::uint64_t frames = frame_count();
    end = std::min(end, frames);
    // Both ends are clamped into the take, and a start after the end yields an empty range.
    start = std::min(start, end);
    return mono_vector(samples.data() + 2 * start, end - start);
}

std::vector<std::pair<float, float>> Take::build_overview() const {
    const std::uint64_t n = frame_count();
    std::vector<std::pair<float, float>> columns(kOverviewColumns, {0.0f, 0.0f});
    for (std::uint64_t i = 0; i < kOverviewColumns; ++i) {
        const std::uint64_t a = scaled_index(i, n, kOverviewColumns);
        // Each column covers at least one frame but never runs past n; when there are fewer frames
        // than columns, a column starting at n stays at {0, 0}.
        const std::uint64_t b = std::min(n, std::max(scaled_index(i + 1, n, kOverviewColumns), a + 1));
        float low = 0.0f;
        float high = 0.0f;
        // Both start at 0 and so are never NaN; a NaN value fails both comparisons and is skipped. Plain
        // comparisons let the compiler vectorize the two million frames of a long take.
        for (std::uint64_t k = a; k < b; ++k) {
            const float value = mono_of_frame(samples.data(), k);
            low = value < low ? value : low;
            high = value > high ? value : high;
        }
        columns[i] = {low, high};
    }
    return columns;
}

double Take::beats_per_bar() const noexcept {
    return tamberlo::beats_per_bar(numerator, denominator);
}

double Take::total_beats() const noexcept {
    return beats_per_bar() * static_cast<double>(bars);
}

double Take::tempo() const noexcept {
    return tempo_map.empty() ? kDefaultTempo : tempo_map.front().bpm;
}

double Take::beat_to_frame(double beat) const noexcept {
    const double sr = sample_rate;
    if (tempo_map.empty()) return sr * (beat * 60.0 / kDefaultTempo);
    const TempoPoint* point = &tempo_map.front();
    // Searching from the last tempo point back finds the last point at or before the beat, within
    // kBeatEpsilon; beats before the first point are measured from the first point.
    for (auto it = tempo_map.rbegin(); it != tempo_map.rend(); ++it) {
        if (it->beat <= beat + kBeatEpsilon) {
            point = &*it;
            break;
        }
    }
    return sr * ((beat - point->beat) * 60.0 / point->bpm) + point->frame;
}

std::optional<std::size_t> Take::slice_at(std::uint64_t frame) const noexcept {
    // Slices are ordered by start: the candidate is the last one starting at or before the frame.
    auto it = std::upper_bound(slices.begin(), slices.end(), frame,
                               [](std::uint64_t f, const Slice& slice) { return f < slice.start; });
    // A frame before the first slice, or in a gap after a slice's end, belongs to no slice.
    if (it == slices.begin()) return std::nullopt;
    --it;
    if (frame < it->end) return static_cast<std::size_t>(it - slices.begin());
    return std::nullopt;
}

}  // namespace tamberlo
