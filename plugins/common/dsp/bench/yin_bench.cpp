// YinDetector::detect against aubio's YIN on the windows the slice-note labeller hands it: a
// detector sized for 35 Hz, and the longest window that detector analyses (2 * buffer - 2 samples:
// 2530 at 44.1 kHz, 2752 at 48 kHz). Each round times a batch of ours and a batch of the peer's on
// the same window, in alternating order, so both halves see the same load; the ratio table after
// the run gives ours / the peer's. Before timing, both answers are checked against the tone, and the
// label says what each detector found. The peer is aubio's pitch object ("yin", in Hz) or its YIN
// core alone (a period in samples), without the pitch object's buffering and unit conversion.
//
// Run: yin_bench --benchmark_repetitions=3
#define AUBIO_UNSTABLE 1  // the YIN core object (new_aubio_pitchyin) sits behind this switch
#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/format.hpp"

namespace {

constexpr float kLowest = 35.0f;
constexpr float kHighest = 1000.0f;
constexpr int kCallsPerRound = 40;

lowmoss::dsp::YinDetector labeller_detector(float rate) {
    return lowmoss::dsp::YinDetector(static_cast<std::uint64_t>(std::floor(rate / kLowest)) + 4);
}

std::size_t labeller_window(float rate) {
    return 2 * labeller_detector(rate).buffer().size() - 2;
}

// A bass-like tone: fundamental plus two softer harmonics; frequency 0 gives white noise, which has no
// dip below the threshold, so every lag is examined (the detectors' slowest case).
std::vector<float> tone(double frequency, float rate, std::size_t length) {
    std::vector<float> x(length);
    if (frequency == 0.0) {
        std::uint32_t state = 12345;
        for (float& v : x)
            v = static_cast<float>((state = state * 1664525u + 1013904223u) >> 8) / 16777216.0f - 0.5f;
        return x;
    }
    for (std::size_t i = 0; i < length; ++i) {
        const double phase = 2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate;
        x[i] = static_cast<float>(0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) +
                                  0.1 * std::sin(3 * phase));
    }
    return x;
}

// The peer behind one interface: its answer in Hz (0 for none) for the window it was made for.
class Peer {
  public:
    Peer(bool core_only, const std::vector<float>& window, float rate) : core_only_(core_only), rate_(rate) {
        const auto size = static_cast<uint_t>(window.size());
        if (core_only_) {
            core_ = new_aubio_pitchyin(size);
        } else {
            // buffer = hop = the window, so each call sees exactly it.
            pitch_ = new_aubio_pitch("yin", size, size, static_cast<uint_t>(rate));
            aubio_pitch_set_unit(pitch_, "Hz");
        }
        in_ = new_fvec(size);
        out_ = new_fvec(1);
        for (uint_t i = 0; i < size; ++i) in_->data[i] = window[i];
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;
    ~Peer() {
        del_fvec(out_);
        del_fvec(in_);
        if (core_ != nullptr) del_aubio_pitchyin(core_);
        if (pitch_ != nullptr) del_aubio_pitch(pitch_);
    }

    void run() {
        if (core_only_) {
            aubio_pitchyin_do(core_, in_, out_);
        } else {
            aubio_pitch_do(pitch_, in_, out_);
        }
        benchmark::DoNotOptimize(out_->data[0]);
    }

    double hertz() {
        run();
        const double value = out_->data[0];
        if (!core_only_) return value;
        return value > 0.0 ? rate_ / value : 0.0;  // the core gives a period in samples
    }

  private:
    bool core_only_;
    float rate_;
    aubio_pitch_t* pitch_ = nullptr;
    aubio_pitchyin_t* core_ = nullptr;
    fvec_t* in_ = nullptr;
    fvec_t* out_ = nullptr;
};

std::string hertz_text(double hz) {
    return hz > 0.0 ? lowmoss::format_fixed(hz, 1) + " Hz" : "none";
}

bool near(double found, double expected) {
    return std::fabs(found - expected) <= 0.01 * expected;
}

// Arguments: the rate in hertz, the tone in tenths of a hertz (0 for noise), 1 for the YIN core alone.
void YinAgainstAubio(benchmark::State& state) {
    const auto rate = static_cast<float>(state.range(0));
    const double frequency = static_cast<double>(state.range(1)) / 10.0;
    const bool core_only = state.range(2) != 0;
    const std::vector<float> x = tone(frequency, rate, labeller_window(rate));
    lowmoss::dsp::YinDetector yin = labeller_detector(rate);
    Peer peer(core_only, x, rate);

    const std::optional<lowmoss::dsp::YinEstimate> ours = yin.detect(x, rate, kLowest, kHighest);
    const double theirs = peer.hertz();
    state.SetLabel("window " + std::to_string(x.size()) + ", ours " +
                   hertz_text(ours ? ours->frequency : 0.0) + ", aubio " + hertz_text(theirs));
    if (frequency > 0.0 && !(ours && near(ours->frequency, frequency))) {
        state.SkipWithError("our detector misses the tone");
        return;
    }
    if (frequency > 0.0 && !near(theirs, frequency)) {
        state.SkipWithError("aubio misses the tone");
        return;
    }
    if (frequency == 0.0 && ours) {
        state.SkipWithError("our detector finds a pitch in noise");
        return;
    }

    const std::string name = std::string(core_only ? "yin / aubio yin core" : "yin / aubio pitch") + " " +
                             lowmoss::format_fixed(rate / 1000.0, 1) + " kHz " +
                             (frequency > 0.0 ? lowmoss::format_fixed(frequency, 1) + " Hz" : "noise");
    lowmoss::bench::run_rounds(
        state, name,
        [&] {
            for (int i = 0; i < kCallsPerRound; ++i)
                benchmark::DoNotOptimize(yin.detect(x, rate, kLowest, kHighest));
        },
        [&] {
            for (int i = 0; i < kCallsPerRound; ++i) peer.run();
        },
        kCallsPerRound);
}

// A low note costs more than a high one: both detectors stop at the first clear dip.
void arguments(benchmark::internal::Benchmark* b) {
    for (const std::int64_t rate : {44100, 48000}) {
        for (const std::int64_t tenths : {0, 412, 1100, 4400}) {
            for (const std::int64_t core_only : {0, 1}) b->Args({rate, tenths, core_only});
        }
    }
}
// The time shown is one call of ours; 25 rounds of 40 calls each way.
BENCHMARK(YinAgainstAubio)->Apply(arguments)->UseManualTime()->Iterations(25)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}
