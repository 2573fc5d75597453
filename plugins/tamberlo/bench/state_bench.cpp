// Saving and loading the plug-in's state through "clap.state", against moving the same bytes through
// the same kind of stream in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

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

void SaveState(benchmark::State& state) {
    Instance instance;
    for (auto _ : state) {
        OutputStream out;
        benchmark::DoNotOptimize(instance.state->save(instance.p, out.clap()));
        benchmark::DoNotOptimize(out.bytes().data());
    }
}
BENCHMARK(SaveState);

void LoadState(benchmark::State& state) {
    Instance instance;
    const std::vector<std::uint8_t> saved = instance.save();
    for (auto _ : state) {
        InputStream in(saved);
        if (!instance.state->load(instance.p, in.clap())) state.SkipWithError("load failed");
    }
}
BENCHMARK(LoadState);

// A load while active also sanitizes the settings and stops the preview under the plug-in lock; the
// ring and its recording stay, so there is nothing to allocate.
void LoadStateWhileActive(benchmark::State& state) {
    Instance instance;
    const std::vector<std::uint8_t> saved = instance.save();
    if (!instance.p->activate(instance.p, 48000.0, 32, 1024)) std::abort();
    for (auto _ : state) {
        InputStream in(saved);
        if (!instance.state->load(instance.p, in.clap())) state.SkipWithError("load failed");
    }
    instance.p->deactivate(instance.p);
}
BENCHMARK(LoadStateWhileActive);

// The baseline: the same bytes written into and read back from the same streams, nothing parsed.
void StreamCopy(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = Instance().save();
    std::vector<std::uint8_t> back(bytes.size());
    for (auto _ : state) {
        OutputStream out;
        if (!lowmoss::clap::write_all(out.clap(), bytes).ok()) std::abort();
        InputStream in(out.bytes());
        if (!lowmoss::clap::read_exact(in.clap(), back).ok()) std::abort();
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(StreamCopy);

}  // namespace
