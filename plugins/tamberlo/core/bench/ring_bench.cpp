// The ring's two hot paths against plain memory in the same run: writing a block of frames (against a
// memcpy of the same floats into a ring-sized array) and copying 16 bars at 140 BPM out of a 72-second
// ring (against memcpy of the same bytes into a buffer used again each round).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "tamberlo/core/ring.hpp"

namespace {

constexpr float rate = 48000.0f;

void write_ring_block(benchmark::State& state) {
    auto ring = tamberlo::Ring::create(rate, 72.0f).value();
    tamberlo::RingWriter writer;
    const auto frames = static_cast<std::uint64_t>(state.range(0));
    std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
    for (auto _ : state) {
        writer.write_frames(*ring, left.data(), right.data(), frames);
        writer.publish(*ring);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
}

void write_baseline(benchmark::State& state) {
    const auto capacity = static_cast<std::uint64_t>(rate * 72.0f);
    std::vector<float> cells(capacity * 2);
    const auto frames = static_cast<std::uint64_t>(state.range(0));
    std::vector<float> input(frames * 2, 0.25f);
    std::uint64_t position = 0;
    for (auto _ : state) {
        const std::uint64_t at = (position % capacity) * 2;
        const std::uint64_t run = std::min(frames * 2, capacity * 2 - at);
        std::memcpy(cells.data() + at, input.data(), run * sizeof(float));
        std::memcpy(cells.data(), input.data() + run, (frames * 2 - run) * sizeof(float));
        position += frames;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames));
}

constexpr std::uint64_t sixteen_bars = 1'316'571;  // 64 beats at 140 BPM, 48 kHz

void copy_ring(benchmark::State& state) {
    auto ring = tamberlo::Ring::create(rate, 72.0f).value();
    tamberlo::RingWriter writer;
    const std::vector<float> left(ring->capacity(), 0.5f), right(ring->capacity(), -0.5f);
    writer.write_frames(*ring, left.data(), right.data(), ring->capacity());
    writer.publish(*ring);
    const std::uint64_t end = ring->written();
    for (auto _ : state) {
        auto copy = ring->copy_range(end - sixteen_bars, end);
        benchmark::DoNotOptimize(copy.value().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sixteen_bars * 8));
}

void copy_baseline(benchmark::State& state) {
    std::vector<float> cells(static_cast<std::size_t>(rate * 72.0f) * 2, 0.5f);
    // One buffer for every round, its pages in place, as the ring's copies get theirs: a fresh one
    // would time the kernel zeroing 10 MB more than the copy.
    std::vector<float> copy(sixteen_bars * 2);
    for (auto _ : state) {
        std::memcpy(copy.data(), cells.data() + cells.size() - copy.size(), copy.size() * sizeof(float));
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sixteen_bars * 8));
}

}  // namespace

BENCHMARK(write_baseline)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(write_ring_block)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(copy_baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_ring)->Unit(benchmark::kMicrosecond);
