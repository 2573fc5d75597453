/*
 * Builds a descriptor whose features list is a static, null-terminated array, so that list
 * outlives every descriptor built here.
 */
#include "lowmoss/clap/host/test_descriptor.hpp"

namespace lowmoss::clap::host {

namespace {
const char* const kFeatures[] = {"audio-effect", nullptr};
}  // namespace

clap_plugin_descriptor test_plugin_descriptor(const char* id, const char* name) noexcept {
    return {CLAP_VERSION_INIT, id, name, "Lowmoss Works", "", nullptr, nullptr, "0.0.1", "", kFeatures};
}

}  // namespace lowmoss::clap::host
