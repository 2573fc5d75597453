// NoteTracker::process at 48 kHz against the audio's own duration: the "cpu_per_audio_second" counter is
// the processing time per second of audio (20ms there = 2 % of one core while the audio plays).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lowmoss/dsp/clips.hpp"
#include "lowmoss/dsp/tracker.hpp"

namespace {

using lowmoss::dsp::NoteTracker;
using lowmoss::dsp::PitchSource;
using lowmoss::dsp::TrackerSettings;

constexpr float kRate = 48000.0f;
constexpr lowmoss::dsp::TrackerConfig kBass{30.0f, 1000.0f, 1000.0f, 12000.0f};

const std::vector<lowmoss::dsp::TestClip>& clips() {
    static const std::vector<lowmoss::dsp::TestClip> bank = lowmoss::dsp::test_clips(kRate);
    return bank;
}

void run(benchmark::State& state, const TrackerSettings& settings) {
    const auto& clip = clips()[static_cast<std::size_t>(state.range(0))];
    NoteTracker tracker = *NoteTracker::create(kRate, kBass);
    tracker.set_settings(settings);
    float note = 0.0f;
    std::uint64_t starts = 0;
    for (auto _ : state) {
        for (float x : clip.samples) tracker.process(x, note, starts);
        benchmark::DoNotOptimize(note);
        benchmark::DoNotOptimize(starts);
    }
    const double audio_seconds = static_cast<double>(clip.samples.size()) / kRate;
    state.SetLabel(std::string(clip.name));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * clip.samples.size()));
    state.counters["cpu_per_audio_second"] =
        benchmark::Counter(audio_seconds * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TrackerAudio(benchmark::State& state) {
    run(state, {});
}
void BM_TrackerAudioBends(benchmark::State& state) {
    run(state, {.bends = true});
}
// No analyses with MIDI notes: the cost of the filters and the queue alone.
void BM_TrackerMidi(benchmark::State& state) {
    run(state, {.source = PitchSource::Midi});
}

BENCHMARK(BM_TrackerAudio)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackerAudioBends)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackerMidi)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
