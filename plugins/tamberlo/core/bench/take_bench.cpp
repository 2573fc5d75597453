// What a CAPTURE click, a re-slice and a cut edit cost against the pitch detections they perform, in
// grid and transient mode. These run inside a click or a SENSITIVITY drag step on the GUI thread;
// everything beside YIN should cost little. Each round times the case and then its YIN-only baseline
// (thread CPU time, page faults included). The cold cases run each round in a fresh process, so the
// operation meets the heap that the first capture after loading the plug-in meets.
//
// Run: take_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=3
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/ring_feed.hpp"
#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/numeric.hpp"
#include "note_windows.hpp"
#include "tamberlo/core/note_thread_pool.hpp"
#include "tamberlo/core/take.hpp"
#include "thread_team.hpp"

extern char** environ;

namespace tamberlo {
namespace {

namespace bench = lowmoss::bench;
using bench::Round;

struct Scenario {
    const char* name;
    std::uint32_t bars;
    Division division;
    double seconds;  // played at 120 BPM, a little over the bars
};

constexpr Scenario kScenarios[] = {{"4bars_1/16", 4, Division::Sixteenth, 8.5},
                                   {"16bars_1/16T", 16, Division::SixteenthTriplet, 32.5}};

const Scenario* scenario_named(std::string_view name) {
    for (const Scenario& s : kScenarios) {
        if (name == s.name) return &s;
    }
    return nullptr;
}

// One fed ring per scenario, shared by the rounds of this process.
testing::RingFeed& fed(const Scenario& s) {
    static std::unique_ptr<testing::RingFeed> feeds[std::size(kScenarios)];
    auto& feed = feeds[&s - kScenarios];
    if (!feed) {
        feed = std::make_unique<testing::RingFeed>();
        feed->play(s.seconds, 0.0, 120.0);
    }
    return *feed;
}

Settings settings_for(const Scenario& s, Mode mode) {
    Settings settings;
    settings.mode = mode;
    settings.division = s.division;
    return settings;
}

// The cases beside the thread-spreading ones weigh everything but YIN in the calling thread's CPU
// time, so their slice notes stay on that thread.
constexpr NoteThreads kCallingThread{1, nullptr};

// The detections that slice notes run, one detect per analysis window, over the mono mix of a take.
struct Detections {
    std::vector<float> mono;
    std::vector<std::pair<std::size_t, std::size_t>> windows;  // (offset into mono, length)
    float sample_rate = 0.0f;
};

// Adds the windows of every slice of `take` to `d`.
void add_windows(Detections& d, const Take& take) {
    const lowmoss::dsp::YinDetector sizing(
        lowmoss::saturating_unsigned<std::uint64_t>(take.sample_rate / 35.0f) + 4);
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

// Thread CPU seconds of running every detection once.
double time_detections(const Detections& d) {
    lowmoss::dsp::YinDetector detector(lowmoss::saturating_unsigned<std::uint64_t>(d.sample_rate / 35.0f) +
                                       4);
    const std::span<const float> mono(d.mono);
    const double start = bench::thread_cpu_seconds();
    for (const auto& [offset, length] : d.windows) {
        benchmark::DoNotOptimize(
            detector.detect(mono.subspan(offset, length), d.sample_rate, 35.0f, 1000.0f));
    }
    return bench::thread_cpu_seconds() - start;
}

// The CAPTURE click with KEEP TAKES on: capture, the copy handed to the save worker, the re-slice by
// the settings.
Round timed_click(const Ring& ring, const Scenario& s, Mode mode, Detections* baseline_out) {
    const Settings settings = settings_for(s, mode);
    const long faults = bench::thread_page_faults();
    const double start = bench::thread_cpu_seconds();
    Take take = capture(ring, s.bars).value();
    Take kept = take.clone();
    benchmark::DoNotOptimize(kept.samples.data());
    take.reslice(settings, kCallingThread);
    benchmark::DoNotOptimize(take.slices.data());
    Round round;
    round.case_seconds = bench::thread_cpu_seconds() - start;
    round.case_page_faults = bench::thread_page_faults() - faults;
    if (baseline_out) {
        *baseline_out = detections_of(kept);  // the capture's own note over the whole take
        add_windows(*baseline_out, take);
    }
    return round;
}

Round click_round(const Ring& ring, const Scenario& s, Mode mode) {
    Detections baseline;
    Round round = timed_click(ring, s, mode, &baseline);
    round.baseline_seconds = time_detections(baseline);
    return round;
}

// A re-slice of a take that is sliced already (a SENSITIVITY drag step or a DIVISION change).
Round reslice_round(Take take, const Scenario& s, Mode mode) {
    const Settings settings = settings_for(s, mode);
    const long faults = bench::thread_page_faults();
    const double start = bench::thread_cpu_seconds();
    take.reslice(settings, kCallingThread);
    Round round;
    round.case_seconds = bench::thread_cpu_seconds() - start;
    round.case_page_faults = bench::thread_page_faults() - faults;
    round.baseline_seconds = time_detections(detections_of(take));
    return round;
}

const char* mode_name(Mode mode) {
    return mode == Mode::Grid ? "grid" : "transient";
}

std::string case_name(std::string_view what, const Scenario& s, Mode mode) {
    return std::string(what) + "/" + s.name + "/" + mode_name(mode);
}

void BM_CaptureClick(benchmark::State& state, const std::string& name, const Scenario& s, Mode mode) {
    const Ring& ring = fed(s).ring();
    for (auto _ : state) bench::record_round(state, name, click_round(ring, s, mode));
}

void BM_Reslice(benchmark::State& state, const std::string& name, const Scenario& s, Mode mode) {
    Take sliced = capture(fed(s).ring(), s.bars).value();
    sliced.reslice(settings_for(s, mode), kCallingThread);
    for (auto _ : state) bench::record_round(state, name, reslice_round(sliced.clone(), s, mode));
}

// --- Cold heap: one fresh process per round -------------------------------------------------------

constexpr const char* kColdFlag = "--cold-round";

// In the fresh process: feeds the ring, then times the first click or the first re-slice after a
// click in grid mode, then its baseline; prints the three figures of the round.
int run_cold_round(std::string_view what, std::string_view scenario, std::string_view mode_text) {
    const Scenario* s = scenario_named(scenario);
    if (s == nullptr) return 2;
    const Mode mode = mode_text == "grid" ? Mode::Grid : Mode::Transient;
    const Ring& ring = fed(*s).ring();
    Round round;
    if (what == "click") {
        round = click_round(ring, *s, mode);
    } else {
        Take take = capture(ring, s->bars).value();
        take.reslice(settings_for(*s, Mode::Grid), kCallingThread);
        round = reslice_round(std::move(take), *s, mode);
    }
    std::printf("%.9f %.9f %ld\n", round.case_seconds, round.baseline_seconds, round.case_page_faults);
    return 0;
}

Round cold_round(const char* what, const Scenario& s, Mode mode) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::string args[] = {"take_bench", kColdFlag, what, s.name, mode_name(mode)};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) std::abort();
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Round round;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %lf %ld", &round.case_seconds, &round.baseline_seconds,
                    &round.case_page_faults) != 3) {
        std::abort();
    }
    return round;
}

void BM_Cold(benchmark::State& state, const std::string& name, const char* what, const Scenario& s,
             Mode mode) {
    for (auto _ : state) bench::record_round(state, name, cold_round(what, s, mode));
}

// --- Cut edit --------------------------------------------------------------------------------------

constexpr std::uint64_t kNewCut = 702000;  // halfway between two grid lines

void BM_AddBoundary(benchmark::State& state) {
    const Scenario& s = kScenarios[1];
    Take sliced = capture(fed(s).ring(), s.bars).value();
    sliced.reslice(settings_for(s, Mode::Grid), kCallingThread);
    for (auto _ : state) {
        Take take = sliced.clone();
        const long faults = bench::thread_page_faults();
        const double start = bench::thread_cpu_seconds();
        const bool inserted = take.add_boundary(kNewCut, kCallingThread);
        Round round;
        round.case_seconds = bench::thread_cpu_seconds() - start;
        round.case_page_faults = bench::thread_page_faults() - faults;
        if (!inserted) state.SkipWithError("the cut was refused");
        round.baseline_seconds = time_detections(detections_of(take));
        bench::record_round(state, "AddBoundary/16bars_1/16T/grid", round);
    }
}

void register_benchmarks() {
    const auto add = [](const std::string& name, auto body) {
        benchmark::RegisterBenchmark(name.c_str(),
                                     [name, body](benchmark::State& state) { body(state, name); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    };
    for (const Scenario& s : kScenarios) {
        for (const Mode mode : {Mode::Grid, Mode::Transient}) {
            add(case_name("CaptureClick", s, mode),
                [&s, mode](benchmark::State& state, const std::string& name) {
                    BM_CaptureClick(state, name, s, mode);
                });
            add(case_name("Reslice", s, mode), [&s, mode](benchmark::State& state, const std::string& name) {
                BM_Reslice(state, name, s, mode);
            });
        }
    }
    // A fixed number of fresh processes per repetition: each feeds its own ring first.
    for (const Scenario& s : kScenarios) {
        for (const Mode mode : {Mode::Grid, Mode::Transient}) {
            for (const char* what : {"click", "reslice"}) {
                const std::string name = case_name(std::string("Cold/") + what, s, mode);
                benchmark::RegisterBenchmark(
                    name.c_str(),
                    [name, what, &s, mode](benchmark::State& state) { BM_Cold(state, name, what, s, mode); })
                    ->UseManualTime()
                    ->Iterations(5)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RegisterBenchmark("AddBoundary/16bars_1/16T/grid", BM_AddBoundary)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// --- Slice notes on every core: 16-bar CAPTURE clicks at 48, 96 and 192 kHz -----------------------
// The click's wall time and its CPU time (every thread of the process) against the wall and CPU time
// of the same take's YIN-only work on one thread. The detections grow with the square of the rate,
// so these are the clicks that would freeze a host for a second.

struct RateCase {
    const char* name;
    float sample_rate;
};

constexpr RateCase kRates[] = {{"48kHz", 48000.0f}, {"96kHz", 96000.0f}, {"192kHz", 192000.0f}};

struct SlicingCase {
    const char* name;
    Mode mode;
    Division division;
};

constexpr SlicingCase kSlicings[] = {{"grid_1/16", Mode::Grid, Division::Sixteenth},
                                     {"grid_1/16T", Mode::Grid, Division::SixteenthTriplet},
                                     {"transients", Mode::Transient, Division::Sixteenth}};

// The processor's threads (at most 8, as the click's own choice) started by the click or kept in a
// pool as the editor keeps them, 2 forced as on a small machine, and 1, the click as it was before
// its notes were spread.
struct ThreadCase {
    const char* name;
    std::size_t count;
    bool pool;
};

constexpr ThreadCase kThreadCases[] = {
    {"auto", 0, false}, {"auto_pool", 0, true}, {"2", 2, false}, {"1", 1, false}};

NoteThreads note_threads(const ThreadCase& threads) {
    static NoteThreadPool pool;
    return NoteThreads{threads.count, threads.pool ? &pool : nullptr};
}

constexpr std::uint32_t kRateBars = 16;

// One ring per rate holding 32.5 s of the bass line at 120 BPM, a little over 16 bars.
testing::RingFeed& fed_at(const RateCase& rate) {
    static std::unique_ptr<testing::RingFeed> feeds[std::size(kRates)];
    auto& feed = feeds[&rate - kRates];
    if (!feed) {
        feed = std::make_unique<testing::RingFeed>(rate.sample_rate, 40.0f);
        feed->play(32.5, 0.0, 120.0);
    }
    return *feed;
}

double process_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Spent {
    double wall = 0.0;
    double cpu = 0.0;
};

// Wall time and thread CPU time of running every detection once on this thread.
Spent spend_detections(const Detections& d) {
    lowmoss::dsp::YinDetector detector(lowmoss::saturating_unsigned<std::uint64_t>(d.sample_rate / 35.0f) +
                                       4);
    const std::span<const float> mono(d.mono);
    const double wall = bench::wall_seconds();
    const double cpu = bench::thread_cpu_seconds();
    for (const auto& [offset, length] : d.windows) {
        benchmark::DoNotOptimize(
            detector.detect(mono.subspan(offset, length), d.sample_rate, 35.0f, 1000.0f));
    }
    return {bench::wall_seconds() - wall, bench::thread_cpu_seconds() - cpu};
}

// The rounds of every rate case: the click's wall seconds and its two ratios.
struct RateRounds {
    std::vector<double> wall, wall_ratio, cpu_ratio;
};

std::map<std::string, RateRounds>& rate_rounds() {
    static std::map<std::string, RateRounds> rounds;
    return rounds;
}

void BM_RateClick(benchmark::State& state, const std::string& name, const RateCase& rate,
                  const SlicingCase& slicing, NoteThreads threads) {
    const Ring& ring = fed_at(rate).ring();
    Settings settings;
    settings.mode = slicing.mode;
    settings.division = slicing.division;
    RateRounds& rounds = rate_rounds()[name];
    for (auto _ : state) {
        const double wall = bench::wall_seconds();
        const double cpu = process_cpu_seconds();
        Take take = capture(ring, kRateBars).value();
        Take kept = take.clone();
        benchmark::DoNotOptimize(kept.samples.data());
        take.reslice(settings, threads);
        benchmark::DoNotOptimize(take.slices.data());
        const Spent click{bench::wall_seconds() - wall, process_cpu_seconds() - cpu};
        Detections baseline = detections_of(kept);
        add_windows(baseline, take);
        const Spent yin = spend_detections(baseline);
        state.SetIterationTime(click.wall);
        rounds.wall.push_back(click.wall);
        rounds.wall_ratio.push_back(click.wall / yin.wall);
        rounds.cpu_ratio.push_back(click.cpu / yin.cpu);
    }
}

void print_rate_table() {
    if (rate_rounds().empty()) return;
    std::printf("\ncores: %u (threads:auto uses up to %zu)\n%-52s %10s %11s %10s %7s\n",
                std::thread::hardware_concurrency(), team_threads_available(), "click (median of rounds)",
                "wall ms", "wall ratio", "CPU ratio", "rounds");
    for (const auto& [name, rounds] : rate_rounds()) {
        std::printf("%-52s %10.1f %11.3f %10.3f %7zu\n", name.c_str(), 1e3 * bench::median(rounds.wall),
                    bench::median(rounds.wall_ratio), bench::median(rounds.cpu_ratio), rounds.wall.size());
    }
}

void register_rate_benchmarks() {
    for (const RateCase& rate : kRates) {
        // Fewer rounds where one click takes a second.
        const benchmark::IterationCount rounds = rate.sample_rate > 100000.0f ? 3 : 5;
        for (const SlicingCase& slicing : kSlicings) {
            for (const ThreadCase& threads : kThreadCases) {
                const std::string name =
                    std::string("RateClick/") + rate.name + "/" + slicing.name + "/threads:" + threads.name;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [name, &rate, &slicing, &threads](benchmark::State& state) {
                                                 BM_RateClick(state, name, rate, slicing,
                                                              note_threads(threads));
                                             })
                    ->UseManualTime()
                    ->Iterations(rounds)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace
}  // namespace tamberlo

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], tamberlo::kColdFlag) == 0)
        return tamberlo::run_cold_round(argv[2], argv[3], argv[4]);
    tamberlo::register_benchmarks();
    tamberlo::register_rate_benchmarks();
    const int status = lowmoss::bench::run_with_ratio_table(argc, argv);
    tamberlo::print_rate_table();
    return status;
}
