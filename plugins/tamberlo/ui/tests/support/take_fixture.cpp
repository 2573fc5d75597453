/*
 * Builds a 4/4 stereo take at 44.1 kHz holding a 55 Hz sine that decays within each beat. Both
 * channels carry the same value, under a single tempo point; at 120 bpm, one bar is 88200 frames.
 */
#include "support/take_fixture.hpp"

#include <cmath>
#include <vector>

namespace tamberlo::ui::testing {

Take make_take(std::uint32_t bars, double bpm, bool bar_aligned) {
    const float rate = 44100.0f;
    const double beat_frames = 60.0 / bpm * rate;
    const auto frames = static_cast<std::size_t>(std::llround(beat_frames * 4.0 * bars));
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        // fmod restarts the time at every beat, so the envelope starts again from 1.
        const double in_beat = std::fmod(static_cast<double>(i), beat_frames) / rate;
        const double envelope = std::exp(-3.0 * in_beat);
        const float value = static_cast<float>(0.6 * envelope * std::sin(2.0 * M_PI * 55.0 * i / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return Take::create(std::move(samples), rate, bars, 4, 4, {TempoPoint{0.0, 0.0, bpm}}, bar_aligned);
}

}  // namespace tamberlo::ui::testing
