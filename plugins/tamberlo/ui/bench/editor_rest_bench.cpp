// What an open editor at rest costs the host: the plug-in's own per-frame step in a real window
// (Xvfb with Mesa's software GL here), ticked by a 15 ms host timer for 10 s with no input, no
// audio and no job. Printed as the process's CPU time (every thread, the renderer's included) as
// a percentage of the wall time: 100 is one core kept busy. The baseline is the same timer loop
// without an editor (what waking every 15 ms costs by itself). Without an X display it says so and
// measures nothing.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "gui/editor_hookup.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/testing/window_host.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/plugin/plugin.hpp"

namespace {

using namespace tamberlo;
using Clock = std::chrono::steady_clock;

constexpr auto kTick = std::chrono::milliseconds(15);
constexpr auto kMeasured = std::chrono::seconds(10);

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Ticks the open editor (if any) as a host's timer and fd loop would, until `until`.
void run_host_loop(lowmoss::clap::Editor* editor, Clock::time_point until) {
    for (Clock::time_point next = Clock::now(); next < until; next += kTick) {
        std::this_thread::sleep_until(next);
        if (editor == nullptr) continue;
        pollfd fd{editor->input_fd(), POLLIN, 0};
        if (fd.fd >= 0 && poll(&fd, 1, 0) > 0) editor->on_input();
        editor->tick();
    }
}

// The measured 10 s of the loop: CPU time as a percentage of the wall time.
void measure(benchmark::State& run, lowmoss::clap::Editor* editor) {
    double percent = 0.0;
    for (auto _ : run) {
        const Clock::time_point start = Clock::now();
        const double cpu_start = process_cpu_seconds();
        run_host_loop(editor, start + kMeasured);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        percent = 100.0 * (process_cpu_seconds() - cpu_start) / wall;
    }
    run.counters["percent_of_one_core"] = percent;
}

void editor_at_rest(benchmark::State& run, bool with_take) {
    lowmoss::clap::host::FakeHost fake;
    lowmoss::clap::Host host{fake.clap()};
    std::unique_ptr<TamberloPlugin> shell = std::make_unique<TamberloPlugin>();
    if (!shell->activate(lowmoss::clap::PortConfiguration{}, lowmoss::clap::BufferConfig{48000.0, 32, 512})) {
        run.SkipWithError("activation failed");
        return;
    }
    Settings settings;
    settings.division = Division::SixteenthTriplet;
    shell->params()->settings.replace(settings);
    const EditorLinks links{shell->params(), shell->shared(), &host};
    ui::EditorState state;
    if (with_take) {
        state.add_take(ui::testing::make_take(16, 120.0), settings);
        if (state.takes.front().slices.size() != 384) run.SkipWithError("expected 384 slices");
    }
    auto editor = lowmoss::ui::make_imgui_editor(
        shell->params()->editor_size, [&state](ImGuiContext& context) { setup_editor(context, state); },
        [&](lowmoss::ui::Frame& frame) { update_editor(frame, state, links); });

    lowmoss::ui::testing::ParentWindow parent(1040, 680);
    if (!parent.ok() ||
        !editor->open(lowmoss::clap::ParentWindow{CLAP_WINDOW_API_X11, parent.id()}, {1040, 680}, 1.0)) {
        run.SkipWithError("cannot open the editor window");
        return;
    }
    run_host_loop(editor.get(), Clock::now() + std::chrono::seconds(1));  // opened, drawn, settled
    measure(run, editor.get());
    editor->close();
}

void BM_HostTimerAlone(benchmark::State& run) {
    measure(run, nullptr);
}
BENCHMARK(BM_HostTimerAlone)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EditorAtRestNoTake(benchmark::State& run) {
    editor_at_rest(run, false);
}
BENCHMARK(BM_EditorAtRestNoTake)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_EditorAtRest384Slices(benchmark::State& run) {
    editor_at_rest(run, true);
}
BENCHMARK(BM_EditorAtRest384Slices)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!lowmoss::ui::testing::ParentWindow(1, 1).ok()) {
        std::fprintf(
            stderr,
            "editor_rest_bench: needs an X display (DISPLAY set, e.g. under Xvfb); nothing measured\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
