// The ring's two hot paths against plain memory, round by round in one run (the ratio table after
// the run gives ring / memcpy): writing blocks of frames (against a memcpy of the same floats into a
// ring-sized array) and copying 16 bars at 140 BPM out of a 72-second ring (against a memcpy of the
// same bytes into a buffer used again each round, as the ring's copies get theirs from the storage
// it keeps: a fresh one would time the kernel zeroing 10 MB more than the copy).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "tamberlo/core/ring.hpp"

namespace {

constexpr float rate = 48000.0f;
constexpr std::uint64_t sixteen_bars = 1'316'571;  // 64 beats at 140 BPM, 48 kHz
// Blocks written per round, so that a round of small blocks lasts long enough to time.
constexpr int blocks_per_round = 256;

// Argument: frames per block.
void write_block(benchmark::State& state) {
    const auto frames = static_cast<std::uint64_t>(state.range(0));
    auto ring = tamberlo::Ring::create(rate, 72.0f).value();
    tamberlo::RingWriter writer;
    std::vector<float> left(frames, 0.25f), right(frames, -0.25f);  // recorded in place

    const std::uint64_t capacity = ring->capacity();
    std::vector<float> cells(capacity * 2);
    const std::vector<float> input(frames * 2, 0.25f);
    std::uint64_t position = 0;

    const std::string name = "ring write / memcpy, " + std::to_string(frames) + " frames";
    lowmoss::bench::run_rounds(
        state, name,
        [&] {
            for (int b = 0; b < blocks_per_round; ++b) {
                writer.write_frames(*ring, left.data(), right.data(), frames);
                writer.publish(*ring);
            }
        },
        [&] {
            for (int b = 0; b < blocks_per_round; ++b) {
                const std::uint64_t at = (position % capacity) * 2;
                const std::uint64_t run = std::min(frames * 2, capacity * 2 - at);
                std::memcpy(cells.data() + at, input.data(), run * sizeof(float));
                std::memcpy(cells.data(), input.data() + run, (frames * 2 - run) * sizeof(float));
                position += frames;
                benchmark::ClobberMemory();
            }
        });
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * blocks_per_round * frames));
}

void copy_sixteen_bars(benchmark::State& state) {
    auto ring = tamberlo::Ring::create(rate, 72.0f).value();
    tamberlo::RingWriter writer;
    std::vector<float> left(ring->capacity(), 0.5f), right(ring->capacity(), -0.5f);
    writer.write_frames(*ring, left.data(), right.data(), ring->capacity());
    writer.publish(*ring);
    const std::uint64_t end = ring->written();

    const std::vector<float> cells(static_cast<std::size_t>(ring->capacity()) * 2, 0.5f);
    std::vector<float> copy(sixteen_bars * 2);

    lowmoss::bench::run_rounds(
        state, "ring copy / memcpy, 16 bars",
        [&] {
            auto taken = ring->copy_range(end - sixteen_bars, end);
            if (taken.ok()) benchmark::DoNotOptimize(taken.value().data());
            return taken.ok();
        },
        [&] {
            std::memcpy(copy.data(), cells.data() + cells.size() - copy.size(), copy.size() * sizeof(float));
            benchmark::DoNotOptimize(copy.data());
        });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sixteen_bars * 8));
}

}  // namespace

BENCHMARK(write_block)->Arg(64)->Arg(512)->Arg(4096)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_sixteen_bars)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
