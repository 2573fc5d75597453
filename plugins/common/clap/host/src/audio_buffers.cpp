/*
 * Owns the sample memory for one process call and builds the clap_process a plug-in reads. The
 * constructor gives every channel a zeroed float vector for input and, unless in place, another
 * for output, then points both port structs at arrays of those vectors' data pointers. process()
 * only copies the port addresses, the caller's event lists and transport into a fresh struct.
 * make_transport converts a song position into the fixed-point transport event.
 */
#include "lowmoss/clap/host/audio_buffers.hpp"

#include <algorithm>
#include <cmath>

namespace lowmoss::clap::host {

AudioBuffers::AudioBuffers(uint32_t channels, uint32_t frames, bool in_place)
    : channels_(channels),
      frames_(frames),
      in_place_(in_place),
      inputs_(channels, std::vector<float>(frames, 0.0f)),
      outputs_(in_place ? 0 : channels, std::vector<float>(frames, 0.0f)) {
    // The pointer arrays hold data() of each channel vector, so they stay valid only while those
    // vectors keep their storage.
    for (auto& channel : inputs_) input_pointers_.push_back(channel.data());
    // In place, the output port gets the same channel pointers, so whatever the plug-in writes
    // replaces the input samples; outputs_ was built empty for this case.
    if (in_place)
        output_pointers_ = input_pointers_;
    else
        for (auto& channel : outputs_) output_pointers_.push_back(channel.data());
    // With zero channels the pointer arrays are empty, and data32 is set to null rather than to
    // data() of an empty vector.
    input_buffer_.data32 = input_pointers_.empty() ? nullptr : input_pointers_.data();
    input_buffer_.channel_count = channels;
    output_buffer_.data32 = output_pointers_.empty() ? nullptr : output_pointers_.data();
    output_buffer_.channel_count = channels;
}

clap_process AudioBuffers::process(uint32_t frames, const clap_event_transport* transport,
                                   const clap_input_events* in, const clap_output_events* out,
                                   int64_t steady_time) {
    clap_process process{};
    process.steady_time = steady_time;
    // A request longer than the allocation is clamped: with 512 frames allocated, process(1024,
    // ...) reports 512, so the plug-in never reads past the vectors.
    process.frames_count = std::min(frames, frames_);
    process.transport = transport;
    process.audio_inputs = &input_buffer_;
    process.audio_outputs = &output_buffer_;
    // One input port and one output port are reported, whatever the channel count.
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = in;
    process.out_events = out;
    return process;
}

clap_event_transport make_transport(uint32_t flags, double tempo, double beats, double seconds,
                                    uint16_t numerator, uint16_t denominator) {
    clap_event_transport transport{};
    transport.header.size = sizeof(transport);
    transport.header.time = 0;
    transport.header.space_id = CLAP_CORE_EVENT_SPACE_ID;
    transport.header.type = CLAP_EVENT_TRANSPORT;
    transport.flags = flags;
    transport.tempo = tempo;
    // Each position is stored in units of 2^31: beats 1.5 gives llround(1.5 × 2147483648) =
    // 3221225472, and seconds 0.25 gives 536870912.
    transport.song_pos_beats = static_cast<clap_beattime>(std::llround(beats * double(CLAP_BEATTIME_FACTOR)));
    transport.song_pos_seconds =
        static_cast<clap_sectime>(std::llround(seconds * double(CLAP_SECTIME_FACTOR)));
    transport.tsig_num = numerator;
    transport.tsig_denom = denominator;
    return transport;
}

}  // namespace lowmoss::clap::host
