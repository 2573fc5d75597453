// 32-bit float RIFF/WAVE files: the one layout every file of the family is written in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

// What a WAV file holds. The writer only reads it; `samples` must outlive the call.
struct WavSpec {
    std::span<const float> samples{};       // interleaved, frame after frame (L, R, L, R, ... for stereo)
    std::uint32_t sample_rate = 0;          // Hz
    std::uint16_t channels = 0;             // 0 is read as 1
    std::optional<std::uint32_t> clm;       // wavetable frame size in samples ("clm " chunk), wavetables only
    std::optional<std::uint8_t> root_note;  // MIDI unity note ("smpl" chunk), slices with a note
};

// Appends one RIFF chunk to `out`: the four-byte `id`, the data length as little-endian u32, the data,
// and a zero pad byte when the length is odd. `id` is a four-character literal such as "fmt ".
// Data longer than 4 GiB - 1 gets a wrapped size field; callers never pass that much.
void write_chunk(std::vector<std::uint8_t>& out, const char (&id)[5], std::span<const std::uint8_t> data);

// The complete file: RIFF/WAVE, "fmt " (IEEE float, 18 bytes), "fact", optional "clm ", optional "smpl",
// "data". A trailing partial frame is dropped. Never fails. Should the samples not fit the 32-bit size
// fields (over 4 GiB), only the whole frames that fit are written, so the file stays readable.
std::vector<std::uint8_t> encode_wav(const WavSpec& spec);

// The samples that the file of `spec` holds: whole frames only, and no more than its size fields allow.
std::span<const float> wav_data_samples(const WavSpec& spec);

// The file's bytes before its samples, up to and including the "data" chunk's size: `encode_wav(spec)`
// is this followed by the 32-bit little-endian form of `wav_data_samples(spec)`. On a little-endian
// machine that form is the samples' own memory, so a writer can send the two pieces as they are
// instead of building the whole file in one buffer.
std::vector<std::uint8_t> encode_wav_header(const WavSpec& spec);

// Encodes `spec` and writes it to `path`, creating the file or replacing an existing one. The bytes go
// to a unique temporary file beside the file that is renamed over it once complete, so a failed write
// (disk full, folder gone) leaves no partial file and an existing file keeps its old contents. A
// symbolic link is followed: the file it points to is replaced, the link stays. A replaced file keeps
// its permissions and, where the writer may give them, its owner and group. Only regular files are
// written: a path that leads to a folder fails with "Is a directory", one that leads to a device, a
// FIFO or a socket with "Not a regular file", and an existing file that cannot be written as a plain
// write would ("Permission denied"); each stays as it was. Other errors are the operating system's
// text for the failing call, e.g. "No such file or directory".
lowmoss::Result<void> write_wav(const std::filesystem::path& path, const WavSpec& spec);

}  // namespace lowmoss::dsp
