#include "tamberlo/plugin/plugin.hpp"

#include <cstddef>
#include <span>
#include <utility>

#include "lowmoss/numeric.hpp"
#include "tamberlo/plugin/transport_reading.hpp"

namespace tamberlo {

TamberloPlugin::TamberloPlugin()
    : params_(TamberloParams::create()),
      shared_(std::make_shared<SharedState>(std::make_shared<PreviewQueues>())) {}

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
    prepared.replaced_slot_ring = shared_->exchange_ring(std::move(ring));
    // The voice's buffers leave with the old state and are freed with it, after the lock.
    prepared.released.reset(std::exchange(voice_.current, nullptr));
    prepared.unreturned.reset(std::exchange(voice_.unreturned, nullptr));
    voice_.position = 0;
}

bool TamberloPlugin::activate(const lowmoss::clap::PortConfiguration& ports,
                              const lowmoss::clap::BufferConfig& buffers) {
    (void)ports;
    auto prepared = prepare(lowmoss::narrow_to_float(buffers.sample_rate));
    if (!prepared.ok()) return false;
    commit(prepared.value());
    return true;
}

void TamberloPlugin::reload() {
    params_->settings.modify([](Settings& settings) { settings.sanitize(); });
    shared_->preview_queues->stop();
}

void TamberloPlugin::reset() noexcept {
    voice_.stop(*shared_->preview_queues);
}

void TamberloPlugin::process(lowmoss::clap::AudioBlock& block,
                             const lowmoss::clap::Transport& transport) noexcept {
    if (capture_ring_ == nullptr) return;  // not activated yet: the block passes unchanged
    Ring& ring = *capture_ring_;
    PreviewQueues& queues = *shared_->preview_queues;

    const bool bypassed = params_->bypass.value();  // once for the whole block
    if (!bypassed) writer_.record_transport(ring, transport_reading(transport));
    voice_.apply_commands(queues);

    if (!bypassed && block.frames > 0 && block.channel_count > 0) {
        // A mono block is recorded as both channels. The whole block goes into the ring in one pass, a
        // sounding preview added to the channels on the way.
        const bool stereo = block.channel_count >= 2;
        float* const left = block.channels[0];
        float* const right = block.channels[stereo ? 1 : 0];
        std::uint32_t mixed = 0;
        voice_.next_frames(queues, block.frames, [&](std::span<const float> preview) {
            mixed = static_cast<std::uint32_t>(preview.size() / 2);
            writer_.write_frames(ring, left, right, mixed, preview.data());
        });
        if (mixed < block.frames)
            writer_.write_frames(ring, left + mixed, right + mixed, block.frames - mixed);
    }
    writer_.publish(ring);
}

}  // namespace tamberlo
