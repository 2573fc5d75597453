// The shell's audio callback on 48 kHz stereo blocks (alone, and through the CLAP entry points) against
// a plain copy of the same block into a ring-sized buffer. Compare items_per_second (frames) of the two at
// each block size; the "realtime" counter is the share of real time one block takes (0.005 = 0.5 %).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"
#include "tamberlo/plugin/plugin.hpp"

namespace {

constexpr double kRate = 48000.0;

std::vector<std::vector<float>> test_signal(uint32_t frames) {
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    for (uint32_t i = 0; i < frames; ++i) {
        channels[0][i] = 0.5f * std::sin(0.01f * float(i));
        channels[1][i] = 0.5f * std::cos(0.013f * float(i));
    }
    return channels;
}

void report(benchmark::State& state, uint32_t frames) {
    const double audio_seconds = double(state.iterations()) * frames / kRate;
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    state.counters["realtime"] =
        benchmark::Counter(audio_seconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Process(benchmark::State& state) {
    const auto frames = uint32_t(state.range(0));
    tamberlo::TamberloPlugin shell;
    if (!shell.activate(lowmoss::clap::PortConfiguration{0, 2},
                        lowmoss::clap::BufferConfig{kRate, 1, frames})) {
        state.SkipWithError("activation failed");
        return;
    }
    auto channels = test_signal(frames);
    lowmoss::clap::AudioBlock block;
    block.frames = frames;
    block.channel_count = 2;
    block.channels[0] = channels[0].data();
    block.channels[1] = channels[1].data();
    lowmoss::clap::Transport transport;
    transport.tempo = 120.0;
    transport.beats = 0.0;
    transport.numerator = 4;
    transport.denominator = 4;
    transport.playing = true;
    transport.sample_rate = float(kRate);
    const double beats_per_block = 120.0 / 60.0 * frames / kRate;
    for (auto _ : state) {
        shell.process(block, transport);
        *transport.beats += beats_per_block;
        benchmark::ClobberMemory();
    }
    report(state, frames);
}

// The same through the CLAP entry points, as a host calls it: events, the copy from separate input
// buffers, the transport conversion and the plug-in lock on top of the shell.
void BM_ClapProcess(benchmark::State& state) {
    const auto frames = uint32_t(state.range(0));
    lowmoss::clap::host::FakeHost host;
    lowmoss::clap::Plugin* object = tamberlo::plugin_definition.create(host.clap());
    const clap_plugin* plugin = object->clap();
    if (!plugin->init(plugin) || !plugin->activate(plugin, kRate, 1, frames) ||
        !plugin->start_processing(plugin)) {
        state.SkipWithError("activation failed");
        plugin->destroy(plugin);
        return;
    }
    lowmoss::clap::host::AudioBuffers buffers(2, frames, false);
    const auto signal = test_signal(frames);
    buffers.input(0) = signal[0];
    buffers.input(1) = signal[1];
    lowmoss::clap::host::InputEvents events;
    clap_event_transport transport =
        lowmoss::clap::host::make_transport(CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                                                CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING,
                                            120.0, 0.0, 0.0);
    const auto beats_per_block =
        static_cast<clap_beattime>(120.0 / 60.0 * frames / kRate * double(CLAP_BEATTIME_FACTOR));
    const clap_process process = buffers.process(frames, &transport, events.clap(), nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin->process(plugin, &process));
        transport.song_pos_beats += beats_per_block;
        benchmark::ClobberMemory();
    }
    report(state, frames);
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

// What any recorder has to do at least: copy the block, interleaved, into a buffer of the ring's size.
void BM_CopyIntoRingBuffer(benchmark::State& state) {
    const auto frames = uint32_t(state.range(0));
    const auto capacity = uint64_t(std::ceil(72.0 * kRate));
    std::vector<float> ring(2 * capacity, 0.0f);
    const auto channels = test_signal(frames);
    uint64_t position = 0;
    for (auto _ : state) {
        const float* left = channels[0].data();
        const float* right = channels[1].data();
        uint32_t done = 0;
        while (done < frames) {  // at most two runs: up to the end of the buffer, then from its start
            const uint64_t at = position % capacity;
            const auto run = uint32_t(std::min<uint64_t>(frames - done, capacity - at));
            float* out = ring.data() + 2 * at;
            for (uint32_t i = 0; i < run; ++i) {
                out[2 * i] = left[done + i];
                out[2 * i + 1] = right[done + i];
            }
            done += run;
            position += run;
        }
        benchmark::DoNotOptimize(ring.data());
        benchmark::ClobberMemory();
    }
    report(state, frames);
}

}  // namespace

BENCHMARK(BM_Process)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_ClapProcess)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_CopyIntoRingBuffer)->Arg(64)->Arg(512)->Arg(4096);
