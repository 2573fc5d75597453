// Saving and loading the plug-in's state through "clap.state", against moving the same bytes through
// the same kind of stream, round by round in one run (the ratio table after the run gives each
// case / the stream copy; the times are those of 64 calls).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/bare_host.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "lowmoss/clap/state_stream.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace {

using lowmoss::clap::host::InputStream;
using lowmoss::clap::host::OutputStream;

struct Instance {
    std::unique_ptr<tamberlo::TamberloClapPlugin> plugin =
        std::make_unique<tamberlo::TamberloClapPlugin>(lowmoss::clap::host::bare_host());
    const clap_plugin* p = plugin->clap();
    const clap_plugin_state* state = nullptr;

    Instance() {
        if (!p->init(p)) std::abort();
        state = static_cast<const clap_plugin_state*>(p->get_extension(p, CLAP_EXT_STATE));
        tamberlo::TamberloParams& params = *plugin->shell().params();
        params.bypass.set(true);
        params.editor_size->set_current({1200, 800});
        params.settings.modify([](tamberlo::Settings& s) {
            s.folder = "/home/someone/Music/Tamberlo exports/\"bass\" takes";
            s.key = tamberlo::SongKey{.root = 9, .minor = true};
            s.sensitivity = 37.5f;
        });
    }
    std::vector<std::uint8_t> save() {
        OutputStream out;
        if (!state->save(p, out.clap())) std::abort();
        return out.bytes();
    }
};

// The baseline of every case: the same bytes written into and read back from the same streams,
// nothing parsed.
struct StreamCopy {
    std::vector<std::uint8_t> bytes = Instance().save();
    std::vector<std::uint8_t> back = std::vector<std::uint8_t>(bytes.size());

    void operator()() {
        OutputStream out;
        if (!lowmoss::clap::write_all(out.clap(), bytes).ok()) std::abort();
        InputStream in(out.bytes());
        if (!lowmoss::clap::read_exact(in.clap(), back).ok()) std::abort();
        benchmark::DoNotOptimize(back.data());
    }
};

// Calls of each side per round: one call lasts a few microseconds, near the thread clock's grain.
constexpr int kCallsPerRound = 64;

// Rounds of `run_case` against the stream copy; `run_case` answers whether it succeeded. The times
// are those of kCallsPerRound calls.
template <class Case>
void against_stream_copy(benchmark::State& state, const char* name, Case&& run_case) {
    StreamCopy baseline;
    lowmoss::bench::run_rounds(
        state, name,
        [&] {
            bool ok = true;
            for (int i = 0; i < kCallsPerRound; ++i) ok = run_case() && ok;
            return ok;
        },
        [&] {
            for (int i = 0; i < kCallsPerRound; ++i) baseline();
        });
}

void SaveState(benchmark::State& state) {
    Instance instance;
    against_stream_copy(state, "save / stream copy", [&] {
        OutputStream out;
        const bool saved = instance.state->save(instance.p, out.clap());
        benchmark::DoNotOptimize(out.bytes().data());
        return saved;
    });
}
BENCHMARK(SaveState)->UseManualTime();

void LoadState(benchmark::State& state) {
    Instance instance;
    const std::vector<std::uint8_t> saved = instance.save();
    against_stream_copy(state, "load / stream copy", [&] {
        InputStream in(saved);
        return instance.state->load(instance.p, in.clap());
    });
}
BENCHMARK(LoadState)->UseManualTime();

// A load while active also sanitizes the settings and stops the preview under the plug-in lock; the
// ring and its recording stay, so there is nothing to allocate.
void LoadStateWhileActive(benchmark::State& state) {
    Instance instance;
    const std::vector<std::uint8_t> saved = instance.save();
    if (!instance.p->activate(instance.p, 48000.0, 32, 1024)) std::abort();
    against_stream_copy(state, "load while active / stream copy", [&] {
        InputStream in(saved);
        return instance.state->load(instance.p, in.clap());
    });
    instance.p->deactivate(instance.p);
}
BENCHMARK(LoadStateWhileActive)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
