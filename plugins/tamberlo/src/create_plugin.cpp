/*
 * Factory hook: nothrow new gives null when the instance's memory cannot be allocated.
 */
#include <new>

#include "tamberlo/plugin/clap_plugin.hpp"

namespace tamberlo {

lowmoss::clap::Plugin* create_plugin(const clap_host* host) {
    return new (std::nothrow) TamberloClapPlugin(host);
}

}  // namespace tamberlo
