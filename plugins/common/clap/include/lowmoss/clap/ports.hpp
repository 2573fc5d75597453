// Audio-port configurations of an effect with one main input and one main output of equal width.
#pragma once

#include <cstdint>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap {

struct PortConfiguration {
    clap_id id = 0;
    uint32_t channels = 2;  // main input and main output alike: 1 (mono) or 2 (stereo)
};

// The port type text for a channel count: "mono", "stereo", or NULL for other widths.
const char* port_type(uint32_t channels) noexcept;

// The host's records for a configuration (no names: the ports and configurations carry none).
void describe(const PortConfiguration& config, clap_audio_ports_config& out) noexcept;
void describe_main_port(const PortConfiguration& config, clap_audio_port_info& out) noexcept;

}  // namespace lowmoss::clap
