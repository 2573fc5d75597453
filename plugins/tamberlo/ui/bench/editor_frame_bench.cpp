// CPU time of one editor frame (ImGui build and draw lists, no rasterizing) with a 16-bar take of
// 384 slices shown, against an empty frame in the same run. The host's timer ticks every 15 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "lowmoss/ui/testing/headless.hpp"
#include "tamberlo/ui/editor.hpp"

namespace {

using namespace tamberlo;

Take sixteen_bar_take() {
    const float rate = 44100.0f;
    const double bpm = 120.0;
    const double beat_frames = 60.0 / bpm * rate;
    const auto frames = static_cast<std::size_t>(beat_frames * 64.0);
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = std::fmod(static_cast<double>(i), beat_frames) / rate;
        const auto value =
            static_cast<float>(0.6 * std::exp(-3.0 * t) * std::sin(2.0 * M_PI * 55.0 * i / rate));
        samples[2 * i] = value;
        samples[2 * i + 1] = value;
    }
    return Take::create(std::move(samples), rate, 16, 4, 4, {TempoPoint{0.0, 0.0, bpm}}, true);
}

void run_frames(benchmark::State& run, bool with_take) {
    lowmoss::ui::testing::HeadlessContext context;
    Settings settings;
    settings.division = Division::SixteenthTriplet;
    ui::EditorState state;
    ui::EngineHandles handles;
    handles.preview_queues = std::make_shared<PreviewQueues>();
    auto ring = Ring::create(48000.0f, 72.0f);
    if (ring.ok()) handles.capture_ring = *ring;
    if (with_take) {
        state.add_take(sixteen_bar_take(), settings);
        if (state.takes.front().slices.size() != 384) run.SkipWithError("expected 384 slices");
        state.selected_slice = 17;
    }
    context.move_mouse({500.0f, 300.0f});  // over the waveform: its hover text is set every frame
    for (auto _ : run) {
        context.frame([&](lowmoss::ui::Ui& ui) {
            Settings working = settings;
            ui::draw_editor(ui, working, state, handles);
        });
    }
    // CPU time per frame as a share of the 15 ms timer period.
    run.counters["share_of_15ms"] =
        benchmark::Counter(static_cast<double>(run.iterations()) * 0.015,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EmptyFrame(benchmark::State& run) {
    lowmoss::ui::testing::HeadlessContext context;
    for (auto _ : run) context.frame([](lowmoss::ui::Ui&) {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_EditorFrameNoTake(benchmark::State& run) {
    run_frames(run, false);
}
BENCHMARK(BM_EditorFrameNoTake)->Unit(benchmark::kMicrosecond);

void BM_EditorFrame384Slices(benchmark::State& run) {
    run_frames(run, true);
}
BENCHMARK(BM_EditorFrame384Slices)->Unit(benchmark::kMicrosecond);

}  // namespace
