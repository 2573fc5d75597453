// Small takes built field by field, so a test decides the slices, notes and export flags itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "tamberlo/core/take.hpp"

namespace tamberlo::testing {

// Interleaved stereo: a sine of `frequency` on both channels (0 Hz gives silence).
inline std::vector<float> stereo_sine(std::uint64_t frames, double frequency, float sample_rate,
                                      float amplitude = 0.5f) {
    std::vector<float> samples(frames * 2);
    for (std::uint64_t i = 0; i < frames; ++i) {
        const float value =
            amplitude *
            static_cast<float>(std::sin(2.0 * std::numbers::pi * frequency * double(i) / sample_rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return samples;
}

// The take's samples in a plain vector, as a file reads them back.
inline std::vector<float> plain_samples(const Take& take) {
    return {take.samples.begin(), take.samples.end()};
}

// A take over `samples` whose slices are exactly `slices` (they should tile the take).
inline Take take_with_slices(std::vector<float> samples, float sample_rate, std::optional<double> tempo,
                             std::vector<Slice> slices, std::uint32_t bars = 1) {
    Take take;
    take.samples = std::move(samples);
    take.sample_rate = sample_rate;
    take.bars = bars;
    take.numerator = 4;
    take.denominator = 4;
    take.bar_aligned = true;
    if (tempo) take.tempo_map = {TempoPoint{0.0, 0.0, *tempo}};
    for (const Slice& slice : slices) take.boundaries.push_back(slice.start);
    take.boundaries.push_back(slices.empty() ? take.frame_count() : slices.back().end);
    take.slices = std::move(slices);
    return take;
}

// `count` equal slices over `frames`, all with `note` and marked for export.
inline std::vector<Slice> equal_slices(std::uint64_t frames, std::size_t count,
                                       std::optional<std::uint8_t> note) {
    std::vector<Slice> slices;
    for (std::size_t i = 0; i < count; ++i) {
        slices.push_back(Slice{
            .start = frames * i / count, .end = frames * (i + 1) / count, .note = note, .export_ = true});
    }
    return slices;
}

}  // namespace tamberlo::testing
