/*
 * Decodes an in-memory RIFF/WAVE file into float samples, channel count, sample rate and optional
 * metadata. decode_wav walks the chunks in order and records the fmt fields. It converts a data
 * chunk with the format seen so far, reads a frame size from clm text and a root note from smpl.
 * Samples stay interleaved as stored.
 */
#include "lowmoss/dsp/wav_reader.hpp"

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

#include "utf8.hpp"

namespace lowmoss::dsp {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

// Little-endian reads, as RIFF stores integers.
std::uint16_t u16_at(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32_at(const std::uint8_t* p) noexcept {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool is_id(const std::uint8_t* p, const char (&id)[5]) noexcept {
    return std::memcmp(p, id, 4) == 0;
}

struct Format {
    std::uint16_t code = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t bits = 0;
};

// Every conversion fills one buffer reserved at its final size in one tight loop.
std::vector<float> pcm16(std::span<const std::uint8_t> data) {
    // The integer division drops a trailing partial sample.
    std::vector<float> out(data.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto v = static_cast<std::int16_t>(u16_at(&data[2 * i]));
        // Dividing by 2^15 maps -32768 to -1.0 and 32767 to just under 1.
        out[i] = static_cast<float>(v) / 32768.0f;
    }
    return out;
}

std::vector<float> pcm24(std::span<const std::uint8_t> data) {
    std::vector<float> out(data.size() / 3);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::uint8_t* p = &data[3 * i];
        // Shift the 24 bits to the top of a 32-bit word and back down to sign-extend them.
        const auto top = static_cast<std::uint32_t>(p[0]) << 8 | static_cast<std::uint32_t>(p[1]) << 16 |
                         static_cast<std::uint32_t>(p[2]) << 24;
        // The arithmetic right shift of the signed value restores the sign, and dividing by 2^23
        // maps to [-1, 1).
        out[i] = static_cast<float>(std::bit_cast<std::int32_t>(top) >> 8) / 8388608.0f;
    }
    return out;
}

std::vector<float> float32(std::span<const std::uint8_t> data) {
    std::vector<float> out(data.size() / 4);
    // Assembles the IEEE bits little-endian whatever the host byte order.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<float>(u32_at(&data[4 * i]));
    return out;
}

// "<!>" then, after any white space, a decimal u32 (optional '+', digits only) up to the next white space.
std::optional<std::uint32_t> clm_frame_size(std::string_view text) {
    constexpr std::string_view kPrefix = "<!>";
    if (!text.starts_with(kPrefix)) return std::nullopt;
    std::string_view word = utf8::leading_word(utf8::skip_space(text.substr(kPrefix.size())));
    // One leading '+' is allowed; the digit check rejects any other sign or character.
    if (word.starts_with('+')) word.remove_prefix(1);
    if (word.empty()) return std::nullopt;
    for (char c : word) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars reports values above 2^32-1 as out of range, which yields no frame size.
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace

lowmoss::Result<DecodedWav> decode_wav(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 12 || !is_id(bytes.data(), "RIFF") || !is_id(bytes.data() + 8, "WAVE")) {
        return lowmoss::make_error("expected RIFF/WAVE");
    }
    if (bytes.size() < 20) return lowmoss::make_error("missing fmt chunk");

    DecodedWav wav;
    Format format;
    bool have_data = false;
    // 64-bit offsets: a declared size near 2^32 cannot wrap past the bounds check.
    const std::uint64_t end = bytes.size();
    std::uint64_t p = 12;
    while (p + 8 <= end) {
        const std::uint8_t* header = bytes.data() + p;
        const std::uint64_t size = u32_at(header + 4);
        // For example, p = 12 with size 0xFFFFFFF0 in a 100-byte buffer sums past the end in 64
        // bits and is rejected rather than wrapping.
        if (p + 8 + size > end) return lowmoss::make_error("truncated chunk");
        const std::span<const std::uint8_t> data = bytes.subspan(p + 8, size);
        if (is_id(header, "fmt ")) {
            // A fmt chunk shorter than 16 bytes is skipped and keeps earlier values.
            if (size >= 16) {
                format.code = u16_at(&data[0]);
                format.channels = u16_at(&data[2]);
                format.sample_rate = u32_at(&data[4]);
                format.bits = u16_at(&data[14]);
            }
        } else if (is_id(header, "data")) {
            // Uses the fmt values read so far, so a data chunk before any fmt fails as
            // unsupported; a later data chunk replaces the samples.
            if (format.code == kFormatPcm && format.bits == 16) {
                wav.samples = pcm16(data);
            } else if (format.code == kFormatPcm && format.bits == 24) {
                wav.samples = pcm24(data);
            } else if (format.code == kFormatFloat && format.bits == 32) {
                wav.samples = float32(data);
            } else {
                return lowmoss::make_error("unsupported sample format");
            }
            have_data = true;
        } else if (is_id(header, "clm ")) {
            const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
            // Invalid UTF-8 fails the whole decode, while valid text in another form just leaves
            // clm empty.
            if (!utf8::is_valid(text)) return lowmoss::make_error("bad clm chunk");
            wav.clm = clm_frame_size(text);
        } else if (is_id(header, "smpl")) {
            // Keeps only the low byte of the 32-bit field at offset 12.
            if (size >= 16) wav.root_note = static_cast<std::uint8_t>(u32_at(&data[12]) & 0xFF);
        }
        // Chunks are padded to even length, so an odd size skips one more byte.
        p += 8 + size + (size % 2);
    }
    // A zero channel count or rate, including no fmt chunk at all, is reported as a missing fmt
    // chunk.
    if (format.channels == 0 || format.sample_rate == 0) return lowmoss::make_error("missing fmt chunk");
    if (!have_data) return lowmoss::make_error("missing data chunk");
    wav.channels = format.channels;
    wav.sample_rate = format.sample_rate;
    return wav;
}

}  // namespace lowmoss::dsp
