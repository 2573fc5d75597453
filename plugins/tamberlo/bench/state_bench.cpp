// Saving and loading the plug-in's state through "clap.state", against moving the same bytes through
// the same kind of stream in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/state_stream.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace {

const clap_host kHost{
    .clap_version = CLAP_VERSION_INIT,
    .host_data = nullptr,
    .name = "bench",
    .vendor = "",
    .url = "",
    .version = "",
    .get_extension = [](const clap_host*, const char*) -> const void* { return nullptr; },
    .request_restart = [](const clap_host*) {},
    .request_process = [](const clap_host*) {},
    .request_callback = [](const clap_host*) {},
};

struct Buffer {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

const clap_ostream* output(Buffer& buffer) {
    static thread_local clap_ostream stream;
    stream = {&buffer, [](const clap_ostream* s, const void* data, std::uint64_t size) -> std::int64_t {
                  auto& b = *static_cast<Buffer*>(s->ctx);
                  const auto* first = static_cast<const std::uint8_t*>(data);
                  b.bytes.insert(b.bytes.end(), first, first + size);
                  return static_cast<std::int64_t>(size);
              }};
    return &stream;
}

const clap_istream* input(Buffer& buffer) {
    static thread_local clap_istream stream;
    stream = {&buffer, [](const clap_istream* s, void* data, std::uint64_t size) -> std::int64_t {
                  auto& b = *static_cast<Buffer*>(s->ctx);
                  const std::size_t n = std::min<std::size_t>(size, b.bytes.size() - b.position);
                  std::memcpy(data, b.bytes.data() + b.position, n);
                  b.position += n;
                  return static_cast<std::int64_t>(n);
              }};
    return &stream;
}

struct Instance {
    std::unique_ptr<tamberlo::TamberloClapPlugin> plugin =
        std::make_unique<tamberlo::TamberloClapPlugin>(&kHost);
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
        Buffer buffer;
        if (!state->save(p, output(buffer))) std::abort();
        return buffer.bytes;
    }
};

void SaveState(benchmark::State& state) {
    Instance instance;
    for (auto _ : state) {
        Buffer buffer;
        benchmark::DoNotOptimize(instance.state->save(instance.p, output(buffer)));
        benchmark::DoNotOptimize(buffer.bytes.data());
    }
}
BENCHMARK(SaveState);

void LoadState(benchmark::State& state) {
    Instance instance;
    Buffer buffer{.bytes = instance.save()};
    for (auto _ : state) {
        buffer.position = 0;
        if (!instance.state->load(instance.p, input(buffer))) state.SkipWithError("load failed");
    }
}
BENCHMARK(LoadState);

// A load while active also sanitizes the settings and stops the preview under the plug-in lock; the
// ring and its recording stay, so there is nothing to allocate.
void LoadStateWhileActive(benchmark::State& state) {
    Instance instance;
    Buffer buffer{.bytes = instance.save()};
    if (!instance.p->activate(instance.p, 48000.0, 32, 1024)) std::abort();
    for (auto _ : state) {
        buffer.position = 0;
        if (!instance.state->load(instance.p, input(buffer))) state.SkipWithError("load failed");
    }
    instance.p->deactivate(instance.p);
}
BENCHMARK(LoadStateWhileActive);

// The baseline: the same bytes written into and read back from the same streams, nothing parsed.
void StreamCopy(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = Instance().save();
    std::vector<std::uint8_t> back(bytes.size());
    for (auto _ : state) {
        Buffer out;
        if (!lowmoss::clap::write_all(output(out), bytes).ok()) std::abort();
        Buffer in{.bytes = out.bytes};
        if (!lowmoss::clap::read_exact(input(in), back).ok()) std::abort();
        benchmark::DoNotOptimize(back.data());
    }
}
BENCHMARK(StreamCopy);

}  // namespace
