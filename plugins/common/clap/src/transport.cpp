/*
 * Converts a host's CLAP transport event into the framework's Transport. The sample rate is always
 * set from the argument. With a null event the function returns before reading any field.
 * Otherwise tempo, both timelines and the time signature are copied only when their flag bit is
 * set, and playing follows the playing bit.
 */
#include "lowmoss/clap/block.hpp"

namespace lowmoss::clap {

Transport transport_from_clap(const clap_event_transport* transport, float sample_rate) noexcept {
    Transport out;
    out.sample_rate = sample_rate;
    if (transport == nullptr) return out;
    const uint32_t flags = transport->flags;
    if (flags & CLAP_TRANSPORT_HAS_TEMPO) out.tempo = transport->tempo;
    // CLAP positions are fixed point, so dividing by the factor gives beats. For example, -3.25 ×
    // 2^31 divided by 2^31 gives -3.25.
    if (flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE)
        out.beats =
            static_cast<double>(transport->song_pos_beats) / static_cast<double>(CLAP_BEATTIME_FACTOR);
    if (flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
        out.seconds =
            static_cast<double>(transport->song_pos_seconds) / static_cast<double>(CLAP_SECTIME_FACTOR);
    if (flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
        out.numerator = static_cast<int32_t>(transport->tsig_num);
        out.denominator = static_cast<int32_t>(transport->tsig_denom);
    }
    out.playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    return out;
}

}  // namespace lowmoss::clap
