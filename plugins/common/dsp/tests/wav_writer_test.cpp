/*
 * Checks the WAV encoder and file writer against hand-written expected bytes, then checks what a
 * write leaves on disk. Expected files are put together by `bytes_of` from hex and text pieces,
 * and `fixtures` supplies them with their input specs. The `EncodeWav` tests compare the whole
 * encoding, the header-plus-samples split, chunk placement and field arithmetic. The `WavFileTest`
 * tests give each test its own temporary folder and check the written file against libsndfile,
 * permissions, links, special files, failing writes and long names. Helpers fork an unprivileged
 * child and probe whether device nodes can be made, so root-only cases can run or be skipped.
 */
#include <fcntl.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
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
    // Says whether `text` holds hex digits to convert or characters to copy as they are.
    enum Kind { kHex, kText } kind;
    std::string_view text;
};
// Wraps a hex piece. Spaces inside it only group the digits for reading.
Piece H(std::string_view hex) {
    return {Piece::kHex, hex};
}
Piece T(std::string_view text) {
    return {Piece::kText, text};
}

// Builds the expected bytes by appending each piece in order. Text pieces are copied byte for
// byte, and hex pieces become one byte per two digits.
Bytes bytes_of(std::initializer_list<Piece> pieces) {
    Bytes out;
    for (const Piece& piece : pieces) {
        if (piece.kind == Piece::kText) {
            out.insert(out.end(), piece.text.begin(), piece.text.end());
            continue;
        }
        // Strips the spaces first, so a pair of digits can span a group boundary without shifting
        // later bytes.
        std::string digits;
        for (const char c : piece.text)
            if (c != ' ') digits.push_back(c);
        // Takes digits in pairs. A lone trailing digit is dropped by the `i + 1 < size` bound, and
        // a non-hex pair makes `stoul` throw.
        for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
            out.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Reads a little-endian 32-bit field, for example the RIFF size at offset 4 or a chunk size at
// offset 54.
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    // Only the top byte is widened to unsigned first, because shifting the int-promoted byte by 24
    // could reach the sign bit; the lower shifts fit in an int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
// Returns the four-character chunk id that starts at `at`. The caller must keep `at + 4` within
// the buffer.
std::string id_at(const Bytes& b, std::size_t at) {
    return std::string(b.begin() + at, b.begin() + at + 4);
}

// One encoding case: the `WavSpec` inputs plus the exact file bytes they must produce. `name`
// labels failures through `SCOPED_TRACE`.
struct Fixture {
    const char* name;
    std::vector<float> samples;
    std::uint32_t sample_rate;
    std::uint16_t channels;
    std::optional<std::uint32_t> clm;
    std::optional<std::uint8_t> root_note;
    // The whole expected file, header and samples, written independently of the encoder.
    Bytes expected;
};

// Float bytes: 0.0 = 00000000, 1.0 = 0000803f, -1.0 = 000080bf, 0.5 = 0000003f, -0.5 = 000000bf,
// 0.25 = 0000803e, -0.25 = 000080be.
std::vector<Fixture> fixtures() {
    // The RIFF size is the file length minus 8. In the first case, 12 + 26 + 12 + 8 + 24 = 82
    // bytes gives 74. The layout is RIFF at 0, fmt at 12, fact at 38, optional clm/smpl at 50,
    // then data. With five stereo samples, only 2 frames (16 bytes) are kept.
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

// Copies a fixture's inputs into the spec the encoder takes. The spec is built from `f.samples`,
// so the fixture must outlive the spec.
WavSpec spec_of(const Fixture& f) {
    return {f.samples, f.sample_rate, f.channels, f.clm, f.root_note};
}

// Every fixture must encode to exactly its expected bytes.
TEST(EncodeWav, MatchesFixturesByteForByte) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const Bytes encoded = encode_wav(spec_of(f));
        EXPECT_EQ(encoded, f.expected);
        // Equal capacity and size show the buffer was reserved once at its final size rather than
        // grown.
        EXPECT_EQ(encoded.capacity(), encoded.size());  // sized once, exactly
    }
}

// The header and the samples' bytes are the file: each fixture again, in the two pieces a writer sends.
TEST(EncodeWav, HeaderAndDataSamplesMakeTheFile) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        const WavSpec spec = spec_of(f);
        // The span must point into the caller's samples, not a copy, and stop at the last whole
        // frame.
        const std::span<const float> data = wav_data_samples(spec);
        const std::size_t channels = f.channels == 0 ? 1 : f.channels;
        EXPECT_EQ(data.data(), f.samples.data());
        // Zero channels counts as one, so the frame size is never 0. For example, 5 samples in 2
        // channels gives 4.
        EXPECT_EQ(data.size(), f.samples.size() / channels * channels);  // whole frames only

        const Bytes header = encode_wav_header(spec);
        EXPECT_EQ(header.capacity(), header.size());
        // The file is the header followed by 4 bytes per kept sample.
        ASSERT_EQ(header.size() + 4 * data.size(), f.expected.size());
        EXPECT_EQ(Bytes(f.expected.begin(), f.expected.begin() + header.size()), header);
        // The header ends with the data chunk's id and size, so the id sits 8 bytes before its
        // end.
        EXPECT_EQ(id_at(header, header.size() - 8), "data");
        // Raw float memory matches the file's little-endian samples only on a little-endian host,
        // so the joined check runs only there.
        if constexpr (std::endian::native == std::endian::little) {
            Bytes joined = header;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
            joined.insert(joined.end(), bytes, bytes + 4 * data.size());
            EXPECT_EQ(joined, f.expected);
        }
    }
}

// The clm text is 33 bytes plus the decimal digits of the frame size, so 2048 gives 37. An odd
// size is followed by one zero pad byte, which the chunk size does not count.
TEST(EncodeWav, ClmChunkSizeAndPadFollowTheDigitCount) {
    struct Case {
        std::uint32_t frame_size;
        std::uint32_t size;
        bool pad;
    };
    // Covers 2, 3, 4 and 10 digits, giving sizes 35, 36, 37 and 43; only 36 is even and unpadded.
    for (const Case c :
         {Case{10, 35, true}, Case{100, 36, false}, Case{2048, 37, true}, Case{4294967295u, 43, true}}) {
        SCOPED_TRACE(c.frame_size);
        const Bytes b = encode_wav({{}, 44100, 1, c.frame_size, std::nullopt});
        EXPECT_EQ(id_at(b, 50), "clm ");
        EXPECT_EQ(u32_at(b, 54), c.size);
        // The clm payload starts at 58, after the 50-byte base header and the chunk's 8-byte id
        // and size.
        const std::size_t data_at = 58 + c.size + (c.pad ? 1 : 0);
        if (c.pad) {
            EXPECT_EQ(b[58 + c.size], 0);
        }
        EXPECT_EQ(id_at(b, data_at), "data");
        EXPECT_EQ(b.size(), data_at + 8);
        EXPECT_EQ(u32_at(b, 4), b.size() - 8);
    }
}

// With both optional chunks, clm comes first at 50 and smpl follows it.
TEST(EncodeWav, ClmComesBeforeSmplWhenBothArePresent) {
    const float samples[] = {0.25f, -0.25f};
    // The 2048 clm chunk spans 8 + 37 + 1 pad bytes, so smpl lands at 50 + 46 = 96.
    const Bytes b = encode_wav({samples, 44100, 1, 2048u, std::uint8_t{45}});
    EXPECT_EQ(id_at(b, 50), "clm ");
    EXPECT_EQ(id_at(b, 96), "smpl");
    // The root note is the fourth 32-bit field of the smpl payload, 12 bytes past its header.
    EXPECT_EQ(u32_at(b, 96 + 8 + 12), 45u);
    // The smpl payload is 36 bytes, so data starts at 96 + 8 + 36 = 140. Two mono floats then make
    // 156 bytes.
    EXPECT_EQ(id_at(b, 140), "data");
    EXPECT_EQ(b.size(), 148u + 8u);
    EXPECT_EQ(u32_at(b, 4), b.size() - 8);
}

// The smpl period is 1e9 divided by the rate, rounded to nearest: 44100 gives 22676 and 48000
// gives 20833. A rate of 0 is divided as 1.
TEST(EncodeWav, SmplPeriodReadsRateZeroAsOne) {
    const Bytes b = encode_wav({{}, 0, 2, std::nullopt, std::uint8_t{127}});
    // Reads the period field at offset 66 of a file whose smpl chunk starts at 50.
    EXPECT_EQ(u32_at(b, 66), 1000000000u);
    EXPECT_EQ(u32_at(b, 70), 127u);
    EXPECT_EQ(u32_at(b, 28), 0u);  // byte rate
}

TEST(EncodeWav, HeaderProductsWrapInTheirFieldWidth) {
    // 65535 channels: block align 65535 * 4 wraps to 65532 in 16 bits; the byte rate wraps in 32 bits.
    const Bytes b = encode_wav({{}, 4294967295u, 65535, std::nullopt, std::nullopt});
    // Reads block align, a 16-bit little-endian field at offset 32.
    EXPECT_EQ(b[32] | b[33] << 8, 65532);
    EXPECT_EQ(u32_at(b, 28), static_cast<std::uint32_t>(65535u * 4294967295u * 4u));
}

// ---- files ----------------------------------------------------------------------------------------

class WavFileTest : public ::testing::Test {
  protected:
    // `mkdtemp` replaces the X's in place and creates a fresh folder, so tests never share files.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wav_writer_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    // Errors are ignored so cleanup cannot fail a test that already passed.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Lists the folder's names in sorted order, so `ElementsAre` checks are independent of
    // directory order.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads the whole file as bytes. A file that cannot be opened yields an empty vector.
    static Bytes read_file(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

// The text the system gives for an errno value, which the writer's failures are compared against.
std::string os_text(int code) {
    return std::system_category().message(code);
}

// Checks that an independent reader sees the same format, rate, channels, frames, samples,
// instrument note and clm text.
TEST_F(WavFileTest, LibsndfileReadsBackFormatRateChannelsFramesAndSamples) {
    for (const Fixture& f : fixtures()) {
        // The no-samples fixture is skipped for this reason, though its bytes are still checked by
        // the encoding test.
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

        // The 99 filler and the extra room would show any write beyond the real frames.
        std::vector<float> read(f.samples.size() + 8, 99.0f);
        // Asks for one frame more than the header claims; getting exactly `info.frames` proves no
        // extra data is read.
        const sf_count_t frames = sf_readf_float(file, read.data(), info.frames + 1);
        ASSERT_EQ(frames, info.frames);
        read.resize(static_cast<std::size_t>(frames) * channels);
        EXPECT_EQ(read, std::vector<float>(f.samples.begin(), f.samples.begin() + read.size()));

        // An instrument is reported only when a smpl chunk was written, that is, when a root note
        // was given.
        SF_INSTRUMENT instrument{};
        const bool has_instrument =
            sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument) == SF_TRUE;
        EXPECT_EQ(has_instrument, f.root_note.has_value());
        if (has_instrument && f.root_note) {
            EXPECT_EQ(instrument.basenote, *f.root_note);
        }

        // Looks the clm chunk up by its four-byte id, including the trailing space.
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

// A shorter file written over a longer one must leave no tail of the old bytes and must keep the
// mode set on the old file.
TEST_F(WavFileTest, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
    const fs::path path = dir_ / "loop.wav";
    // 4000 bytes of samples, so a leftover tail would be obvious against the 82-byte replacement.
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

// A new file gets the process umask applied to 0666: with 022 that is 0644.
TEST_F(WavFileTest, NewFileGetsTheUsualPermissions) {
    // The old umask is restored before any assertion, so a failure cannot leak the change into
    // later tests.
    const mode_t mask = ::umask(022);
    const auto result = write_wav(dir_ / "s01_C4.wav", spec_of(fixtures().front()));
    ::umask(mask);
    ASSERT_TRUE(result.ok()) << result.message();
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "s01_C4.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// What a write leaves behind, case by case: its result and every entry of the test folder afterwards,
// "new" for the written file, a link as "-> " and what it names, a folder as "dir", any other file
// as its contents.
using Listing = std::map<std::string, std::string>;

// The temporary stream flushes and closes at the end of the statement, so the file is complete on
// return.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// As root every file is writable, so a case that needs a file the writer may not open runs its write
// in a child that has given root up.
Result<void> write_unprivileged(const fs::path& path, const WavSpec& spec) {
    // Without root, mode bits already apply, so the write runs in this process.
    if (::geteuid() != 0) return write_wav(path, spec);
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return make_error("pipe failed");
    const pid_t child = ::fork();
    // In the child, only the write end of the pipe is used. Its message reports the result: empty
    // on success, otherwise the error text.
    if (child == 0) {
        ::close(pipe_ends[0]);
        std::string message = "cannot give root up";
        // The group is dropped before the user, because once the user is dropped the process may
        // no longer change its group.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const auto written = write_wav(path, spec);
            message = written.ok() ? "" : written.message();
        }
        (void)!::write(pipe_ends[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe_ends[1]);
    // The parent reads until end of file. That end comes only once the child exits, because the
    // parent has closed its own write end.
    std::string message;
    char buffer[256];
    // Collects the message in chunks of up to 256 bytes.
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) message.append(buffer, size_t(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An empty message means the child's write succeeded.
    if (message.empty()) return {};
    return make_error(message);
}

// Whether this process may make device nodes: root, and not in a container that forbids it.
bool can_make_devices(const fs::path& dir) {
    // Only root can make device nodes, so other users skip the probe.
    if (::geteuid() != 0) return false;
    const fs::path probe = dir / "probe-device";
    // Tries to make a real node and then removes it, since a container may forbid it even for
    // root.
    const bool made = ::mknod(probe.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    ::unlink(probe.c_str());
    return made;
}

// A failed `stat` is recorded as a test failure but still returns a zeroed struct, so the caller
// can go on.
struct stat status_of(const fs::path& path) {
    struct stat st {};
    // Streams the path into the failure message, so a failed `stat` names the file that was
    // missing.
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

// Each case prepares a fresh folder, writes to its target, and compares the result text and a
// listing of everything left behind.
TEST_F(WavFileTest, OutcomesByWhatTheTargetIs) {
    const Fixture f = fixtures().front();
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> setup;
        const char* target;
        std::optional<std::string> error;  // the text that comes back; none: written
        Listing after;
        // Set where root would bypass the file's own mode, so the write must run as another user
        // to be refused.
        bool unprivileged = false;
        bool runs = true;                                  // false: this system cannot set the case up
        std::function<void(const fs::path& dir)> check{};  // what the listing cannot show
    };
    // The other-owner case needs root to `chown`, so it runs only when this is true.
    const bool root = ::geteuid() == 0;
    const auto nothing = [](const fs::path&) {};
    const auto old_file = [](const fs::path& dir) { write_text(dir / "loop.wav", "old"); };
    constexpr uid_t kOtherOwner = 65534;
    constexpr gid_t kOtherGroup = 65534;
    // The cases cover the outcomes by kind of target: new, existing, read-only, links, link loop,
    // missing folder, folder, FIFO, device node and another owner's file.
    const Case cases[] = {
        {"a new file", nothing, "loop.wav", std::nullopt, {{"loop.wav", "new"}}},
        {"an existing file is replaced", old_file, "loop.wav", std::nullopt, {{"loop.wav", "new"}}},
        {"a read-only file stays as it was",
         [&](const fs::path& dir) {
             // The old file's "old" contents are what the listing must still show after the
             // refused write.
             old_file(dir);
             ASSERT_EQ(::chmod((dir / "loop.wav").c_str(), 0444), 0);
             // The folder would let a rename through: only the file itself refuses to be written.
             ASSERT_EQ(::chmod(dir.parent_path().c_str(), 0755), 0);
             // The test folder is made searchable and the case folder fully writable, so the
             // unprivileged child can reach the file and rename inside its folder.
             ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
         },
         "loop.wav",
         os_text(EACCES),
         {{"loop.wav", "old"}},
         true},
        {"a link is followed: the linked file is replaced, the link stays",
         [](const fs::path& dir) {
             fs::create_directory(dir / "elsewhere");
             write_text(dir / "elsewhere" / "real.wav", "old");
             fs::create_symlink("elsewhere/real.wav", dir / "loop.wav");
         },
         "loop.wav",
         std::nullopt,
         {{"elsewhere", "dir"}, {"elsewhere/real.wav", "new"}, {"loop.wav", "-> elsewhere/real.wav"}}},
        {"a chain of links, absolute then relative",
         [](const fs::path& dir) {
             fs::create_directory(dir / "a");
             fs::create_directory(dir / "b");
             write_text(dir / "b" / "real.wav", "old");
             fs::create_symlink("../b/real.wav", dir / "a" / "hop.wav");
             fs::create_symlink(dir / "a" / "hop.wav", dir / "loop.wav");
         },
         "loop.wav",
         std::nullopt,
         {{"a", "dir"},
          {"a/hop.wav", "-> ../b/real.wav"},
          {"b", "dir"},
          {"b/real.wav", "new"},
          {"loop.wav", "-> (dir)/a/hop.wav"}}},
        {"a link to a name not yet there creates the file it names",
         [](const fs::path& dir) {
             fs::create_directory(dir / "elsewhere");
             fs::create_symlink("elsewhere/new.wav", dir / "loop.wav");
         },
         "loop.wav",
         std::nullopt,
         {{"elsewhere", "dir"}, {"elsewhere/new.wav", "new"}, {"loop.wav", "-> elsewhere/new.wav"}}},
        {"links in a loop",
         [](const fs::path& dir) {
             fs::create_symlink("b.wav", dir / "loop.wav");
             fs::create_symlink("loop.wav", dir / "b.wav");
         },
         "loop.wav",
         os_text(ELOOP),
         {{"b.wav", "-> loop.wav"}, {"loop.wav", "-> b.wav"}}},
        {"a missing folder", nothing, "gone/loop.wav", os_text(ENOENT), {}},
        {"a folder",
         [](const fs::path& dir) { fs::create_directory(dir / "takes"); },
         "takes",
         os_text(EISDIR),
         {{"takes", "dir"}}},
        {"a link to a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "takes");
             fs::create_symlink("takes", dir / "loop.wav");
         },
         "loop.wav",
         os_text(EISDIR),
         {{"loop.wav", "-> takes"}, {"takes", "dir"}}},
        {"a link to a FIFO: nothing waits for a reader, nothing is replaced",
         [](const fs::path& dir) {
             ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);
             fs::create_symlink("pipe", dir / "loop.wav");
         },
         "loop.wav",
         "Not a regular file",
         {{"loop.wav", "-> pipe"}, {"pipe", "fifo"}}},
        {"a link to a device node",
         [](const fs::path& dir) {
             ASSERT_EQ(::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
             fs::create_symlink("null", dir / "loop.wav");
         },
         "loop.wav",
         "Not a regular file",
         {{"loop.wav", "-> null"}, {"null", "device 1:3"}},
         false,
         can_make_devices(dir_)},
        {"a link to a file of another owner: replaced, owner, group and mode kept",
         [&](const fs::path& dir) {
             fs::create_directory(dir / "theirs");
             write_text(dir / "theirs" / "real.wav", "old");
             ASSERT_EQ(::chown((dir / "theirs" / "real.wav").c_str(), kOtherOwner, kOtherGroup), 0);
             ASSERT_EQ(::chmod((dir / "theirs" / "real.wav").c_str(), 0640), 0);
             fs::create_symlink("theirs/real.wav", dir / "loop.wav");
         },
         "loop.wav",
         std::nullopt,
         {{"loop.wav", "-> theirs/real.wav"}, {"theirs", "dir"}, {"theirs/real.wav", "new"}},
         false,
         root,
         [&](const fs::path& dir) {
             const struct stat st = status_of(dir / "theirs" / "real.wav");
             EXPECT_EQ(st.st_uid, kOtherOwner);
             EXPECT_EQ(st.st_gid, kOtherGroup);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
         }},
    };
    // Cases run in order, each in its own folder that is removed before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.runs) {
            std::cout << "[ SKIPPED  ] " << c.what << ": needs root and device nodes\n";
            continue;
        }
        // Each case gets the same `case` folder, so absolute link targets always start with the
        // same prefix.
        const fs::path dir = dir_ / "case";
        fs::create_directory(dir);
        c.setup(dir);
        const fs::path target = dir / c.target;
        const auto result =
            c.unprivileged ? write_unprivileged(target, spec_of(f)) : write_wav(target, spec_of(f));
        // An expected error must match the text exactly; otherwise the write must succeed.
        if (c.error) {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.message(), *c.error);
        } else {
            EXPECT_TRUE(result.ok()) << result.message();
        }

        Listing listing;
        // The recursive iterator does not follow links by default, so a link to a folder is listed
        // as a link and not entered.
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string name = entry.path().lexically_relative(dir).generic_string();
            // Links are checked first, because `is_directory` and the other tests follow the link.
            if (entry.is_symlink()) {
                std::string linked = fs::read_symlink(entry.path()).generic_string();
                // An absolute target is shown relative to the case folder as "(dir)", so the
                // expected listing does not depend on the temporary path.
                if (linked.rfind(dir.generic_string(), 0) == 0)
                    linked.replace(0, dir.generic_string().size(), "(dir)");
                listing[name] = "-> " + linked;
            } else if (entry.is_directory()) {
                listing[name] = "dir";
            } else if (entry.is_fifo()) {
                listing[name] = "fifo";  // never opened: that would wait for a writer
            } else if (entry.is_character_file()) {
                const dev_t device = status_of(entry.path()).st_rdev;
                listing[name] =
                    "device " + std::to_string(::major(device)) + ":" + std::to_string(::minor(device));
            } else {
                // Regular files show "new" if they hold exactly the expected encoding, and
                // otherwise their text. A temporary left behind would appear as an extra entry.
                const Bytes contents = read_file(entry.path());
                listing[name] =
                    contents == f.expected ? "new" : std::string(contents.begin(), contents.end());
            }
        }
        EXPECT_EQ(listing, c.after);  // nothing else, no temporary file left anywhere
        // Owner, group and mode are checked separately, since the listing shows only names and
        // contents.
        if (c.check) c.check(dir);
        ::chmod(dir.c_str(), 0700);
        fs::remove_all(dir);
    }
}

// A file-size limit makes the kernel refuse the write part-way, as a full disk would.
TEST_F(WavFileTest, WriteFailingPartWayLeavesNoPartialFileAndKeepsTheOldOne) {
    // The first write leaves a complete small file that the failed write must not disturb.
    const fs::path path = dir_ / "loop.wav";
    const Fixture small = fixtures().front();
    ASSERT_TRUE(write_wav(path, spec_of(small)).ok());

    // 65536 floats of 4 bytes each give 256 KiB, far past the limit.
    std::vector<float> big(64 * 1024, 0.25f);  // 256 KiB of samples against a 16 KiB limit
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the size limit raises SIGXFSZ, which would kill the process. Ignoring it makes the
    // write fail with EFBIG instead.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit and signal handler are restored before any assertion, so a failure cannot leave
    // them in place for other tests.
    const auto result = write_wav(path, {big, 48000, 2, std::nullopt, std::nullopt});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), os_text(EFBIG));
    EXPECT_THAT(entries(), ::testing::ElementsAre("loop.wav"));
    EXPECT_EQ(read_file(path), small.expected);
}

// Success with only this name in the folder shows the writer found a temporary name that fits next
// to a long target.
TEST_F(WavFileTest, LongFileNamesStillGetATemporaryName) {
    // A temporary made by appending more than one byte to this name would pass a 255-byte name
    // limit.
    const std::string name = std::string(250, 'a') + ".wav";  // 254 bytes: at the usual name limit
    const auto result = write_wav(dir_ / name, spec_of(fixtures().front()));
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_THAT(entries(), ::testing::ElementsAre(name));
}

}  // namespace
}  // namespace lowmoss::dsp
