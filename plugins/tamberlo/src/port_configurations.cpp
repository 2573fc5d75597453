/*
 * Offers the host two port layouts, listed stereo first, then mono.
 */
#include "tamberlo/plugin/descriptor.hpp"

namespace tamberlo {

std::vector<lowmoss::clap::PortConfiguration> port_configurations() {
    return {lowmoss::clap::PortConfiguration{0, 2}, lowmoss::clap::PortConfiguration{1, 1}};
}

}  // namespace tamberlo
