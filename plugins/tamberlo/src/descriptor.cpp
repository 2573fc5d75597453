#include "tamberlo/plugin/descriptor.hpp"

#include <chrono>
#include <new>

#include "tamberlo/plugin/clap_plugin.hpp"

#if TAMBERLO_HAS_GUI
#include "tamberlo/ui/worker_threads.hpp"
#endif

namespace tamberlo {

namespace {

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_UTILITY,
                                 CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

const clap_plugin_descriptor kDescriptor = {
    CLAP_VERSION_INIT,
    kPluginId,
    "Tamberlo",
    "Lowmoss Works",
    "",       // URL: empty text
    nullptr,  // no manual
    nullptr,  // no support page
    kPluginVersion,
    "Capture the last bars, slice them and export clean, key-labelled samples",
    kFeatures,
};

// The editor's export and save workers run code of this module: the host may unload it once the last
// deinit returns, so wait for them there (bounded, so a stuck disk never hangs the host).
void on_last_deinit() {
#if TAMBERLO_HAS_GUI
    ui::wait_for_workers(std::chrono::seconds(5));
#endif
}

lowmoss::clap::Plugin* create_plugin(const clap_host* host) {
    return new (std::nothrow) TamberloClapPlugin(host);
}

}  // namespace

const clap_plugin_descriptor& descriptor() noexcept {
    return kDescriptor;
}

std::vector<lowmoss::clap::PortConfiguration> port_configurations() {
    return {lowmoss::clap::PortConfiguration{0, 2}, lowmoss::clap::PortConfiguration{1, 1}};
}

extern const lowmoss::clap::PluginDefinition plugin_definition = {&kDescriptor, &create_plugin,
                                                                  &on_last_deinit};

}  // namespace tamberlo
