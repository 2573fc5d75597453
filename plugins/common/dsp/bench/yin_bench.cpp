// YinDetector::detect against aubio's plain YIN on the same 2530-sample window at 44100 Hz.
// The YIN core object (new_aubio_pitchyin) sits behind aubio's unstable-API switch.
#define AUBIO_UNSTABLE 1
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lowmoss/dsp/yin.hpp"

namespace {

constexpr float kRate = 44100.0f;
constexpr unsigned kWindow = 2530;

// A bass-like tone: fundamental plus two softer harmonics; frequency 0 gives white noise, which has no
// dip below the threshold, so every lag is examined (both detectors' slowest case).
std::vector<float> tone(double frequency) {
    std::vector<float> x(kWindow);
    if (frequency == 0.0) {
        std::uint32_t state = 12345;
        for (float& v : x)
            v = static_cast<float>((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
        return x;
    }
    for (unsigned i = 0; i < kWindow; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * i / kRate;
        x[i] = static_cast<float>(0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) +
                                  0.1 * std::sin(3 * phase));
    }
    return x;
}

void Lowmoss_YinDetect(benchmark::State& state) {
    const auto x = tone(static_cast<double>(state.range(0)) / 10.0);
    lowmoss::dsp::YinDetector yin(static_cast<std::uint64_t>(std::floor(kRate / 35.0f)) + 4);
    for (auto _ : state) {
        auto estimate = yin.detect(x, kRate, 35.0f, 1000.0f);
        benchmark::DoNotOptimize(estimate);
    }
}

// aubio's "yin" method through its pitch object (buffer = hop = the window, so each call sees exactly it).
void Aubio_PitchYin(benchmark::State& state) {
    const auto x = tone(static_cast<double>(state.range(0)) / 10.0);
    aubio_pitch_t* pitch = new_aubio_pitch("yin", kWindow, kWindow, static_cast<uint_t>(kRate));
    aubio_pitch_set_unit(pitch, "Hz");
    fvec_t* in = new_fvec(kWindow);
    fvec_t* out = new_fvec(1);
    for (unsigned i = 0; i < kWindow; ++i) in->data[i] = x[i];
    for (auto _ : state) {
        aubio_pitch_do(pitch, in, out);
        benchmark::DoNotOptimize(out->data[0]);
    }
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitch(pitch);
}

// aubio's YIN core alone, without the pitch object's buffering and unit conversion.
void Aubio_YinCore(benchmark::State& state) {
    const auto x = tone(static_cast<double>(state.range(0)) / 10.0);
    aubio_pitchyin_t* yin = new_aubio_pitchyin(kWindow);
    fvec_t* in = new_fvec(kWindow);
    fvec_t* out = new_fvec(1);
    for (unsigned i = 0; i < kWindow; ++i) in->data[i] = x[i];
    for (auto _ : state) {
        aubio_pitchyin_do(yin, in, out);
        benchmark::DoNotOptimize(out->data[0]);
    }
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitchyin(yin);
}

// Argument: the tone's frequency in tenths of a hertz, 0 for noise. Both stop at the first clear dip, so
// a low note costs more than a high one.
BENCHMARK(Lowmoss_YinDetect)->Arg(0)->Arg(412)->Arg(1100)->Arg(4400)->Unit(benchmark::kMicrosecond);
BENCHMARK(Aubio_PitchYin)->Arg(0)->Arg(412)->Arg(1100)->Arg(4400)->Unit(benchmark::kMicrosecond);
BENCHMARK(Aubio_YinCore)->Arg(0)->Arg(412)->Arg(1100)->Arg(4400)->Unit(benchmark::kMicrosecond);

}  // namespace
