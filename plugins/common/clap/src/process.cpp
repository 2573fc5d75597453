// The audio path of the base: parameter events, the input-to-output copy, the checks on what the host
// hands over, and the plug-in lock that the audio thread only ever try-locks.
#include <algorithm>
#include <cstring>

#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {

namespace {

// A plain loop, which the compiler turns into wide loads and stores. A library memmove picks its
// direction and stride for the general case and stalls where an output lies a few bytes past its input
// modulo 4 KiB, which back-to-back allocation of a host's channel buffers makes common. Buffers that
// overlap without being the same (no host should hand over such) still get memmove's exact result.
void copy_channel(const float* source, float* target, size_t frames) noexcept {
    if (source < target + frames && target < source + frames) {
        std::memmove(target, source, frames * sizeof(float));
        return;
    }
    for (size_t i = 0; i < frames; ++i) target[i] = source[i];
}

// Every output channel of every port gets its input channel (nothing to do when the
// host processes in place), or silence when there is none: so a block always passes, whatever the
// plug-in does with it afterwards.
void pass_through(const clap_process& process) noexcept {
    if (process.audio_outputs == nullptr || process.frames_count == 0) return;
    const size_t frames = process.frames_count;
    for (uint32_t port = 0; port < process.audio_outputs_count; ++port) {
        clap_audio_buffer& out = process.audio_outputs[port];
        out.constant_mask = 0;
        if (out.data32 == nullptr) continue;
        const clap_audio_buffer* in = (process.audio_inputs != nullptr && port < process.audio_inputs_count)
                                          ? &process.audio_inputs[port]
                                          : nullptr;
        for (uint32_t channel = 0; channel < out.channel_count; ++channel) {
            float* target = out.data32[channel];
            if (target == nullptr) continue;
            const float* source = (in != nullptr && in->data32 != nullptr && channel < in->channel_count)
                                      ? in->data32[channel]
                                      : nullptr;
            if (source == target) continue;
            if (source != nullptr)
                copy_channel(source, target, frames);
            else
                std::fill_n(target, frames, 0.0f);
        }
    }
}

// Fills `block` with the main channels as the plug-in sees them; false when the host's buffers do not
// make one (no ports, NULL pointers, input and output widths that differ, more than two channels).
// Filled in place rather than returned: the copy of a returned block stalled every block on the
// store-to-load forwarding of its freshly written fields.
bool main_block(const clap_process& process, AudioBlock& block) noexcept {
    block.frames = process.frames_count;
    if (process.frames_count == 0) return true;
    if (process.audio_inputs == nullptr || process.audio_outputs == nullptr) return false;
    if (process.audio_inputs_count < 1 || process.audio_outputs_count < 1) return false;
    const clap_audio_buffer& in = process.audio_inputs[0];
    const clap_audio_buffer& out = process.audio_outputs[0];
    if (in.data32 == nullptr || out.data32 == nullptr) return false;
    if (in.channel_count != out.channel_count || out.channel_count < 1 || out.channel_count > 2) return false;
    for (uint32_t channel = 0; channel < out.channel_count; ++channel) {
        if (in.data32[channel] == nullptr || out.data32[channel] == nullptr) return false;
        block.channels[channel] = out.data32[channel];
    }
    block.channel_count = out.channel_count;
    return true;
}

}  // namespace

void Plugin::apply_param_events(const clap_input_events* events) noexcept {
    if (events == nullptr || events->size == nullptr || events->get == nullptr) return;
    const uint32_t count = events->size(events);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header* header = events->get(events, i);
        if (header == nullptr || header->size < sizeof(clap_event_header)) continue;
        if (header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE) continue;
        if (header->size < sizeof(clap_event_param_value)) continue;
        const auto* event = reinterpret_cast<const clap_event_param_value*>(header);
        BoolParam* param = find_param(event->param_id);
        if (param == nullptr) continue;
        if (auto on = BoolParam::from_double(event->value)) param->set(*on);
    }
}

clap_process_status Plugin::process_plugin(const clap_process& process) noexcept {
    // Even a block that comes too early passes: a host that ignores the error plays the input.
    if (!is_active() || !is_processing()) {
        pass_through(process);
        return CLAP_PROCESS_ERROR;
    }
    // The parameter is read once per block, so an event anywhere in the block applies to all of it.
    apply_param_events(process.in_events);
    // Every output gets its input first, so the plug-in processes the main channels in place and a
    // block that it does not process passes unchanged.
    pass_through(process);
    AudioBlock block;
    // A re-activation holds the lock while it swaps its state in: this block then passes as it is, the
    // audio thread never waits.
    std::unique_lock lock(plugin_lock_, std::defer_lock);
    if (!main_block(process, block) || !lock.try_lock()) return CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
    read_transport(block_transport_, process.transport, sample_rate_.load(std::memory_order_relaxed));
    this->process(block, block_transport_);
    return CLAP_PROCESS_CONTINUE_IF_NOT_QUIET;
}

}  // namespace lowmoss::clap
