/*
 * Builds a WAV file of 32-bit float samples in memory and writes it to disk atomically. layout_of
 * works out, once per call, the channel count, the optional clm text, the header size and how many
 * whole frames keep the RIFF size inside 32 bits. append_header then emits the RIFF/WAVE words,
 * fmt, fact, optional clm and smpl chunks, and the data chunk's id and size. encode_wav appends
 * the sample bytes after that header. encode_wav_header and wav_data_samples give the header and
 * the shortened samples separately, so a caller can write the samples itself.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>

#include "atomic_file.hpp"
#include "lowmoss/dsp/wav.hpp"
#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {
namespace {

// Format tag 3 marks IEEE float samples; it goes with 4 bytes and 32 bits per sample below.
constexpr std::uint16_t kFormatIeeeFloat = 3;
constexpr std::size_t kBytesPerSample = 4;
// Goes after "<!>" and the decimal frame size to form the clm chunk text.
constexpr std::string_view kClmTail = " 00000000 wavetable (Tamberlo)";

template <std::size_t N>
void put_u16(std::array<std::uint8_t, N>& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<std::uint8_t>(value);
    bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

template <std::size_t N>
void put_u32(std::array<std::uint8_t, N>& bytes, std::size_t at, std::uint32_t value) {
    // Writes 4 bytes from `at`, low byte first: 0x11223344 becomes 44 33 22 11.
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void append_bytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Bytes a chunk takes in the file: 8 for id and size, the body, and one pad byte when the body is
// odd. A 39-byte body takes 8 + 39 + 1 = 48.
std::size_t chunk_bytes(std::size_t data_size) {
    return 8 + data_size + (data_size & 1);
}

std::string clm_text(std::uint32_t frame_size) {
    char digits[16];
    // 16 chars hold any uint32 in decimal (at most 10 digits), so to_chars cannot run out of room.
    const auto end = std::to_chars(digits, digits + sizeof digits, frame_size).ptr;
    std::string text = "<!>";
    text.append(digits, end);
    text.append(kClmTail);
    return text;
}

std::array<std::uint8_t, 36> smpl_data(std::uint32_t sample_rate, std::uint8_t root_note) {
    std::array<std::uint8_t, 36> data{};
    const double rate = sample_rate == 0 ? 1.0 : static_cast<double>(sample_rate);
    put_u32(data, 8, round_saturating_unsigned<std::uint32_t>(1e9 / rate));  // sample period in ns
    put_u32(data, 12, root_note);                                            // MIDI unity note
    return data;  // manufacturer, product, fraction, SMPTE, loops and sampler data stay 0
}

}  // namespace

// Writes the id's first 4 chars (the literal's fifth is its terminator) and the unpadded body
// size, then adds the pad byte that chunk_bytes counts.
void write_chunk(std::vector<std::uint8_t>& out, const char (&id)[5], std::span<const std::uint8_t> data) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
    append_u32(out, static_cast<std::uint32_t>(data.size()));
    append_bytes(out, data);
    if (data.size() & 1) out.push_back(0);
}

namespace {

// What the header says and how much of the samples the file holds, worked out once for both encoders.
struct Layout {
    // Never 0: a spec with 0 channels is written as mono.
    std::uint16_t channels;
    std::optional<std::string> clm;
    std::size_t header_bytes;  // everything before the samples
    // A prefix of spec.samples, whole frames only.
    std::span<const float> samples;
};

Layout layout_of(const WavSpec& spec) {
    Layout layout;
    layout.channels = spec.channels == 0 ? 1 : spec.channels;
    if (spec.clm) layout.clm = clm_text(*spec.clm);
    // 12 for "RIFF", size and "WAVE", then fmt (18-byte body) and fact (4), optional clm and smpl,
    // and 8 for the data chunk's id and size. With neither clm nor smpl: 12 + 26 + 12 + 8 = 58.
    layout.header_bytes = 12 + chunk_bytes(18) + chunk_bytes(4) +
                          (layout.clm ? chunk_bytes(layout.clm->size()) : 0) +
                          (spec.root_note ? chunk_bytes(36) : 0) + 8;
    // Keep the RIFF size (file length - 8) within its 32-bit field: only whole frames that fit.
    const std::size_t frame_bytes = std::size_t{layout.channels} * kBytesPerSample;
    // The largest data size for which (header_bytes - 8) + data still fits in the RIFF size field.
    const std::size_t max_data = std::numeric_limits<std::uint32_t>::max() - (layout.header_bytes - 8);
    // A trailing partial frame is dropped: 5 samples in stereo give 2 frames, 4 samples.
    const std::size_t frames = std::min(spec.samples.size() / layout.channels, max_data / frame_bytes);
    layout.samples = spec.samples.first(frames * layout.channels);
    return layout;
}

// Appends the header of `layout` to `out`, ending with the "data" chunk's id and size.
void append_header(std::vector<std::uint8_t>& out, const WavSpec& spec, const Layout& layout) {
    const std::size_t data_bytes = layout.samples.size() * kBytesPerSample;  // a multiple of 4: no pad
    const std::size_t frames = layout.samples.size() / layout.channels;

    for (const char c : {'R', 'I', 'F', 'F'}) out.push_back(static_cast<std::uint8_t>(c));
    // The RIFF size is the file length minus 8; layout_of keeps it within 32 bits, so the cast
    // never truncates.
    append_u32(out, static_cast<std::uint32_t>(layout.header_bytes + data_bytes - 8));
    for (const char c : {'W', 'A', 'V', 'E'}) out.push_back(static_cast<std::uint8_t>(c));

    std::array<std::uint8_t, 18> fmt{};
    put_u16(fmt, 0, kFormatIeeeFloat);
    put_u16(fmt, 2, layout.channels);
    put_u32(fmt, 4, spec.sample_rate);
    put_u32(fmt, 8, static_cast<std::uint32_t>(layout.channels * spec.sample_rate * 4u));  // byte rate, wraps
    put_u16(fmt, 12, static_cast<std::uint16_t>(layout.channels * 4u));  // block align, wraps in u16
    put_u16(fmt, 14, 32);                                                // bits per sample
    write_chunk(out, "fmt ", fmt);                                       // extension size stays 0

    std::array<std::uint8_t, 4> fact{};
    // The frame count for the fact chunk, also bounded by layout_of.
    put_u32(fact, 0, static_cast<std::uint32_t>(frames));
    write_chunk(out, "fact", fact);

    if (layout.clm) {
        // The clm text is written without a terminating null; an odd length gets the pad byte.
        write_chunk(out, "clm ",
                    {reinterpret_cast<const std::uint8_t*>(layout.clm->data()), layout.clm->size()});
    }
    if (spec.root_note) write_chunk(out, "smpl", smpl_data(spec.sample_rate, *spec.root_note));

    // Only the data chunk's id and size: the header ends exactly where the samples start, so its
    // length equals layout.header_bytes.
    for (const char c : {'d', 'a', 't', 'a'}) out.push_back(static_cast<std::uint8_t>(c));
    append_u32(out, static_cast<std::uint32_t>(data_bytes));
}

}  // namespace

// Applies the same truncation as the encoders, so a caller that streams these after
// encode_wav_header writes exactly the byte count the header declares.
std::span<const float> wav_data_samples(const WavSpec& spec) {
    return layout_of(spec).samples;
}

std::vector<std::uint8_t> encode_wav_header(const WavSpec& spec) {
    const Layout layout = layout_of(spec);
    std::vector<std::uint8_t> out;
    out.reserve(layout.header_bytes);
    append_header(out, spec, layout);
    return out;
}

std::vector<std::uint8_t> encode_wav(const WavSpec& spec) {
    const Layout layout = layout_of(spec);
    const std::size_t data_bytes = layout.samples.size() * kBytesPerSample;
    std::vector<std::uint8_t> out;
    out.reserve(layout.header_bytes + data_bytes);  // the exact file size: the buffer never grows
    append_header(out, spec, layout);
    if constexpr (std::endian::native == std::endian::little) {
        // The samples' memory already is the little-endian file form: one copy.
        append_bytes(out, {reinterpret_cast<const std::uint8_t*>(layout.samples.data()), data_bytes});
    } else {
        // On a big-endian host, each float's bit pattern is written low byte first.
        for (const float sample : layout.samples) append_u32(out, std::bit_cast<std::uint32_t>(sample));
    }
    return out;
}

lowmoss::Result<void> write_wav(const std::filesystem::path& path, const WavSpec& spec) {
    // The whole file is built in memory before write_file_atomically gets it; its Result is
    // returned as it is.
    const std::vector<std::uint8_t> bytes = encode_wav(spec);
    return write_file_atomically(path, bytes);
}

}  // namespace lowmoss::dsp
