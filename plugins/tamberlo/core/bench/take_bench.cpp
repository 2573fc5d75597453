// Capture + re-slice with slice notes, and a cut edit, against the pitch detections they perform.
// These run inside a click on the GUI thread; everything beside YIN should cost little.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "../tests/ring_feed.hpp"
#include "lowmoss/dsp/numeric.hpp"
#include "lowmoss/dsp/yin.hpp"
#include "note_windows.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {
namespace {

struct Scenario {
    std::uint32_t bars;
    Division division;
    double seconds;  // played at 120 BPM, a little over the bars
};

constexpr Scenario kFourBarsSixteenths{4, Division::Sixteenth, 8.5};
constexpr Scenario kSixteenBarsTriplets{16, Division::SixteenthTriplet, 32.5};

testing::RingFeed& fed(const Scenario& s) {
    static std::unique_ptr<testing::RingFeed> four;
    static std::unique_ptr<testing::RingFeed> sixteen;
    auto& feed = s.bars == 4 ? four : sixteen;
    if (!feed) {
        feed = std::make_unique<testing::RingFeed>();
        feed->play(s.seconds, 0.0, 120.0);
    }
    return *feed;
}

Settings grid(Division division) {
    Settings settings;
    settings.division = division;
    return settings;
}

Take captured_and_sliced(const Scenario& s) {
    Take take = capture(fed(s).ring(), s.bars).value();
    take.reslice(grid(s.division));
    return take;
}

// The detections that slice notes run over a take's slices, one detect per analysis window.
struct Detections {
    std::vector<float> mono;
    std::vector<std::pair<std::size_t, std::size_t>> windows;  // (offset into mono, length)
    float sample_rate;
};

// Adds the windows of every slice of `take` to `d`.
void add_windows(Detections& d, const Take& take) {
    const lowmoss::dsp::YinDetector sizing(
        lowmoss::dsp::saturating_unsigned<std::uint64_t>(take.sample_rate / 35.0f) + 4);
    for (const Slice& slice : take.slices) {
        const NoteWindows w = note_windows(slice.end - slice.start, sizing.buffer().size(), take.sample_rate);
        for (std::size_t k = 0; k < w.count; ++k) d.windows.emplace_back(slice.start + w.start(k), w.length);
    }
}

Detections detections_of(const Take& take) {
    Detections d{take.mono(0, take.frame_count()), {}, take.sample_rate};
    add_windows(d, take);
    return d;
}

void run_detections(benchmark::State& state, const Detections& d) {
    lowmoss::dsp::YinDetector detector(
        lowmoss::dsp::saturating_unsigned<std::uint64_t>(d.sample_rate / 35.0f) + 4);
    const std::span<const float> mono(d.mono);
    for (auto _ : state) {
        for (const auto& [offset, length] : d.windows) {
            benchmark::DoNotOptimize(
                detector.detect(mono.subspan(offset, length), d.sample_rate, 35.0f, 1000.0f));
        }
    }
    state.counters["detections"] = static_cast<double>(d.windows.size());
}

void BM_CaptureReslice(benchmark::State& state, Scenario s) {
    fed(s);
    std::size_t slices = 0;
    for (auto _ : state) {
        Take take = captured_and_sliced(s);
        slices = take.slices.size();
        benchmark::DoNotOptimize(take.slices.data());
    }
    state.counters["slices"] = static_cast<double>(slices);
}

// The capture's own take is one slice whose note is detected before the re-slice replaces it.
void BM_CaptureResliceYinOnly(benchmark::State& state, Scenario s) {
    const Take captured = capture(fed(s).ring(), s.bars).value();
    Detections d = detections_of(captured);
    add_windows(d, captured_and_sliced(s));
    run_detections(state, d);
}

constexpr std::uint64_t kNewCut = 702000;  // halfway between two grid lines

void BM_AddBoundary(benchmark::State& state) {
    const Take sliced = captured_and_sliced(kSixteenBarsTriplets);
    for (auto _ : state) {
        state.PauseTiming();
        Take take = sliced.clone();
        state.ResumeTiming();
        if (!take.add_boundary(kNewCut)) state.SkipWithError("the cut was refused");
    }
}

void BM_AddBoundaryYinOnly(benchmark::State& state) {
    Take take = captured_and_sliced(kSixteenBarsTriplets);
    take.add_boundary(kNewCut);
    run_detections(state, detections_of(take));
}

BENCHMARK_CAPTURE(BM_CaptureReslice, four_bars_sixteenths, kFourBarsSixteenths)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaptureResliceYinOnly, four_bars_sixteenths, kFourBarsSixteenths)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaptureReslice, sixteen_bars_triplets, kSixteenBarsTriplets)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CaptureResliceYinOnly, sixteen_bars_triplets, kSixteenBarsTriplets)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBoundary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBoundaryYinOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamberlo
