// What the host sees of Tamberlo before it makes an instance.
#pragma once

#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/entry.hpp"
#include "lowmoss/clap/ports.hpp"

namespace tamberlo {

inline constexpr const char* kPluginId = "com.lowmoss-works.tamberlo";
inline constexpr const char* kPluginVersion = "0.4.0";

extern const clap_plugin_descriptor plugin_descriptor;
const clap_plugin_descriptor& descriptor() noexcept;

// Stereo in to stereo out, then mono in to mono out.
std::vector<lowmoss::clap::PortConfiguration> port_configurations();

// The factory's one plug-in: the descriptor, create_plugin and, after the last deinit, the wait for
// the editor's workers. The module's clap_entry is Entry<plugin_definition>::table.
extern const lowmoss::clap::PluginDefinition plugin_definition;

}  // namespace tamberlo
