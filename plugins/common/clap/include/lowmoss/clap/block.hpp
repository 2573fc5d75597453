// What the framework hands the plug-in per block: the main channels in place, and the transport items
// the host gave, each present only under its flag.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap {

// The host's buffer configuration given at activation.
struct BufferConfig {
    double sample_rate = 0.0;
    uint32_t min_frames = 0;
    uint32_t max_frames = 0;
    clap_plugin_render_mode mode = CLAP_RENDER_REALTIME;
};

// The main channels: `inputs` hold the block's input, `channels` take its output; they are the same
// buffers when the host processes in place. The plug-in writes every frame of `channels` (copy_input
// for audio it leaves as it is): the framework does not copy the input there first, so a plug-in that
// reads every input frame anyway passes it on in the same pass.
// With frames > 0 there are 1 or 2 channels, each `frames` long and never NULL.
struct AudioBlock {
    uint32_t frames = 0;
    uint32_t channel_count = 0;
    const float* inputs[2] = {nullptr, nullptr};
    float* channels[2] = {nullptr, nullptr};
};

// Output = input on every channel of the block.
inline void copy_input(AudioBlock& block) noexcept {
    for (uint32_t channel = 0; channel < block.channel_count; ++channel)
        if (block.inputs[channel] != block.channels[channel])
            std::memmove(block.channels[channel], block.inputs[channel], block.frames * sizeof(float));
}

struct Transport {
    std::optional<double> tempo;     // BPM
    std::optional<double> beats;     // song position in quarter-note beats
    std::optional<double> seconds;   // song position in seconds
    std::optional<int64_t> samples;  // song position in samples (CLAP hosts never give one)
    float sample_rate = 0.0f;
    std::optional<int32_t> numerator;
    std::optional<int32_t> denominator;
    bool playing = false;
};

// Reads a CLAP transport into `out`, every field (NULL: a free-running host, nothing but the sample
// rate). Inline: every audio block reads one. It fills a transport the caller keeps: zeroing a fresh
// one first costs a block more than reading the host's.
inline void read_transport(Transport& out, const clap_event_transport* transport,
                           float sample_rate) noexcept {
    out.sample_rate = sample_rate;
    out.samples.reset();
    const uint32_t flags = transport != nullptr ? transport->flags : 0u;
    if (flags & CLAP_TRANSPORT_HAS_TEMPO)
        out.tempo = transport->tempo;
    else
        out.tempo.reset();
    if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE)
        out.beats =
            static_cast<double>(transport->song_pos_beats) / static_cast<double>(CLAP_BEATTIME_FACTOR);
    else
        out.beats.reset();
    if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
        out.seconds =
            static_cast<double>(transport->song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR);
    else
        out.seconds.reset();
    if (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
        out.numerator = static_cast<int32_t>(transport->tsig_num);
        out.denominator = static_cast<int32_t>(transport->tsig_denom);
    } else {
        out.numerator.reset();
        out.denominator.reset();
    }
    out.playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
}

inline Transport transport_from_clap(const clap_event_transport* transport, float sample_rate) noexcept {
    Transport out;
    read_transport(out, transport, sample_rate);
    return out;
}

}  // namespace lowmoss::clap
