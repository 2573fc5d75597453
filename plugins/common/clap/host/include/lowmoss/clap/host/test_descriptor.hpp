// The descriptor of a plug-in that a test defines for itself (not a built module's): an audio
// effect of Lowmoss Works with the given id and name.
#pragma once

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

// `id` and `name` must outlive the descriptor (string literals, as a rule).
clap_plugin_descriptor test_plugin_descriptor(const char* id, const char* name) noexcept;

}  // namespace lowmoss::clap::host
