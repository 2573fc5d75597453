// Audio buffers and the clap_process around them, in place or with separate outputs.
#pragma once

#include <cstdint>
#include <vector>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

class AudioBuffers {
  public:
    // `in_place`: the output channels are the input channels' memory.
    AudioBuffers(uint32_t channels, uint32_t frames, bool in_place);
    AudioBuffers(const AudioBuffers&) = delete;
    AudioBuffers& operator=(const AudioBuffers&) = delete;

    uint32_t channels() const noexcept { return channels_; }
    uint32_t frames() const noexcept { return frames_; }
    std::vector<float>& input(uint32_t channel) noexcept { return inputs_[channel]; }
    const std::vector<float>& output(uint32_t channel) const noexcept {
        return in_place_ ? inputs_[channel] : outputs_[channel];
    }
    std::vector<float>& output(uint32_t channel) noexcept {
        return in_place_ ? inputs_[channel] : outputs_[channel];
    }

    // A process record for `frames` frames (at most the size given at construction) over these buffers.
    // The pointers stay valid while this object lives and is not resized.
    clap_process process(uint32_t frames, const clap_event_transport* transport, const clap_input_events* in,
                         const clap_output_events* out, int64_t steady_time = -1);

    // Direct access, for tests that break the buffers on purpose.
    clap_audio_buffer& input_buffer() noexcept { return input_buffer_; }
    clap_audio_buffer& output_buffer() noexcept { return output_buffer_; }

  private:
    uint32_t channels_;
    uint32_t frames_;
    bool in_place_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> input_pointers_;
    std::vector<float*> output_pointers_;
    clap_audio_buffer input_buffer_{};
    clap_audio_buffer output_buffer_{};
};

// A transport record with the given flags; positions are given in beats and seconds and converted to
// the fixed-point form.
clap_event_transport make_transport(uint32_t flags, double tempo, double beats, double seconds,
                                    uint16_t numerator = 4, uint16_t denominator = 4);

}  // namespace lowmoss::clap::host
