// encode_wav of 16 bars of stereo at 48 kHz against a memcpy of the same number of bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "lowmoss/dsp/wav.hpp"

namespace {

// 16 bars of 4/4 at 140 BPM: 64 beats of 60/140 s.
constexpr std::size_t kFrames = 64 * 48000 * 60 / 140;

const std::vector<float>& take() {
    static const std::vector<float> samples = [] {
        std::vector<float> s(kFrames * 2);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i)));
        return s;
    }();
    return samples;
}

void Lowmoss_EncodeWav(benchmark::State& state) {
    const lowmoss::dsp::WavSpec spec{take(), 48000, 2, std::nullopt, std::nullopt};
    for (auto _ : state) {
        auto bytes = lowmoss::dsp::encode_wav(spec);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * take().size() * sizeof(float)));
}

// The floor: copying the file's bytes into a buffer of that size, freshly allocated each time as
// encode_wav's result is.
void Baseline_MemcpyFreshBuffer(benchmark::State& state) {
    const std::size_t bytes = take().size() * sizeof(float) + 58;
    for (auto _ : state) {
        std::vector<std::uint8_t> out;
        out.reserve(bytes);
        std::uint8_t* dst = out.data();
        std::memcpy(dst, take().data(), take().size() * sizeof(float));
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * take().size() * sizeof(float)));
}

// The same copy into a buffer allocated once: memory bandwidth alone.
void Baseline_MemcpyWarmBuffer(benchmark::State& state) {
    const std::size_t bytes = take().size() * sizeof(float) + 58;
    std::vector<std::uint8_t> out(bytes);
    for (auto _ : state) {
        std::memcpy(out.data(), take().data(), take().size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * take().size() * sizeof(float)));
}

BENCHMARK(Lowmoss_EncodeWav)->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline_MemcpyFreshBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline_MemcpyWarmBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
