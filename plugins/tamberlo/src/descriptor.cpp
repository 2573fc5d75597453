/*
 * Defines the descriptor the host reads before it makes an instance, with its feature list.
 */
#include "tamberlo/plugin/descriptor.hpp"

namespace tamberlo {

namespace {

// The list ends with a null pointer, the CLAP end marker.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_UTILITY,
                                 CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_MONO, nullptr};

}  // namespace

// Fields in clap_plugin_descriptor's order: version, id, name, vendor, URL, manual, support,
// version, description, features.
extern const clap_plugin_descriptor plugin_descriptor = {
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

const clap_plugin_descriptor& descriptor() noexcept {
    return plugin_descriptor;
}

}  // namespace tamberlo
