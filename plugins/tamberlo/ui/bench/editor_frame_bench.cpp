// CPU time of one editor frame (ImGui build and draw lists, no rasterizing) with a 16-bar take of
// 384 slices shown, against an empty frame round by round in one run (the ratio table after the run
// gives editor frame / empty frame). The host's timer ticks every 15 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/ui/editor.hpp"

namespace {

using namespace tamberlo;

// Each round: one editor frame, then one empty frame of a second context (or the other way round).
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
        state.add_take(ui::testing::make_take(16, 120.0), settings);
        if (state.takes.front().slices.size() != 384) run.SkipWithError("expected 384 slices");
        state.selected_slice = 17;
    }
    context.move_mouse({500.0f, 300.0f});  // over the waveform: its hover text is set every frame
    lowmoss::ui::testing::HeadlessContext empty;

    const char* name =
        with_take ? "editor frame, 384 slices / empty frame" : "editor frame, no take / empty frame";
    const double editor_seconds = lowmoss::bench::run_rounds(
        run, name,
        [&] {
            context.frame([&](lowmoss::ui::Ui& ui) {
                Settings working = settings;
                ui::draw_editor(ui, working, state, handles);
            });
        },
        [&] { empty.frame([](lowmoss::ui::Ui&) {}); });
    // CPU time per frame as a percentage of the 15 ms timer period (a plain number: shares below
    // 0.01 would print with a milli prefix).
    const double per_frame = editor_seconds / static_cast<double>(run.iterations());
    run.counters["percent_of_15ms"] = 100.0 * per_frame / 0.015;
}

void BM_EditorFrameNoTake(benchmark::State& run) {
    run_frames(run, false);
}
BENCHMARK(BM_EditorFrameNoTake)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EditorFrame384Slices(benchmark::State& run) {
    run_frames(run, true);
}
BENCHMARK(BM_EditorFrame384Slices)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
