/*
 * Tests `decode_wav` on WAV byte images built by hand with little-endian helpers, on round trips
 * through `encode_wav`, and on files written by the external sox program. The helpers nest:
 * `put16`/`put32`/`put_text` fill a byte vector, `chunk` wraps a payload with its identifier, size
 * and pad byte, `fmt` builds a format chunk, and `riff` puts the 12-byte header in front of a list
 * of chunks. The tests cover sample scaling, bit-exact floats, every error text, the rules of the
 * chunk walk and the parsing of the frame size in "clm " chunks. The `SoxFiles` fixture skips its
 * tests when sox cannot be run, and otherwise works in a temporary directory named after the
 * process id, which `TearDown` removes.
 */
#include "lowmoss/dsp/wav_reader.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lowmoss/dsp/wav.hpp"

// The process environment, which `posix_spawnp` in `run` passes on to the child.
extern char** environ;

namespace lowmoss::dsp {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Low byte first, as RIFF stores it: 0x8000 becomes the bytes 00 80.
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// The four bytes of `v`, least significant first: 0x7FC00001 becomes 01 00 C0 7F.
void put32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put_text(Bytes& b, std::string_view text) {
    b.insert(b.end(), text.begin(), text.end());
}

// One chunk as it sits in a file; `declared` overrides the size field.
Bytes chunk(std::string_view id, const Bytes& data, std::optional<std::uint32_t> declared = std::nullopt) {
    Bytes b;
    put_text(b, id);
    // A `declared` size lets a test claim more bytes than actually follow, which is how the
    // truncation cases are built.
    put32(b, declared.value_or(static_cast<std::uint32_t>(data.size())));
    b.insert(b.end(), data.begin(), data.end());
    // The pad byte is not counted in the size field: a 3-byte payload makes a 12-byte chunk (8 of
    // header, 3 of data, 1 of pad).
    if (data.size() % 2 == 1) b.push_back(0);
    return b;
}

// `code` is the format tag the tests use: 1 for integer PCM, 3 for float and 0xFFFE for the
// extensible format; byte rate and block align follow from the other fields.
Bytes fmt(std::uint16_t code, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          std::size_t size = 16) {
    Bytes d;
    put16(d, code);
    put16(d, channels);
    put32(d, rate);
    // For 2 channels of 24 bits at 48000 Hz this is 288000, and the block align below is 6.
    put32(d, rate * channels * bits / 8);
    put16(d, static_cast<std::uint16_t>(channels * bits / 8));
    put16(d, bits);
    // `size` cuts or extends the 16-byte body: 14 drops the bits-per-sample field, and 40 appends
    // 24 zero bytes in the shape of an extensible header.
    d.resize(size, 0);
    return chunk("fmt ", d);
}

// With no chunks the result is the 12-byte header alone, which the "header only" and length cases
// build on.
Bytes riff(std::initializer_list<Bytes> chunks) {
    Bytes b;
    put_text(b, "RIFF");
    put32(b, 0);  // never read
    put_text(b, "WAVE");
    for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
    return b;
}

Bytes text_bytes(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Turns a result into one string, "ok" or the error text, so a whole table of cases can be
// compared with one `EXPECT_EQ`.
std::string error_of(const Bytes& file) {
    const auto result = decode_wav(file);
    return result.ok() ? std::string("ok") : result.message();
}

TEST(DecodeWav, ReadsBackWhatTheWriterWrites) {
    const std::vector<float> samples{0.0f, -1.0f, 1.0f, 0.5f, -0.25f, 1e-30f, 3.5f};
    for (std::uint16_t channels : {0, 1, 2, 3}) {
        for (bool with_clm : {false, true}) {
            for (bool with_root : {false, true}) {
                for (std::size_t count : {std::size_t{0}, std::size_t{5}, samples.size()}) {
                    WavSpec spec;
                    spec.samples = std::span<const float>(samples.data(), count);
                    spec.sample_rate = 44100;
                    spec.channels = channels;
                    if (with_clm) spec.clm = 2048;
                    if (with_root) spec.root_note = 60;
                    const auto read = decode_wav(encode_wav(spec));
                    ASSERT_TRUE(read.ok()) << read.message();
                    // A spec with 0 channels is read back as mono.
                    const std::size_t ch = channels == 0 ? 1 : channels;
                    // Only whole frames come back from the round trip: 5 samples in 3 channels
                    // give 5 / 3 * 3 = 3, and 7 samples in 2 channels give 6.
                    const std::vector<float> whole(samples.begin(), samples.begin() + count / ch * ch);
                    EXPECT_EQ(read->samples, whole);
                    EXPECT_EQ(read->sample_rate, 44100u);
                    EXPECT_EQ(read->channels, ch);
                    EXPECT_EQ(read->clm, spec.clm);
                    EXPECT_EQ(read->root_note, spec.root_note);
                }
            }
        }
    }
}

TEST(DecodeWav, OtherFrameSizesAndRatesRoundTrip) {
    const std::vector<float> samples(10, 0.125f);
    // Covers the frame size at its edges, from 0 up to the largest 32-bit value.
    for (std::uint32_t clm : {0u, 1u, 10u, 100u, 4294967295u}) {
        const WavSpec spec{samples, 96000, 2, clm, 127};
        const auto read = decode_wav(encode_wav(spec));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read->clm, clm);
        EXPECT_EQ(read->root_note, 127);
        EXPECT_EQ(read->sample_rate, 96000u);
        const WavSpec again = read->spec();
        // Encoding the decoded spec again must give the same bytes as the original encoding.
        EXPECT_EQ(encode_wav(again), encode_wav(spec));
    }
}

TEST(DecodeWav, IntegerPcmExtremes) {
    Bytes d16;
    // 16-bit values are scaled by 1/32768: 0x7FFF gives 32767/32768, 0x8000 gives -1 and 0xFFFF
    // gives -1/32768.
    for (std::uint16_t v : {0x7FFF, 0x8000, 0x0000, 0x0001, 0xFFFF}) put16(d16, v);
    const auto a = decode_wav(riff({fmt(1, 1, 8000, 16), chunk("data", d16)}));
    ASSERT_TRUE(a.ok()) << a.message();
    EXPECT_EQ(a->samples,
              (std::vector<float>{32767.0f / 32768.0f, -1.0f, 0.0f, 1.0f / 32768.0f, -1.0f / 32768.0f}));

    // Five little-endian triples: FF FF 7F is 8388607, 00 00 80 is -8388608 and FF FF FF is -1,
    // each scaled by 1/8388608.
    const Bytes d24{0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00};
    const auto b = decode_wav(riff({fmt(1, 2, 48000, 24), chunk("data", d24)}));
    ASSERT_TRUE(b.ok()) << b.message();
    EXPECT_EQ(b->samples, (std::vector<float>{8388607.0f / 8388608.0f, -1.0f, 0.0f, -1.0f / 8388608.0f,
                                              1.0f / 8388608.0f}));
    EXPECT_EQ(b->channels, 2);
    EXPECT_EQ(b->sample_rate, 48000u);
}

TEST(DecodeWav, PartialValuesAreDropped) {
    // Seven bytes hold three 16-bit values with 1 byte left over, one float with 3 left over, and
    // two 24-bit values with 1 left over.
    const Bytes seven{1, 0, 2, 0, 3, 0, 4};
    const auto pcm = decode_wav(riff({fmt(1, 1, 8000, 16), chunk("data", seven)}));
    ASSERT_TRUE(pcm.ok());
    EXPECT_EQ(pcm->samples.size(), 3u);
    const auto flt = decode_wav(riff({fmt(3, 1, 8000, 32), chunk("data", seven)}));
    ASSERT_TRUE(flt.ok());
    EXPECT_EQ(flt->samples.size(), 1u);
    const auto pcm24 = decode_wav(riff({fmt(1, 1, 8000, 24), chunk("data", seven)}));
    ASSERT_TRUE(pcm24.ok());
    EXPECT_EQ(pcm24->samples.size(), 2u);
}

TEST(DecodeWav, FloatsAreTakenBitForBit) {
    Bytes d;
    const float values[] = {std::numeric_limits<float>::infinity(), -0.0f, 1.5f};
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(d, bits);
    }
    put32(d, 0x7FC00001u);  // a NaN with payload
    const auto r = decode_wav(riff({fmt(3, 1, 8000, 32), chunk("data", d)}));
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->samples.size(), 4u);
    EXPECT_EQ(r->samples[0], values[0]);
    // `signbit` tells -0.0 from 0.0, which `==` treats as equal.
    EXPECT_TRUE(std::signbit(r->samples[1]));
    EXPECT_EQ(r->samples[2], 1.5f);
    // NaN never compares equal, so the payload is checked through its bits.
    std::uint32_t nan_bits;
    std::memcpy(&nan_bits, &r->samples[3], 4);
    EXPECT_EQ(nan_bits, 0x7FC00001u);
}

TEST(DecodeWav, EachErrorText) {
    // A one-sample data chunk that fits any 16-bit mono format.
    const Bytes data16 = chunk("data", Bytes{0, 0});
    // One byte short of the 12-byte header.
    Bytes eleven = riff({});
    eleven.pop_back();
    Bytes nineteen = riff({});
    // The header plus 7 zero bytes, one byte too few for a chunk header (12 + 8 = 20), so the walk
    // finds no fmt chunk.
    nineteen.resize(19, 0);
    Bytes wrong_wave = riff({fmt(1, 1, 8000, 16), data16});
    // Byte 8 begins the "WAVE" tag; a lowercase 'w' shows that the match is case-sensitive.
    wrong_wave[8] = 'w';
    Bytes wrong_riff = riff({fmt(1, 1, 8000, 16), data16});
    wrong_riff[0] = 'R', wrong_riff[1] = 'I', wrong_riff[2] = 'F', wrong_riff[3] = 'X';
    Bytes cut_data = riff({fmt(1, 1, 8000, 16), data16});
    // Dropping the last byte leaves the data payload shorter than its size field.
    cut_data.pop_back();
    struct Case {
        const char* what;
        Bytes file;
        std::string error;
    };
    // A fmt chunk that is too short, or that has zero channels or a zero rate, counts as missing
    // when nothing follows it, but a data chunk met with no usable format gives the format error.
    // The "size near 2^32" case declares 0xFFFFFFF8, which plus the 8-byte header reaches 2^32,
    // and it must still be reported as truncated. A bad "clm " chunk fails the whole file.
    const Case cases[] = {
        {"empty", {}, "expected RIFF/WAVE"},
        {"11 bytes", eleven, "expected RIFF/WAVE"},
        {"not WAVE", wrong_wave, "expected RIFF/WAVE"},
        {"not RIFF", wrong_riff, "expected RIFF/WAVE"},
        {"header only", riff({}), "missing fmt chunk"},
        {"19 bytes", nineteen, "missing fmt chunk"},
        {"cut data", cut_data, "truncated chunk"},
        {"oversized skipped chunk", riff({fmt(1, 1, 8000, 16), chunk("LIST", Bytes(4, 0), 5)}),
         "truncated chunk"},
        {"size near 2^32", riff({fmt(1, 1, 8000, 16), chunk("junk", Bytes(8, 0), 0xFFFFFFF8u)}),
         "truncated chunk"},
        {"bad utf-8 in clm",
         riff({fmt(3, 1, 8000, 32), chunk("clm ", Bytes{'<', '!', '>', 0xC0, 0xAF}), data16}),
         "bad clm chunk"},
        {"surrogate in clm", riff({chunk("clm ", Bytes{0xED, 0xA0, 0x80})}), "bad clm chunk"},
        {"8-bit", riff({fmt(1, 1, 8000, 8), data16}), "unsupported sample format"},
        {"32-bit int", riff({fmt(1, 1, 8000, 32), data16}), "unsupported sample format"},
        {"64-bit float", riff({fmt(3, 1, 8000, 64), data16}), "unsupported sample format"},
        {"extensible", riff({fmt(0xFFFE, 2, 48000, 24, 40), data16}), "unsupported sample format"},
        {"data before fmt", riff({data16, fmt(1, 1, 8000, 16)}), "unsupported sample format"},
        {"short fmt then data", riff({fmt(1, 1, 8000, 16, 14), data16}), "unsupported sample format"},
        {"short fmt only", riff({fmt(1, 1, 8000, 16, 14)}), "missing fmt chunk"},
        {"zero channels", riff({fmt(1, 0, 8000, 16), data16}), "missing fmt chunk"},
        {"zero rate", riff({fmt(1, 1, 0, 16), data16}), "missing fmt chunk"},
        {"no data", riff({fmt(1, 1, 8000, 16)}), "missing data chunk"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.file), c.error) << c.what;
}

TEST(DecodeWav, ChunkWalk) {
    // The bytes 00 40 are 16384, which is 0.5 after scaling.
    const Bytes data16 = chunk("data", Bytes{0, 0x40});
    // Odd-sized chunks are followed by a pad byte; identifiers are case-sensitive; "fact" is skipped.
    const auto odd = decode_wav(riff({chunk("odd ", Bytes{1, 2, 3}), chunk("FMT ", Bytes(16, 0xFF)),
                                      chunk("fact", Bytes{1, 0, 0, 0}), fmt(1, 1, 8000, 16), data16}));
    ASSERT_TRUE(odd.ok()) << odd.message();
    EXPECT_EQ(odd->samples, std::vector<float>{0.5f});
    // Trailing bytes shorter than a chunk header are ignored; so is a missing final pad byte.
    Bytes trailing = riff({fmt(1, 1, 8000, 16), data16});
    // Seven bytes, one short of a chunk header.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 0, 0, 0});
    EXPECT_EQ(error_of(trailing), "ok");
    Bytes unpadded = riff({fmt(1, 1, 8000, 16), chunk("data", Bytes{0, 0x40, 7})});
    // The 3-byte payload got a pad byte from `chunk`; removing it ends the file right after the
    // data, and the odd third byte is dropped as a partial value.
    unpadded.pop_back();
    EXPECT_EQ(error_of(unpadded), "ok");
    // Later chunks replace earlier ones, a later format applies to a later data chunk.
    const auto later =
        decode_wav(riff({fmt(1, 1, 8000, 16), data16, fmt(1, 2, 22050, 24), chunk("data", Bytes{0, 0, 0x40}),
                         chunk("smpl", Bytes(16, 0)), chunk("smpl", [] {
                             // Bytes 12 and 13 start the unity note field; 0x1234 is stored so
                             // that only its low byte may reach `root_note`.
                             Bytes s(36, 0);
                             s[12] = 0x34, s[13] = 0x12;
                             return s;
                         }())}));
    ASSERT_TRUE(later.ok()) << later.message();
    EXPECT_EQ(later->samples, std::vector<float>{0.5f});
    EXPECT_EQ(later->channels, 2);
    EXPECT_EQ(later->sample_rate, 22050u);
    EXPECT_EQ(later->root_note, 0x34);  // the low byte of the unity note
    // A "smpl" chunk of 15 bytes is skipped; 16 bytes are enough to hold the unity note.
    const auto short_smpl = decode_wav(riff({fmt(1, 1, 8000, 16), chunk("smpl", Bytes(15, 9)), data16}));
    ASSERT_TRUE(short_smpl.ok());
    EXPECT_FALSE(short_smpl->root_note.has_value());
    const auto least_smpl = decode_wav(riff({fmt(1, 1, 8000, 16), chunk("smpl", Bytes(16, 9)), data16}));
    ASSERT_TRUE(least_smpl.ok());
    EXPECT_EQ(least_smpl->root_note, 9);
}

TEST(DecodeWav, ClmFrameSize) {
    struct Case {
        std::string_view text;
        std::optional<std::uint32_t> frame;
    };
    // After a leading "<!>", whitespace (U+00A0 and U+3000 included) and a "+" may come before the
    // digits, and the number must end at whitespace or at the end of the text. Letters straight
    // after it, a minus sign, a value above 2^32 - 1, a missing prefix or a space before the
    // prefix all give no frame size.
    const Case cases[] = {
        {"<!>2048 00000000 wavetable (Tamberlo)", 2048},
        {"<!> 2048", 2048},
        {"<!>\t\n 2048\u3000more", 2048},
        {"<!>\u00a02048", 2048},
        {"<!>+256", 256},
        {"<!>0042 x", 42},
        {"<!>4294967295", 4294967295u},
        {"<!>4294967296", std::nullopt},
        {"<!>abc", std::nullopt},
        {"<!>2048abc", std::nullopt},
        {"<!>-5", std::nullopt},
        {"<!>+", std::nullopt},
        {"<!>", std::nullopt},
        {"<!>   ", std::nullopt},
        {"2048", std::nullopt},
        {"", std::nullopt},
        {" <!>2048", std::nullopt},
    };
    for (const Case& c : cases) {
        // An earlier chunk with a frame size shows that each "clm " chunk sets it anew.
        const auto r = decode_wav(riff({fmt(3, 1, 8000, 32), chunk("clm ", text_bytes("<!>7")),
                                        chunk("clm ", text_bytes(c.text)), chunk("data", {})}));
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.message();
        EXPECT_EQ(r->clm, c.frame) << c.text;
    }
}

// Runs a program with arguments (no shell) and returns its exit status.
int run(const std::vector<std::string>& args) {
    // Points into `args`, which outlives the child's start; the spawn API takes non-const
    // pointers, hence the cast.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null, so the output of "sox --version" does not mix with the
    // test output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The `p` variant looks `argv[0]` up in PATH.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // A failed spawn, a failed wait and a child ended by a signal all give -1, so `SetUp` treats
    // each of them like a missing sox.
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that does not exist reads as no bytes, which `decode_wav` refuses as not RIFF/WAVE.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class SoxFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // `GTEST_SKIP` returns before `dir_` is set, so `TearDown` sees an empty path and removes
        // nothing.
        if (run({"sox", "--version"}) != 0) GTEST_SKIP() << "sox is not installed";
        // The process id keeps test executables that run at the same time out of each other's
        // files.
        dir_ = fs::temp_directory_path() / ("wav_reader_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // This overload reports failure through `ignored` instead of throwing during teardown.
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // Writes `raw` as headerless little-endian samples, has sox turn it into a WAV file and reads that.
    lowmoss::Result<DecodedWav> through_sox(const Bytes& raw, const std::vector<std::string>& encoding,
                                            std::string_view rate, std::string_view channels,
                                            std::string_view type) {
        const fs::path in = dir_ / "in.raw", out = dir_ / "out.wav";
        // The temporary stream is flushed and closed at the end of this statement, before sox
        // reads the file.
        std::ofstream(in, std::ios::binary)
            .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
        // The encoding arguments appear twice: before the input path they describe the raw
        // samples, and before the output path they choose the WAV encoding.
        std::vector<std::string> args{
            "sox", "-t", "raw", "-r", std::string(rate), "-c", std::string(channels), "-L"};
        args.insert(args.end(), encoding.begin(), encoding.end());
        args.push_back(in.string());
        args.insert(args.end(), {"-t", std::string(type)});
        args.insert(args.end(), encoding.begin(), encoding.end());
        args.push_back(out.string());
        // A failed run is recorded but does not stop the test, and whatever out.wav then holds is
        // decoded.
        EXPECT_EQ(run(args), 0);
        return decode_wav(read_file(out));
    }

    fs::path dir_;
};

TEST_F(SoxFiles, SixteenBitStereo) {
    Bytes raw;
    // Integers are expected to come back as exactly `v / 32768`.
    const std::int16_t values[] = {0, 32767, -32768, 1, -1, 12345, -2222, 7};
    for (std::int16_t v : values) put16(raw, static_cast<std::uint16_t>(v));
    const auto r = through_sox(raw, {"-e", "signed-integer", "-b", "16"}, "44100", "2", "wav");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->sample_rate, 44100u);
    EXPECT_EQ(r->channels, 2);
    ASSERT_EQ(r->samples.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(r->samples[i], values[i] / 32768.0f) << i;
}

TEST_F(SoxFiles, TwentyFourBitMono) {
    Bytes raw;
    const std::int32_t values[] = {0, 8388607, -8388608, 1, -1, 1234567, -7654321};
    for (std::int32_t v : values) {
        const auto u = static_cast<std::uint32_t>(v);
        // The three low bytes of the two's complement value, low byte first.
        raw.insert(raw.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16)});
    }
    // sox writes 24 bits in the extensible format unless asked for plain PCM ("wavpcm").
    const auto r = through_sox(raw, {"-e", "signed-integer", "-b", "24"}, "48000", "1", "wavpcm");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->sample_rate, 48000u);
    EXPECT_EQ(r->channels, 1);
    ASSERT_EQ(r->samples.size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(r->samples[i], static_cast<float>(values[i]) / 8388608.0f) << i;
    }
    // The same samples in the extensible format are refused, not misread.
    const auto extensible = through_sox(raw, {"-e", "signed-integer", "-b", "24"}, "48000", "1", "wav");
    ASSERT_FALSE(extensible.ok());
    EXPECT_EQ(extensible.message(), "unsupported sample format");
}

TEST_F(SoxFiles, FloatStereo) {
    Bytes raw;
    const float values[] = {0.0f, 0.999f, -1.0f, 0.333f, -0.5f, 1e-7f};
    for (float v : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        put32(raw, bits);
    }
    const auto r = through_sox(raw, {"-e", "floating-point", "-b", "32"}, "22050", "2", "wav");
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->sample_rate, 22050u);
    EXPECT_EQ(r->channels, 2);
    // sox carries samples as 32-bit integers inside, so a float file keeps about 24 bits of them.
    ASSERT_EQ(r->samples.size(), std::size(values));
    // The tolerance of 2e-7 allows for that loss of precision.
    for (std::size_t i = 0; i < std::size(values); ++i) EXPECT_NEAR(r->samples[i], values[i], 2e-7f) << i;
}

}  // namespace
}  // namespace lowmoss::dsp
