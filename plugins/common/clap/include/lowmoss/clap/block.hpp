// What the framework hands the plug-in per block: the main channels in place, and the transport items
// the host gave, each present only under its flag.
#pragma once

#include <cstdint>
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

// The main channels, in place: on entry each holds the block's input (the framework has copied it
// there), and what it holds on return is the output.
// With frames > 0 there are 1 or 2 channels, each `frames` long and never NULL.
struct AudioBlock {
    uint32_t frames = 0;
    uint32_t channel_count = 0;
    float* channels[2] = {nullptr, nullptr};
};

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
