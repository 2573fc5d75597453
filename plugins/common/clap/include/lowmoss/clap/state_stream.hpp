// The host's state streams, read and written whole. A host may move fewer bytes per call than asked,
// so both helpers loop; -1 is an error, and so is a write that moves nothing (it would spin forever)
// or a count beyond what was asked (a broken host).
#pragma once

#include <cstdint>
#include <span>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::clap {

// [main-thread] Writes every byte of `bytes` into `stream`.
Result<void> write_all(const clap_ostream* stream, std::span<const std::uint8_t> bytes);

// [main-thread] Fills `bytes` from `stream`; the stream ending first is an error.
Result<void> read_exact(const clap_istream* stream, std::span<std::uint8_t> bytes);

}  // namespace lowmoss::clap
