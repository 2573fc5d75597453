// The one symbol Tamberlo.clap exports; everything else in the module is hidden.
#include "lowmoss/clap/entry.hpp"
#include "tamberlo/plugin/descriptor.hpp"

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry clap_entry =
    lowmoss::clap::Entry<tamberlo::plugin_definition>::table;
