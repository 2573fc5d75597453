// The block's reading of the host transport, built once per block from what the host gave.
#pragma once

#include <cstdint>
#include <optional>

#include "lowmoss/clap/block.hpp"
#include "tamberlo/core/ring.hpp"

namespace tamberlo {

// A time-signature part clamped to 1..64 (zero and negative values give 1); 4 when the host gives none.
std::uint32_t time_signature_part(std::optional<std::int32_t> value) noexcept;

// No tempo, or no song position at all: no reading. The beat is the host's beats, else seconds / 60
// x tempo, else samples / sample rate / 60 x tempo (64-bit, in that order).
std::optional<TransportState> transport_reading(const lowmoss::clap::Transport& transport) noexcept;

}  // namespace tamberlo
