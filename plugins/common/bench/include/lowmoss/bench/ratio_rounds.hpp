// Benchmarks that time a case and its baseline alternately, round by round, in one process: on a
// machine shared with other work both halves of a round see the same load, so their ratio is steadier
// than either time. After the run the median ratio of every benchmark's rounds is printed as a plain
// number, with its range, and for a case that stands for a stretch of audio its median share of real
// time. Register such benchmarks with UseManualTime: the case's time is the iteration time.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace lowmoss::bench {

// CPU seconds of the calling thread, kernel time (page faults) included.
inline double thread_cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

inline double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Minor page faults of the calling thread so far.
inline long thread_page_faults() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

struct Round {
    double case_seconds = 0.0;
    double baseline_seconds = 0.0;
    long case_page_faults = -1;  // -1: not counted
    double real_seconds = 0.0;   // the audio the case processed; 0: no share of real time
};

class RatioTable {
  public:
    static RatioTable& instance() {
        static RatioTable table;
        return table;
    }

    void add(const std::string& name, const Round& round) { rounds_[name].push_back(round); }

    void print(std::FILE* out) const {
        if (rounds_.empty()) return;
        std::fprintf(out, "\n%-48s %10s %12s %7s %15s %11s %8s %7s\n", "case / baseline (median of rounds)",
                     "case ms", "baseline ms", "ratio", "ratio range", "realtime %", "faults", "rounds");
        for (const auto& [name, rounds] : rounds_) {
            std::vector<double> ratios, cases, baselines, faults, shares;
            for (const Round& r : rounds) {
                ratios.push_back(r.case_seconds / r.baseline_seconds);
                cases.push_back(r.case_seconds);
                baselines.push_back(r.baseline_seconds);
                if (r.case_page_faults >= 0) faults.push_back(static_cast<double>(r.case_page_faults));
                if (r.real_seconds > 0.0) shares.push_back(100.0 * r.case_seconds / r.real_seconds);
            }
            const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
            const double ratio_low = *low;
            const double ratio_high = *high;
            const std::string fault_text =
                faults.empty() ? "-" : std::to_string(static_cast<long>(median(faults)));
            char share_text[32] = "-";
            if (!shares.empty()) std::snprintf(share_text, sizeof share_text, "%.4f", median(shares));
            std::fprintf(out, "%-48s %10.3f %12.3f %7.3f %7.3f-%-7.3f %11s %8s %7zu\n", name.c_str(),
                         1e3 * median(cases), 1e3 * median(baselines), median(ratios), ratio_low, ratio_high,
                         share_text, fault_text.c_str(), rounds.size());
        }
    }

  private:
    std::map<std::string, std::vector<Round>> rounds_;
};

// One round of a case and its baseline, each timed in the calling thread's CPU time: the case first
// in even rounds and the baseline first in odd ones, so that neither always runs in what the other
// left behind (warm caches, a busier or quieter machine).
template <class Case, class Baseline>
Round alternating_round(std::uint64_t round_index, Case&& run_case, Baseline&& run_baseline) {
    Round round;
    const auto time = [](auto&& work) {
        const double start = thread_cpu_seconds();
        work();
        return thread_cpu_seconds() - start;
    };
    if (round_index % 2 == 0) {
        round.case_seconds = time(run_case);
        round.baseline_seconds = time(run_baseline);
    } else {
        round.baseline_seconds = time(run_baseline);
        round.case_seconds = time(run_case);
    }
    return round;
}

// Records one round of the running benchmark under `name`.
inline void record_round(benchmark::State& state, const std::string& name, const Round& round) {
    state.SetIterationTime(round.case_seconds);
    RatioTable::instance().add(name, round);
}

// The loop of a benchmark of alternating rounds: each iteration is one alternating_round of
// `run_case` against `run_baseline`, recorded under `name`, its times divided by `calls` (the calls
// each side makes in a round). A `run_case` that returns false stops the benchmark with an error.
// Returns the case's seconds over all rounds.
template <class Case, class Baseline>
double run_rounds(benchmark::State& state, const std::string& name, Case&& run_case, Baseline&& run_baseline,
                  int calls = 1) {
    std::uint64_t rounds = 0;
    double case_total = 0.0;
    for (auto _ : state) {
        bool ok = true;
        Round round = alternating_round(
            rounds++,
            [&] {
                if constexpr (std::is_same_v<decltype(run_case()), bool>) {
                    ok = run_case();
                } else {
                    run_case();
                }
            },
            run_baseline);
        if (!ok) {
            state.SkipWithError("the case failed");
            break;
        }
        round.case_seconds /= calls;
        round.baseline_seconds /= calls;
        case_total += round.case_seconds;
        record_round(state, name, round);
    }
    return case_total;
}

// The body of a benchmark program's main: the benchmarks, then the ratio table.
inline int run_with_ratio_table(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);
    RatioTable::instance().print(stdout);
    return 0;
}

}  // namespace lowmoss::bench
