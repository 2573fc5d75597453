// Reads WAV files held in memory: 16- and 24-bit integer PCM and 32-bit float, with the wavetable frame
// size ("clm ") and root note ("smpl") chunks that the writer adds. Reads no files itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lowmoss/dsp/wav.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

// A decoded file: the fields of WavSpec, owning its samples.
struct DecodedWav {
    std::vector<float> samples;  // interleaved, in file order; need not be whole frames
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    std::optional<std::uint32_t> clm;
    std::optional<std::uint8_t> root_note;

    // A view for the writer; valid while this object lives and its samples are not resized.
    WavSpec spec() const noexcept { return {samples, sample_rate, channels, clm, root_note}; }
};

// The samples as 32-bit floats (integers divided by 2^15 or 2^23, floats bit for bit), sample rate,
// channel count and the optional chunks, or one of six fixed errors:
// "expected RIFF/WAVE", "truncated chunk", "bad clm chunk", "unsupported sample format",
// "missing fmt chunk", "missing data chunk". Later "fmt ", "data", "clm " and "smpl" chunks replace
// earlier ones; a "data" chunk is read with the format known when it is reached.
lowmoss::Result<DecodedWav> decode_wav(std::span<const std::uint8_t> bytes);

}  // namespace lowmoss::dsp
