/*
 * A static clap_host with no host_data that offers no extension and ignores all three requests,
 * for code that needs only some host pointer.
 */
#include "lowmoss/clap/host/bare_host.hpp"

namespace lowmoss::clap::host {

namespace {

const void* LOWMOSS_CLAP_ABI no_extension(const clap_host*, const char*) noexcept {
    return nullptr;
}

void LOWMOSS_CLAP_ABI ignore_request(const clap_host*) noexcept {}

// Has static storage, so the pointer bare_host returns never dangles.
const clap_host kBareHost{
    .clap_version = CLAP_VERSION_INIT,
    .host_data = nullptr,
    .name = "Lowmoss bare host",
    .vendor = "Lowmoss Works",
    .url = "",
    .version = "1.0.0",
    .get_extension = &no_extension,
    .request_restart = &ignore_request,
    .request_process = &ignore_request,
    .request_callback = &ignore_request,
};

}  // namespace

const clap_host* bare_host() noexcept {
    return &kBareHost;
}

}  // namespace lowmoss::clap::host
