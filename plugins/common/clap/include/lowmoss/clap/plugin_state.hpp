// "clap.state" for a plug-in of the framework: its parameter values and persisted fields in the
// state container (state.hpp). A plug-in overrides Plugin::save_state / load_state with these and
// returns Plugin::state_extension() for CLAP_EXT_STATE.
#pragma once

#include <functional>

#include "lowmoss/clap/plugin.hpp"
#include "lowmoss/clap/state.hpp"

namespace lowmoss::clap {

// [main-thread] The plug-in's version (from its descriptor), every parameter's current value and
// `fields`. False when the stream fails, with the reason in the host's log.
bool save_plugin_state(const Plugin& plugin, const PersistedFields& fields, const clap_ostream& stream);

// [main-thread] Reads the whole container first; one that cannot be read changes nothing and gives
// false, with the reason in the host's log. Then, in this order: the parameter values (an unknown id or
// another kind is ignored), `restore_fields` with the fields, and the re-activation when the plug-in has been
// activated before.
bool load_plugin_state(Plugin& plugin, const clap_istream& stream,
                       const std::function<void(const PersistedFields&)>& restore_fields);

}  // namespace lowmoss::clap
