// What a host pays for Tamberlo's audio callback: `process` through the CLAP entry point (48 kHz stereo,
// separate input and output buffers) against a memcpy of the same block into a 72-second stereo buffer
// at an advancing position, the least any recorder of the input has to do.
//
// Each benchmark iteration is one round: a run of blocks through the plug-in and the same number of
// blocks through the memcpy, timed apart, in alternating order. The counters are medians over the
// rounds of one run: `ratio` (plug-in time / memcpy time), `block_ns` and `memcpy_ns` (per block). The
// Time column is a whole round and says little. At the end a table gives, as plain numbers, the ratio
// per case and block size and one block's share of real time, medians over the repetitions: on a
// shared machine run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
// Frames per round and per side: long enough that the clock's cost is lost in it at every block size.
constexpr uint32_t kRoundFrames = 131072;
// With a preview, a round lasts as long as one slice sounds: a beat at 120 BPM, rendered (and so still
// in the cache) just before it plays, as when a slice is clicked.
constexpr uint32_t kPreviewFrames = 24000;

enum class Case { playing, stopped, no_transport, preview, bypass };

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The baseline: the block's two channels, one after the other, into a 72-second stereo buffer at the
// position where the last block ended, split in two where the buffer wraps.
class MemcpyIntoRing {
  public:
    MemcpyIntoRing() : floats_(2 * uint64_t(std::ceil(72.0 * kRate))), buffer_(floats_, 0.0f) {}

    void block(const float* left, const float* right, uint32_t frames) noexcept {
        copy(left, frames);
        copy(right, frames);
        benchmark::ClobberMemory();
    }

  private:
    void copy(const float* source, uint64_t count) noexcept {
        const uint64_t run = std::min(count, floats_ - at_);
        std::memcpy(buffer_.data() + at_, source, run * sizeof(float));
        std::memcpy(buffer_.data(), source + run, (count - run) * sizeof(float));
        at_ = (at_ + count) % floats_;
    }

    uint64_t floats_;
    std::vector<float> buffer_;
    uint64_t at_ = 0;
};

// One instance, activated and processing, fed as a host feeds it.
class ClapInstance {
  public:
    ClapInstance(Case c, uint32_t frames) : case_(c), frames_(frames), buffers_(2, frames, false) {
        object_ = tamberlo::plugin_definition.create(host_.clap());
        plugin_ = object_->clap();
        ok_ = plugin_->init(plugin_) && plugin_->activate(plugin_, kRate, 1, frames) &&
              plugin_->start_processing(plugin_);
        for (uint32_t i = 0; i < frames; ++i) {
            buffers_.input(0)[i] = 0.5f * std::sin(0.01f * float(i));
            buffers_.input(1)[i] = 0.5f * std::cos(0.013f * float(i));
        }
        uint32_t flags =
            CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        if (c != Case::stopped) flags |= CLAP_TRANSPORT_IS_PLAYING;
        transport_ = lowmoss::clap::host::make_transport(flags, 120.0, 0.0, 0.0);
        if (c != Case::stopped)
            beats_per_block_ = clap_beattime(120.0 / 60.0 * frames / kRate * double(CLAP_BEATTIME_FACTOR));
        // Made once, as a host keeps its own: the record is the host's work, not the plug-in's.
        process_ = buffers_.process(frames_, c == Case::no_transport ? nullptr : &transport_, events_.clap(),
                                    nullptr);
        if (c == Case::bypass) {
            // The host switches bypass on once; every block after it is bypassed.
            events_.add_param_value(0, lowmoss::clap::stable_param_id("bypass"), 1.0);
            block();
            events_.clear();
        }
    }
    ~ClapInstance() {
        if (ok_) {
            plugin_->stop_processing(plugin_);
            plugin_->deactivate(plugin_);
        }
        plugin_->destroy(plugin_);
    }
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    bool ok() const noexcept { return ok_; }
    const float* left() noexcept { return buffers_.input(0).data(); }
    const float* right() noexcept { return buffers_.input(1).data(); }

    // Blocks per round.
    uint32_t round_blocks() const noexcept {
        return std::max<uint32_t>(1, (case_ == Case::preview ? kPreviewFrames : kRoundFrames) / frames_);
    }

    // Before a round (untimed): with a preview, a fresh slice that sounds through the whole round, and
    // one block that picks it up.
    void prepare_round() {
        if (case_ != Case::preview) return;
        auto& shell = static_cast<tamberlo::TamberloClapPlugin*>(object_)->shell();
        const size_t frames = std::max<size_t>(kPreviewFrames, size_t(round_blocks() + 1) * frames_);
        std::vector<float> samples(2 * frames);
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.25f * float(i % 97) / 97.0f - 0.125f;
        shell.shared()->preview_queues->play(std::make_unique<tamberlo::PreviewBuffer>(std::move(samples)));
        block();
    }

    void block() noexcept {
        benchmark::DoNotOptimize(plugin_->process(plugin_, &process_));
        transport_.song_pos_beats += beats_per_block_;
        benchmark::ClobberMemory();
    }

  private:
    Case case_;
    uint32_t frames_;
    lowmoss::clap::host::FakeHost host_;
    lowmoss::clap::Plugin* object_ = nullptr;
    const clap_plugin* plugin_ = nullptr;
    bool ok_ = false;
    lowmoss::clap::host::AudioBuffers buffers_;
    lowmoss::clap::host::InputEvents events_;
    clap_event_transport transport_{};
    clap_beattime beats_per_block_ = 0;
    clap_process process_{};
};

void BM_ClapProcess(benchmark::State& state, Case c) {
    const auto frames = uint32_t(state.range(0));
    ClapInstance instance(c, frames);
    if (!instance.ok()) {
        state.SkipWithError("activation failed");
        return;
    }
    MemcpyIntoRing baseline;
    const uint32_t blocks = instance.round_blocks();
    std::vector<double> ratios, plugin_ns, memcpy_ns;
    bool plugin_first = true;
    for (auto _ : state) {
        instance.prepare_round();
        double plugin_seconds = 0.0, memcpy_seconds = 0.0;
        for (int side = 0; side < 2; ++side) {
            const bool plugin_side = (side == 0) == plugin_first;
            const Clock::time_point start = Clock::now();
            if (plugin_side) {
                for (uint32_t b = 0; b < blocks; ++b) instance.block();
            } else {
                for (uint32_t b = 0; b < blocks; ++b)
                    baseline.block(instance.left(), instance.right(), frames);
            }
            (plugin_side ? plugin_seconds : memcpy_seconds) = seconds_between(start, Clock::now());
        }
        plugin_first = !plugin_first;
        ratios.push_back(plugin_seconds / memcpy_seconds);
        plugin_ns.push_back(plugin_seconds / blocks * 1e9);
        memcpy_ns.push_back(memcpy_seconds / blocks * 1e9);
    }
    state.counters["ratio"] = median(ratios);
    state.counters["block_ns"] = median(plugin_ns);
    state.counters["memcpy_ns"] = median(memcpy_ns);
}

void block_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(512)->Arg(4096)->MinTime(0.5);
}

// Keeps the counters of every measured run (not the runs that only estimate the iteration count) and
// prints the summary table once all have run.
class RatioTable final : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            // "BM_ClapProcess/<case>" and the block size.
            const std::string& name = run.run_name.function_name;
            Row& row = rows_[{name.substr(name.find('/') + 1), std::stoul(run.run_name.args)}];
            row.ratios.push_back(run.counters.at("ratio"));
            row.block_ns.push_back(run.counters.at("block_ns"));
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-14s %7s %8s %12s %6s\n", "case", "frames", "ratio", "realtime %", "runs");
        for (const auto& [key, row] : rows_) {
            const double share = median(row.block_ns) * 1e-9 / (double(key.second) / kRate) * 100.0;
            std::printf("%-14s %7lu %8.2f %12.4f %6zu\n", key.first.c_str(), key.second, median(row.ratios),
                        share, row.ratios.size());
        }
    }

  private:
    struct Row {
        std::vector<double> ratios;
        std::vector<double> block_ns;
    };
    std::map<std::pair<std::string, unsigned long>, Row> rows_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    return 0;
}

BENCHMARK_CAPTURE(BM_ClapProcess, playing, Case::playing)->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, stopped, Case::stopped)->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, no_transport, Case::no_transport)->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, preview, Case::preview)->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, bypass, Case::bypass)->Apply(block_sizes);
