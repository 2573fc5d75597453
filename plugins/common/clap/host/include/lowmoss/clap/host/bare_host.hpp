// A clap_host that offers no extension and ignores every request: a plug-in driven with none of a
// test's instruments, as benchmarks and fuzzers drive it.
#pragma once

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap::host {

const clap_host* bare_host() noexcept;

}  // namespace lowmoss::clap::host
