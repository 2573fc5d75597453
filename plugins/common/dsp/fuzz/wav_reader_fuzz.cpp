// Arbitrary bytes through the WAV reader: it must return a value or one of its six errors, never read
// outside the input or crash.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "lowmoss/dsp/wav_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = lowmoss::dsp::decode_wav(std::span<const std::uint8_t>(data, size));
    if (result.ok()) {
        // Touch every sample so the sanitizers see the whole buffer.
        volatile float sink = 0.0f;
        for (float s : result->samples) sink = sink + s;
        if (result->channels == 0 || result->sample_rate == 0) __builtin_trap();
        // Whatever was read can be written again.
        (void)lowmoss::dsp::encode_wav(result->spec());
    } else {
        const std::string& m = result.message();
        if (m != "expected RIFF/WAVE" && m != "truncated chunk" && m != "bad clm chunk" &&
            m != "unsupported sample format" && m != "missing fmt chunk" && m != "missing data chunk") {
            __builtin_trap();
        }
    }
    return 0;
}
