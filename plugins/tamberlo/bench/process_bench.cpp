// What a host pays for Tamberlo's audio callback: `process` through the CLAP entry point (48 kHz)
// against a memcpy of the same block's channels into a 72-second stereo buffer at an advancing
// position, the least any recorder of the input has to do.
//
// Each benchmark iteration is one round: a run of blocks through the plug-in and the same number of
// blocks through the memcpy, timed apart, in alternating order. The table printed at the end gives,
// per case and block size, the median ratio of the rounds (plug-in / memcpy) and the median share of
// real time that the plug-in's blocks took. On a shared machine run with --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true.
//
// The stereo cases hand over separate input and output buffers half a page apart unless they say
// otherwise: `in_place` gives the input buffers as the outputs, `offset_16` puts each output 16 bytes
// past its input modulo 4 KiB, where back-to-back allocation of the channel buffers puts it and where
// a copy's loads meet 4 KiB aliasing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "lowmoss/bench/ratio_rounds.hpp"
#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"

namespace {

using lowmoss::bench::Round;

constexpr double kRate = 48000.0;
// Frames per round and per side: long enough that the clock's cost is lost in it at every block size.
constexpr uint32_t kRoundFrames = 131072;
// With a preview, a round lasts as long as one slice sounds: a beat at 120 BPM, rendered (and so still
// in the cache) just before it plays, as when a slice is clicked.
constexpr uint32_t kPreviewFrames = 24000;

enum class Case { playing, stopped, no_transport, preview, bypass, mono, in_place, offset_16 };

enum class Layout { separate, in_place, offset_16 };

Layout layout_of(Case c) {
    if (c == Case::in_place) return Layout::in_place;
    if (c == Case::offset_16) return Layout::offset_16;
    return Layout::separate;
}

// The channel buffers of one instance, placed where the case asks: each input on a page boundary,
// each output a page apart from the inputs plus the case's offset.
class ChannelBuffers {
  public:
    ChannelBuffers(uint32_t channels, uint32_t frames, Layout layout) : channels_(channels) {
        constexpr size_t page = 4096;
        const size_t stride = (frames * sizeof(float) + page - 1) / page * page + page;
        const size_t shift = layout == Layout::offset_16 ? 16 : page / 2;
        arena_.reset(static_cast<std::byte*>(::operator new (4 * stride + page, std::align_val_t{page})));
        for (uint32_t c = 0; c < channels; ++c) {
            inputs_[c] = reinterpret_cast<float*>(arena_.get() + c * stride);
            outputs_[c] = layout == Layout::in_place
                              ? inputs_[c]
                              : reinterpret_cast<float*>(arena_.get() + (2 + c) * stride + shift);
            for (uint32_t i = 0; i < frames; ++i) {
                inputs_[c][i] = 0.5f * (c == 0 ? std::sin(0.01f * float(i)) : std::cos(0.013f * float(i)));
                outputs_[c][i] = 0.0f;
            }
        }
        in_.data32 = inputs_;
        in_.channel_count = channels;
        out_.data32 = outputs_;
        out_.channel_count = channels;
    }

    uint32_t channels() const noexcept { return channels_; }
    const float* input(uint32_t channel) const noexcept { return inputs_[channel]; }
    clap_audio_buffer* in() noexcept { return &in_; }
    clap_audio_buffer* out() noexcept { return &out_; }

  private:
    struct AlignedFree {
        void operator()(std::byte* p) const noexcept { ::operator delete (p, std::align_val_t{4096}); }
    };
    uint32_t channels_;
    std::unique_ptr<std::byte, AlignedFree> arena_;
    float* inputs_[2] = {nullptr, nullptr};
    float* outputs_[2] = {nullptr, nullptr};
    clap_audio_buffer in_{};
    clap_audio_buffer out_{};
};

// The baseline: the block's channels, one after the other, into a 72-second stereo buffer at the
// position where the last block ended, split in two where the buffer wraps.
class MemcpyIntoRing {
  public:
    MemcpyIntoRing() : floats_(2 * uint64_t(std::ceil(72.0 * kRate))), buffer_(floats_, 0.0f) {}

    void block(const ChannelBuffers& buffers, uint32_t frames) noexcept {
        for (uint32_t c = 0; c < buffers.channels(); ++c) copy(buffers.input(c), frames);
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
    ClapInstance(Case c, uint32_t frames)
        : case_(c), frames_(frames), buffers_(c == Case::mono ? 1 : 2, frames, layout_of(c)) {
        object_ = tamberlo::plugin_definition.create(host_.clap());
        plugin_ = object_->clap();
        ok_ = plugin_->init(plugin_) && (c != Case::mono || select_mono()) &&
              plugin_->activate(plugin_, kRate, 1, frames) && plugin_->start_processing(plugin_);
        uint32_t flags =
            CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        if (c != Case::stopped) flags |= CLAP_TRANSPORT_IS_PLAYING;
        transport_ = lowmoss::clap::host::make_transport(flags, 120.0, 0.0, 0.0);
        if (c != Case::stopped)
            beats_per_block_ = clap_beattime(120.0 / 60.0 * frames / kRate * double(CLAP_BEATTIME_FACTOR));
        // Made once, as a host keeps its own: the record is the host's work, not the plug-in's.
        process_.frames_count = frames;
        process_.steady_time = -1;
        process_.transport = c == Case::no_transport ? nullptr : &transport_;
        process_.audio_inputs = buffers_.in();
        process_.audio_outputs = buffers_.out();
        process_.audio_inputs_count = 1;
        process_.audio_outputs_count = 1;
        process_.in_events = events_.clap();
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
    const ChannelBuffers& buffers() const noexcept { return buffers_; }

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
    // The second port configuration: mono in to mono out.
    bool select_mono() {
        const auto* configs = static_cast<const clap_plugin_audio_ports_config*>(
            plugin_->get_extension(plugin_, CLAP_EXT_AUDIO_PORTS_CONFIG));
        clap_audio_ports_config config{};
        return configs != nullptr && configs->get(plugin_, 1, &config) &&
               config.main_input_channel_count == 1 && configs->select(plugin_, config.id);
    }

    Case case_;
    uint32_t frames_;
    lowmoss::clap::host::FakeHost host_;
    lowmoss::clap::Plugin* object_ = nullptr;
    const clap_plugin* plugin_ = nullptr;
    bool ok_ = false;
    ChannelBuffers buffers_;
    lowmoss::clap::host::InputEvents events_;
    clap_event_transport transport_{};
    clap_beattime beats_per_block_ = 0;
    clap_process process_{};
};

void BM_ClapProcess(benchmark::State& state, Case c, const char* name) {
    const auto frames = uint32_t(state.range(0));
    ClapInstance instance(c, frames);
    if (!instance.ok()) {
        state.SkipWithError("activation failed");
        return;
    }
    MemcpyIntoRing baseline;
    const uint32_t blocks = instance.round_blocks();
    char row[64];
    std::snprintf(row, sizeof row, "%s/%4u", name, frames);
    bool plugin_first = true;
    for (auto _ : state) {
        instance.prepare_round();
        Round round;
        round.real_seconds = double(blocks) * frames / kRate;
        for (int side = 0; side < 2; ++side) {
            const bool plugin_side = (side == 0) == plugin_first;
            const double start = lowmoss::bench::wall_seconds();
            if (plugin_side) {
                for (uint32_t b = 0; b < blocks; ++b) instance.block();
            } else {
                for (uint32_t b = 0; b < blocks; ++b) baseline.block(instance.buffers(), frames);
            }
            (plugin_side ? round.case_seconds : round.baseline_seconds) =
                lowmoss::bench::wall_seconds() - start;
        }
        plugin_first = !plugin_first;
        lowmoss::bench::record_round(state, row, round);
    }
}

void block_sizes(benchmark::internal::Benchmark* b) {
    b->Arg(64)->Arg(512)->Arg(4096)->MinTime(0.5)->UseManualTime();
}

}  // namespace

int main(int argc, char** argv) {
    return lowmoss::bench::run_with_ratio_table(argc, argv);
}

BENCHMARK_CAPTURE(BM_ClapProcess, playing, Case::playing, "playing")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, stopped, Case::stopped, "stopped")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, no_transport, Case::no_transport, "no_transport")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, preview, Case::preview, "preview")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, bypass, Case::bypass, "bypass")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, mono, Case::mono, "mono")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, in_place, Case::in_place, "in_place")->Apply(block_sizes);
BENCHMARK_CAPTURE(BM_ClapProcess, offset_16, Case::offset_16, "offset_16")->Apply(block_sizes);
