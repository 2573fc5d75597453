#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lowmoss/dsp/wav.hpp"

namespace lowmoss::dsp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Expected files are written out as hex (spaces ignored) and ASCII pieces, so no part of them is
// produced by the code under test.
struct Piece {
    enum Kind { kHex, kText } kind;
    std::string_view text;
};
Piece H(std::string_view hex) {
    return {Piece::kHex, hex};
}
Piece T(std::string_view text) {
    return {Piece::kText, text};
}

Bytes bytes_of(std::initializer_list<Piece> pieces) {
    Bytes out;
    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::kText) {
            out.insert(out.end(), piece.text.begin(), piece.text.end());
            continue;
        }
        std::string digits;
        for (const char c : piece.text)
            if (c != ' ') digits.push_back(c);
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::string id_at(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

struct Fixture {
    const char* name;
    std::vector<float> samples;
    std::uint32_t sample_rate;
    std::uint16_t channels;
    std::optional<std::uint32_t> clm;
    std::optional<std::uint8_t> root_note;
    Bytes expected;
};

// Float bytes: 0.0 = 00000000, 1.0 = 0000803f, -1.0 = 000080bf, 0.5 = 0000003f, -0.5 = 000000bf,
// 0.25 = 0000803e, -0.25 = 000080be.
std::vector<Fixture> fixtures() {
    return {
        {"stereo_six_samples",
         {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 0.25f},
         44100,
         2,
         std::nullopt,
         std::nullopt,
         bytes_of({T("RIFF"), H("4a000000"), T("WAVE"),                                  // 0: RIFF size 74
                   T("fmt "), H("12000000 0300 0200 44ac0000 20620500 0800 2000 0000"),  // 12: 44100, 352800
                   T("fact"), H("04000000 03000000"),                                    // 38: 3 frames
                   T("data"), H("18000000"),                                             // 50: 24 bytes
                   H("00000000 0000803f 000080bf 0000003f 000000bf 0000803e")})},        // 58
        {"stereo_five_samples_drops_the_partial_frame",
         {0.0f, 1.0f, -1.0f, 0.5f, -0.5f},
         44100,
         2,
         std::nullopt,
         std::nullopt,
         bytes_of({T("RIFF"), H("42000000"), T("WAVE"), T("fmt "),
                   H("12000000 0300 0200 44ac0000 20620500 0800 2000 0000"), T("fact"),
                   H("04000000 02000000"), T("data"), H("10000000"),
                   H("00000000 0000803f 000080bf 0000003f")})},
        {"no_samples",
         {},
         44100,
         2,
         std::nullopt,
         std::nullopt,
         bytes_of({T("RIFF"), H("32000000"), T("WAVE"), T("fmt "),
                   H("12000000 0300 0200 44ac0000 20620500 0800 2000 0000"), T("fact"),
                   H("04000000 00000000"), T("data"), H("00000000")})},
        {"zero_channels_is_mono",
         {1.0f, 0.5f},
         48000,
         0,
         std::nullopt,
         std::nullopt,
         bytes_of({T("RIFF"), H("3a000000"), T("WAVE"), T("fmt "),
                   H("12000000 0300 0100 80bb0000 00ee0200 0400 2000 0000"),  // mono, 192000 bytes/s, align 4
                   T("fact"), H("04000000 02000000"), T("data"), H("08000000"), H("0000803f 0000003f")})},
        {"mono_wavetable",
         {1.0f, -1.0f},
         44100,
         1,
         2048u,
         std::nullopt,
         bytes_of({T("RIFF"), H("68000000"), T("WAVE"), T("fmt "),            // RIFF size 96 + 4F
                   H("12000000 0300 0100 44ac0000 10b10200 0400 2000 0000"),  // 176400 bytes/s
                   T("fact"), H("04000000 02000000"),                         //
                   T("clm "), H("25000000"),                                  // 50: size 37
                   T("<!>2048 00000000 wavetable (Tamberlo)"), H("00"),       // 58..94, pad at 95
                   T("data"), H("08000000"), H("0000803f 000080bf")})},       // 96, samples at 104
        {"stereo_slice_44100",
         {0.5f, -0.5f, 0.25f, -0.25f},
         44100,
         2,
         std::nullopt,
         60,
         bytes_of({T("RIFF"), H("6e000000"), T("WAVE"), T("fmt "),
                   H("12000000 0300 0200 44ac0000 20620500 0800 2000 0000"), T("fact"),
                   H("04000000 02000000"), T("smpl"), H("24000000"),   // 50: size 36
                   H("00000000 00000000 94580000 3c000000"),           // period 22676 at 66, note 60
                   H("00000000 00000000 00000000 00000000 00000000"),  //
                   T("data"), H("10000000"),
                   H("0000003f 000000bf 0000803e 000080be")})},  // 94, samples at 102
        {"stereo_slice_48000",
         {0.5f, -0.5f, 0.25f, -0.25f},
         48000,
         2,
         std::nullopt,
         60,
         bytes_of({T("RIFF"), H("6e000000"), T("WAVE"), T("fmt "),
                   H("12000000 0300 0200 80bb0000 00dc0500 0800 2000 0000"), T("fact"),
                   H("04000000 02000000"), T("smpl"), H("24000000"),
                   H("00000000 00000000 61510000 3c000000"),  // period 20833
                   H("00000000 00000000 00000000 00000000 00000000"), T("data"), H("10000000"),
                   H("0000003f 000000bf 0000803e 000080be")})},
    };
}

WavSpec spec_of(const Fixture& f) {
    return {f.samples, f.sample_rate, f.channels, f.clm, f.root_note};
}

TEST(EncodeWav, MatchesFixturesByteForByte) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Bytes encoded = encode_wav(spec_of(f));
        EXPECT_EQ(encoded, f.expected);
        EXPECT_EQ(encoded.capacity(), encoded.size());  // sized once, exactly
    }
}

// The header and the samples' bytes are the file: each fixture again, in the two pieces a writer sends.
TEST(EncodeWav, HeaderAndDataSamplesMakeTheFile) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const WavSpec spec = spec_of(f);
        const std::span<const float> data = wav_data_samples(spec);
        const std::size_t channels = f.channels == 0 ? 1 : f.channels;
        EXPECT_EQ(data.data(), f.samples.data());
        EXPECT_EQ(data.size(), f.samples.size() / channels * channels);  // whole frames only

        const Bytes header = encode_wav_header(spec);
        EXPECT_EQ(header.capacity(), header.size());
        ASSERT_EQ(header.size() + 4 * data.size(), f.expected.size());
        EXPECT_EQ(Bytes(f.expected.begin(), f.expected.begin() + header.size()), header);
        EXPECT_EQ(id_at(header, header.size() - 8), "data");
        if constexpr (std::endian::native == std::endian::little) {
            Bytes joined = header;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
            joined.insert(joined.end(), bytes, bytes + 4 * data.size());
            EXPECT_EQ(joined, f.expected);
        }
    }
}

TEST(EncodeWav, ClmChunkSizeAndPadFollowTheDigitCount) {
    struct Case {
        std::uint32_t frame_size;
        std::uint32_t size;
        bool pad;
    };
    for (const Case c :
         {Case{10, 35, true}, Case{100, 36, false}, Case{2048, 37, true}, Case{4294967295u, 43, true}}) {
        SCOPED_TRACE(c.frame_size);
        const Bytes b = encode_wav({{}, 44100, 1, c.frame_size, std::nullopt});
        EXPECT_EQ(id_at(b, 50), "clm ");
        EXPECT_EQ(u32_at(b, 54), c.size);
        const std::size_t data_at = 58 + c.size + (c.pad ? 1 : 0);
        if (c.pad) {
            EXPECT_EQ(b[58 + c.size], 0);
        }
        EXPECT_EQ(id_at(b, data_at), "data");
        EXPECT_EQ(b.size(), data_at + 8);
        EXPECT_EQ(u32_at(b, 4), b.size() - 8);
    }
}

TEST(EncodeWav, ClmComesBeforeSmplWhenBothArePresent) {
    const float samples[] = {0.25f, -0.25f};
    const Bytes b = encode_wav({samples, 44100, 1, 2048u, std::uint8_t{45}});
    EXPECT_EQ(id_at(b, 50), "clm ");
    EXPECT_EQ(id_at(b, 96), "smpl");
    EXPECT_EQ(u32_at(b, 96 + 8 + 12), 45u);
    EXPECT_EQ(id_at(b, 140), "data");
    EXPECT_EQ(b.size(), 148u + 8u);
    EXPECT_EQ(u32_at(b, 4), b.size() - 8);
}

TEST(EncodeWav, SmplPeriodReadsRateZeroAsOne) {
    const Bytes b = encode_wav({{}, 0, 2, std::nullopt, std::uint8_t{127}});
    EXPECT_EQ(u32_at(b, 66), 1000000000u);
    EXPECT_EQ(u32_at(b, 70), 127u);
    EXPECT_EQ(u32_at(b, 28), 0u);  // byte rate
}

TEST(EncodeWav, HeaderProductsWrapInTheirFieldWidth) {
    // 65535 channels: block align 65535 * 4 wraps to 65532 in 16 bits; the byte rate wraps in 32 bits.
    const Bytes b = encode_wav({{}, 4294967295u, 65535, std::nullopt, std::nullopt});
    EXPECT_EQ(b[32] | b[33] << 8, 65532);
    EXPECT_EQ(u32_at(b, 28), static_cast<std::uint32_t>(65535u * 4294967295u * 4u));
}

// ---- files ----------------------------------------------------------------------------------------

class WavFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wav_writer_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static Bytes read_file(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

std::string os_text(int code) {
    return std::system_category().message(code);
}

TEST_F(WavFileTest, LibsndfileReadsBackFormatRateChannelsFramesAndSamples) {
    for (const Fixture& f : fixtures()) {
        if (f.samples.empty()) continue;  // libsndfile refuses files without frames
        SCOPED_TRACE(f.name);
        const fs::path path = dir_ / (std::string(f.name) + ".wav");
        ASSERT_TRUE(write_wav(path, spec_of(f)).ok());
        EXPECT_EQ(read_file(path), f.expected);

        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        const int channels = f.channels == 0 ? 1 : f.channels;
        EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        EXPECT_EQ(info.channels, channels);
        EXPECT_EQ(info.samplerate, static_cast<int>(f.sample_rate));
        EXPECT_EQ(info.frames, static_cast<sf_count_t>(f.samples.size() / channels));

        std::vector<float> read(f.samples.size() + 8, 99.0f);
        const sf_count_t frames = sf_readf_float(file, read.data(), info.frames + 1);
        ASSERT_EQ(frames, info.frames);
        read.resize(static_cast<std::size_t>(frames) * channels);
        EXPECT_EQ(read, std::vector<float>(f.samples.begin(), f.samples.begin() + read.size()));

        SF_INSTRUMENT instrument{};
        const bool has_instrument =
            sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE;
        EXPECT_EQ(has_instrument, f.root_note.has_value());
        if (has_instrument && f.root_note) {
            EXPECT_EQ(instrument.basenote, *f.root_note);
        }

        SF_CHUNK_INFO clm_query{};
        std::strcpy(clm_query.id, "clm ");
        clm_query.id_size = 4;
        SF_CHUNK_ITERATOR* clm = sf_get_chunk_iterator(file, &clm_query);
        EXPECT_EQ(clm != nullptr, f.clm.has_value());
        if (clm) {
            SF_CHUNK_INFO chunk{};
            ASSERT_EQ(sf_get_chunk_size(clm, &chunk), SF_ERR_NO_ERROR);
            std::string text(chunk.datalen, '\0');
            chunk.data = text.data();
            ASSERT_EQ(sf_get_chunk_data(clm, &chunk), SF_ERR_NO_ERROR);
            EXPECT_EQ(text, "<!>2048 00000000 wavetable (Tamberlo)");
        }
        sf_close(file);
    }
}

TEST_F(WavFileTest, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    const fs::path path = dir_ / "loop.wav";
    std::vector<float> long_take(1000, 0.5f);
    ASSERT_TRUE(write_wav(path, {long_take, 48000, 2, std::nullopt, std::nullopt}).ok());
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    const Fixture f = fixtures().front();
    ASSERT_TRUE(write_wav(path, spec_of(f)).ok());
    EXPECT_EQ(read_file(path), f.expected);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_THAT(entries(), ::testing::ElementsAre("loop.wav"));  // no temporary left over
}

TEST_F(WavFileTest, NewFileGetsTheUsualPermissions) {
    const mode_t mask = ::umask(022);
    const auto result = write_wav(dir_ / "s01_C4.wav", spec_of(fixtures().front()));
    ::umask(mask);
    ASSERT_TRUE(result.ok()) << result.message();
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "s01_C4.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(WavFileTest, MissingFolderGivesTheOsErrorAndCreatesNothing) {
    const auto result = write_wav(dir_ / "gone" / "loop.wav", spec_of(fixtures().front()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), os_text(ENOENT));
    EXPECT_TRUE(entries().empty());
}

TEST_F(WavFileTest, FolderAsTargetFailsAndLeavesNothing) {
    fs::create_directory(dir_ / "takes");
    const auto result = write_wav(dir_ / "takes", spec_of(fixtures().front()));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), os_text(EISDIR));
    EXPECT_THAT(entries(), ::testing::ElementsAre("takes"));
    EXPECT_TRUE(fs::is_empty(dir_ / "takes"));
}

// A file-size limit makes the kernel refuse the write part-way, as a full disk would.
TEST_F(WavFileTest, WriteFailingPartWayLeavesNoPartialFileAndKeepsTheOldOne) {
    const fs::path path = dir_ / "loop.wav";
    const Fixture small = fixtures().front();
    ASSERT_TRUE(write_wav(path, spec_of(small)).ok());

    std::vector<float> big(64 * 1024, 0.25f);  // 256 KiB of samples against a 16 KiB limit
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto result = write_wav(path, {big, 48000, 2, std::nullopt, std::nullopt});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), os_text(EFBIG));
    EXPECT_THAT(entries(), ::testing::ElementsAre("loop.wav"));
    EXPECT_EQ(read_file(path), small.expected);
}

TEST_F(WavFileTest, LongFileNamesStillGetATemporaryName) {
    const std::string name = std::string(250, 'a') + ".wav";  // 254 bytes: at the usual name limit
    const auto result = write_wav(dir_ / name, spec_of(fixtures().front()));
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_THAT(entries(), ::testing::ElementsAre(name));
}

}  // namespace
}  // namespace lowmoss::dsp
