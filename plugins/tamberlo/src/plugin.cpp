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

TamberloPlugin::Prepared TamberloPlugin::prepare_reload() {
    params_->settings.modify([](Settings& settings) { settings.sanitize(); });
    return Prepared{};
}

void TamberloPlugin::commit(Prepared& prepared) noexcept {
    if (prepared.ring != nullptr) {
        std::shared_ptr<Ring> ring = prepared.ring;  // a copy of a handle: no allocation
        std::swap(capture_ring_, prepared.ring);
        writer_.reset();
        prepared.replaced_slot_ring = shared_->exchange_ring(std::move(ring));
    }
    // The voice's buffers leave with the old state and are freed with it, after the lock.
    prepared.released.reset(std::exchange(voice_.current, nullptr));
    prepared.unreturned.reset(std::exchange(voice_.unreturned, nullptr));
    voice_.position = 0;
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
void TamberloPlugin::mix_preview(PreviewQueues& queues, lowmoss::clap::AudioBlock& block) noexcept {
    float* left = block.channels[0];
    float* right = block.channels[Channels - 1];
    for (uint32_t i = 0; i < block.frames && voice_.current != nullptr; ++i) {
        if (const auto frame = voice_.next_frame(queues)) {
            if constexpr (Channels == 2) {
                left[i] += frame->first;
                right[i] += frame->second;
            } else {
                left[i] += (frame->first + frame->second) * 0.5f;
            }
        }
    }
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
        // A mono block is recorded as both channels.
        const float* left = block.channels[0];
        const float* right = block.channel_count >= 2 ? block.channels[1] : block.channels[0];
        writer_.begin_block(ring, block.frames);
        // The whole block's input goes into the ring before any preview is added to it.
        writer_.write_frames(ring, left, right, block.frames);
        if (block.channel_count >= 2)
            mix_preview<2>(queues, block);
        else
            mix_preview<1>(queues, block);
    }
    writer_.publish(ring);
}

}  // namespace tamberlo
