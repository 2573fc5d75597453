#include "tamberlo/plugin/plugin.hpp"

#include <utility>

#include "lowmoss/dsp/numeric.hpp"
#include "tamberlo/plugin/transport_reading.hpp"

namespace tamberlo {

TamberloPlugin::TamberloPlugin()
    : params_(TamberloParams::create()), shared_(std::make_shared<SharedState>(PreviewQueues::create())) {}

std::unique_ptr<TamberloPlugin> TamberloPlugin::create() {
    return std::make_unique<TamberloPlugin>();
}

lowmoss::Result<TamberloPlugin::Prepared> TamberloPlugin::prepare(float sample_rate) {
    // The ring first: when it cannot be made, the activation fails with nothing changed.
    auto ring = Ring::create(sample_rate, kRingSeconds);
    if (!ring.ok()) return ring.error();
    params_->settings.modify([](Settings& settings) { settings.sanitize(); });
    Prepared prepared;
    prepared.ring = std::move(ring.value());
    return prepared;
}

void TamberloPlugin::commit(Prepared& prepared) noexcept {
    std::shared_ptr<Ring> ring = prepared.ring;  // a copy of a handle: no allocation
    std::swap(capture_ring_, prepared.ring);
    writer_.reset();
    // The voice's buffers leave with the old state and are freed with it, after the lock.
    prepared.released.reset(std::exchange(voice_.current, nullptr));
    prepared.unreturned.reset(std::exchange(voice_.unreturned, nullptr));
    voice_.position = 0;
    prepared.replaced_slot_ring = shared_->exchange_ring(std::move(ring));
}

bool TamberloPlugin::activate(const lowmoss::clap::PortConfiguration& ports,
                              const lowmoss::clap::BufferConfig& buffers) {
    (void)ports;
    auto prepared = prepare(lowmoss::dsp::narrow_to_float(buffers.sample_rate));
    if (!prepared.ok()) return false;
    commit(prepared.value());
    return true;
}

void TamberloPlugin::reset() noexcept {
    voice_.release();
}

template <uint32_t Channels>
void TamberloPlugin::record_and_mix(RingWriter& writer, Ring& ring, PreviewQueues& queues,
                                    lowmoss::clap::AudioBlock& block) noexcept {
    float* left = block.channels[0];
    float* right = Channels == 2 ? block.channels[1] : block.channels[0];
    uint32_t i = 0;
    // While a preview plays: record the input first, then add the preview frame.
    for (; i < block.frames && voice_.current != nullptr; ++i) {
        writer.write_frame(ring, left[i], right[i]);
        if (const auto frame = voice_.next_frame(queues)) {
            if constexpr (Channels == 2) {
                left[i] += frame->first;
                right[i] += frame->second;
            } else {
                left[i] += (frame->first + frame->second) * 0.5f;
            }
        }
    }
    // Nothing (more) to play in this block: recording only.
    for (; i < block.frames; ++i) writer.write_frame(ring, left[i], right[i]);
}

void TamberloPlugin::process(lowmoss::clap::AudioBlock& block,
                             const lowmoss::clap::Transport& transport) noexcept {
    if (capture_ring_ == nullptr) return;  // not activated yet: the block passes unchanged
    Ring& ring = *capture_ring_;
    PreviewQueues& queues = *shared_->preview_queues;

    const bool bypassed = params_->bypass.value();  // once for the whole block
    const std::optional<TransportState> reading = transport_reading(transport);
    if (!bypassed) writer_.record_transport(ring, reading);
    voice_.apply_commands(queues);

    if (!bypassed && block.frames > 0 && block.channel_count > 0) {
        // The writer works on a local copy for the block: its fields then stay in registers instead of
        // being stored back after every cell (the compiler cannot tell them apart from the cells).
        RingWriter writer = writer_;
        writer.begin_block(ring, block.frames);
        if (block.channel_count >= 2)
            record_and_mix<2>(writer, ring, queues, block);
        else
            record_and_mix<1>(writer, ring, queues, block);
        writer_ = writer;
    }
    writer_.publish(ring);
}

}  // namespace tamberlo
