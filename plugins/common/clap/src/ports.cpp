/*
 * Describes the plug-in's audio ports to the host: one main input and one main output, both as
 * wide as the configuration, typed mono or stereo by that width.
 */
#include "lowmoss/clap/ports.hpp"

#include <cstring>

namespace lowmoss::clap {

const char* port_type(uint32_t channels) noexcept {
    if (channels == 1) return CLAP_PORT_MONO;
    if (channels == 2) return CLAP_PORT_STEREO;
    // Any other width gets a null port type, which CLAP reads as unspecified.
    return nullptr;
}

void describe(const PortConfiguration& config, clap_audio_ports_config& out) noexcept {
    std::memset(&out, 0, sizeof(out));
    out.id = config.id;
    out.input_port_count = 1;
    out.output_port_count = 1;
    out.has_main_input = true;
    out.main_input_channel_count = config.channels;
    out.main_input_port_type = port_type(config.channels);
    out.has_main_output = true;
    out.main_output_channel_count = config.channels;
    out.main_output_port_type = port_type(config.channels);
}

void describe_main_port(const PortConfiguration& config, clap_audio_port_info& out) noexcept {
    std::memset(&out, 0, sizeof(out));
    // The same record serves input and output, and id 0 on both sides is what in_place_pair 0
    // below refers to.
    out.id = 0;
    out.flags = CLAP_AUDIO_PORT_IS_MAIN;
    out.channel_count = config.channels;
    out.port_type = port_type(config.channels);
    out.in_place_pair = 0;  // input 0 and output 0 may share buffers
}

}  // namespace lowmoss::clap
