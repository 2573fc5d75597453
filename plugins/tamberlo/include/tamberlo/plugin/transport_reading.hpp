// The block's reading of the host transport, built once per block from what the host gave (inline,
// so the shell folds it into its block).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "lowmoss/clap/block.hpp"
#include "tamberlo/core/ring.hpp"

namespace tamberlo {

// A time-signature part clamped to 1..64 (zero and negative values give 1); 4 when the host gives none.
inline std::uint32_t time_signature_part(std::optional<std::int32_t> value) noexcept {
    if (!value.has_value()) return 4;
    return static_cast<std::uint32_t>(std::clamp<std::int32_t>(*value, 1, 64));
}

// No tempo, or no song position at all: no reading. The beat is the host's beats, else seconds / 60
// x tempo, else samples / sample rate / 60 x tempo (64-bit, in that order).
inline std::optional<TransportState> transport_reading(const lowmoss::clap::Transport& transport) noexcept {
    if (!transport.tempo.has_value()) return std::nullopt;
    const double tempo = *transport.tempo;
    double beat = 0.0;
    if (transport.beats.has_value()) {
        beat = *transport.beats;
    } else if (transport.seconds.has_value()) {
        beat = *transport.seconds / 60.0 * tempo;
    } else if (transport.samples.has_value()) {
        beat = static_cast<double>(*transport.samples) / static_cast<double>(transport.sample_rate) / 60.0 *
               tempo;
    } else {
        return std::nullopt;
    }
    TransportState state;
    state.tempo = tempo;
    state.beat = beat;
    state.numerator = time_signature_part(transport.numerator);
    state.denominator = time_signature_part(transport.denominator);
    state.playing = transport.playing;
    return state;
}

}  // namespace tamberlo
