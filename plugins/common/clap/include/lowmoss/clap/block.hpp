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

// The main channels, in place: on entry each holds the block's input, on return the output.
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

// Reads a CLAP transport (NULL: a free-running host, nothing but the sample rate).
Transport transport_from_clap(const clap_event_transport* transport, float sample_rate) noexcept;

}  // namespace lowmoss::clap
