// The one symbol Tamberlo.clap exports. Once one symbol is marked dllexport, the linker exports
// nothing else (no automatic export of every global), so the DLL's export table holds clap_entry alone.
#include "lowmoss/clap/entry.hpp"
#include "tamberlo/plugin/descriptor.hpp"

extern "C" __declspec(dllexport) const clap_plugin_entry clap_entry =
    lowmoss::clap::Entry<tamberlo::plugin_definition>::table;
