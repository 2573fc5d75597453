#include "tamberlo/plugin/clap_plugin.hpp"
#include "tamberlo/plugin/descriptor.hpp"
#include "tamberlo/plugin/editor_hookup.hpp"

namespace tamberlo {

// The editor's workers run code of this module, and the host may unload it once the last deinit
// returns: that is where they are waited for.
extern const lowmoss::clap::PluginDefinition plugin_definition = {&plugin_descriptor, &create_plugin,
                                                                  &wait_for_editor_workers};

}  // namespace tamberlo
