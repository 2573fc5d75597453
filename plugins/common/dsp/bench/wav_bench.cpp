// encode_wav of 16 bars of stereo at 48 kHz against a memcpy of the same number of bytes, round by
// round in one run (the ratio table after the run gives encode_wav / memcpy).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lowmoss/bench/ratio_rounds.hpp"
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

// Each round: one encode_wav, and one copy of the file's bytes. Argument 1: into a buffer freshly
// allocated each time, as encode_wav's result is (the floor for what it does); 0: into a buffer
// allocated once (memory bandwidth alone).
void EncodeWav(benchmark::State& state) {
    const bool fresh = state.range(0) != 0;
    const lowmoss::dsp::WavSpec spec{take(), 48000, 2, std::nullopt, std::nullopt};
    const std::size_t bytes = take().size() * sizeof(float) + 58;
    std::vector<std::uint8_t> warm(bytes);
    const auto copy = [&] {
        std::vector<std::uint8_t> allocated;
        if (fresh) allocated.reserve(bytes);
        std::uint8_t* dst = fresh ? allocated.data() : warm.data();
        std::memcpy(dst, take().data(), take().size() * sizeof(float));
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
    };
    const char* name =
        fresh ? "encode_wav / memcpy into a fresh buffer" : "encode_wav / memcpy into a warm buffer";
    lowmoss::bench::run_rounds(
        state, name,
        [&] {
            auto encoded = lowmoss::dsp::encode_wav(spec);
            benchmark::DoNotOptimize(encoded.data());
        },
        copy);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * take().size() * sizeof(float)));
}
BENCHMARK(EncodeWav)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
