/*
 * Runs export_take end to end in a temporary folder and checks the folder name built from a fixed
 * seconds value and the rounded tempo, which slices become files and how they are named, that each
 * file's bytes equal encode_wav of the same samples, when a wavetable is written or a warning
 * returned instead, and how failed writes and bad folder paths are reported. Each test builds a
 * Take with take_with_slices, calls export_take with an optional selected slice index, and reads
 * the output back with read_wav, read_bytes or names_in. Tests that need a file-size limit or
 * dropped privileges run the export through run_in_child and check only its exit code, so the
 * limit stays out of the test process.
 */
#include "tamberlo/core/export.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lowmoss/dsp/wav.hpp"
#include "lowmoss/json/writer.hpp"
#include "take_fixture.hpp"
#include "tamberlo/core/takes_store.hpp"
#include "tamberlo/core/wavetable.hpp"
#include "temp_folder.hpp"
#include "wav_readback.hpp"

namespace tamberlo {
namespace {

using testing::plain_samples;
using testing::read_bytes;
using testing::read_wav;
using testing::run_in_child;
using testing::stereo_sine;
using testing::take_with_slices;
using testing::TempFolder;

constexpr std::uint64_t kLeapNoon = 1709208000;  // 2024-02-29 12:00:00 UTC
constexpr const char* kClm = "<!>2048 00000000 wavetable (Tamberlo)";

// Collects only the file names of the folder's direct entries; a set, so comparisons do not depend
// on directory order.
std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Three quarters of a second of a 110 Hz sine (A2) at 48 kHz: enough cycles for a wavetable.
Take sine_take(std::vector<Slice> slices) {
    // Tempo is fixed at 128, so every folder made from this take ends in _128bpm.
    return take_with_slices(stereo_sine(36000, 110.0, 48000.0f), 48000.0f, 128.0, std::move(slices));
}

TEST(Export, NamesNotesAndCount) {
    TempFolder temp;
    // Four slices; the first is not marked, so the files are s02 to s04 (positions keep counting).
    Take take = take_with_slices(
        stereo_sine(4000, 220.0, 48000.0f), 48000.0f, 127.5,
        {{0, 1000, 60, false}, {1000, 2000, 63, true}, {2000, 3000, {}, true}, {3000, 4000, 0, true}});
    Settings settings;
    settings.key = SongKey{.root = 5, .minor = false};  // F major spells with flats

    // With F major set, note 63 is spelled Eb4 and note 0 is C-1; the slice without a note gets no
    // note suffix.
    auto result = export_take(take, settings, temp.path() / "out", std::nullopt, kLeapNoon);
    ASSERT_TRUE(result.ok()) << result.message();
    // 127.5 rounds to 128 by ties-to-even, as the tempo_word tests show.
    EXPECT_EQ(result->folder, temp.path() / "out" / "2024-02-29_120000_128bpm");
    EXPECT_EQ(result->files, 4u);
    // The wavetable setting is off by default, so there is no source to warn about.
    EXPECT_FALSE(result->warning);
    EXPECT_EQ(names_in(result->folder),
              (std::set<std::string>{"loop.wav", "s02_Eb4.wav", "s03.wav", "s04_C-1.wav"}));

    const auto loop = read_wav(result->folder / "loop.wav");
    ASSERT_TRUE(loop.opened);
    EXPECT_EQ(loop.channels, 2);
    EXPECT_EQ(loop.sample_rate, 48000);
    // The loop is the whole take unrendered, with no root note and no clm chunk.
    EXPECT_EQ(loop.samples, plain_samples(take));
    EXPECT_FALSE(loop.root_note);
    EXPECT_FALSE(loop.clm);

    struct Expected {
        const char* name;
        std::optional<int> root;
        std::size_t slice;
    };
    for (const Expected& e :
         {Expected{"s02_Eb4.wav", 63, 1}, Expected{"s03.wav", {}, 2}, Expected{"s04_C-1.wav", 0, 3}}) {
        const auto file = read_wav(result->folder / e.name);
        ASSERT_TRUE(file.opened) << e.name;
        EXPECT_EQ(file.channels, 2) << e.name;
        EXPECT_EQ(file.root_note, e.root) << e.name;
        // Each slice file holds render_slice with the same settings, and its root note is the
        // slice's note, or none when the slice has none.
        EXPECT_EQ(file.samples, take.render_slice(take.slices[e.slice], settings)) << e.name;
    }

    // Without a key the same note is spelled with a sharp.
    auto plain = export_take(take, Settings{}, temp.path() / "out", std::nullopt, kLeapNoon + 1);
    ASSERT_TRUE(plain.ok()) << plain.message();
    EXPECT_TRUE(names_in(plain->folder).contains("s02_D#4.wav"));
}

// Every file is exactly what encode_wav makes of the same samples: the loop, each rendered slice
// (large, small, one frame, trimmed, with a NaN, so the export's one render buffer both shrinks and
// grows) and the wavetable.
TEST(Export, FilesAreTheEncodedBytes) {
    TempFolder temp;
    std::vector<float> samples = stereo_sine(36000, 110.0, 48000.0f);
    // Frames 12100 to 12499 are zeroed (two floats per stereo frame), which is the start of slice
    // 2, so its render trims them.
    std::fill(samples.begin() + 2 * 12100, samples.begin() + 2 * 12500, 0.0f);  // trimmed away
    // A NaN in the right channel of frame 31000, inside the last slice.
    samples[2 * 31000 + 1] = std::numeric_limits<float>::quiet_NaN();
    // Scales frames 30050 to 35999 down to 1%, which makes the last slice quiet.
    for (std::size_t i = 2 * 30050; i < 2 * 36000; ++i) samples[i] *= 0.01f;
    Take take = take_with_slices(std::move(samples), 48000.0f, 128.0,
                                 {{0, 12000, 45, true},
                                  {12000, 12100, {}, true},
                                  {12100, 30000, 50, true},
                                  {30000, 30001, {}, true},
                                  {30001, 30050, 40, false},
                                  {30050, 36000, 47, true}});
    Settings settings;
    settings.wavetable = true;
    settings.declick = 3.0f;

    // Selecting slice 0 makes frames 0 to 12000 the wavetable source.
    auto result = export_take(take, settings, temp.path(), 0, kLeapNoon);
    ASSERT_TRUE(result.ok()) << result.message();
    ASSERT_FALSE(result->warning);
    std::map<std::string, std::vector<std::uint8_t>> expected;
    expected["loop.wav"] = lowmoss::dsp::encode_wav({take.samples, 48000, 2, {}, {}});
    // Slice 4 is unmarked, so there is no s05 file, and the later file keeps its position number
    // s06.
    const std::pair<const char*, std::size_t> slices[] = {
        {"s01_A2.wav", 0}, {"s02.wav", 1}, {"s03_D3.wav", 2}, {"s04.wav", 3}, {"s06_B2.wav", 5}};
    for (const auto& [name, index] : slices) {
        const Slice& slice = take.slices[index];
        expected[name] =
            lowmoss::dsp::encode_wav({take.render_slice(slice, settings), 48000, 2, {}, slice.note});
    }
    // The table is built from the mono mix of the selected slice and written as one channel, with
    // 2048 in the fourth field where slice files pass none.
    const auto table = extract_wavetable(take.mono(0, 12000), 48000.0f);
    ASSERT_TRUE(table);
    expected["wavetable.wav"] = lowmoss::dsp::encode_wav({*table, 48000, 1, 2048u, {}});

    // One loop, five slices and the wavetable make seven files.
    EXPECT_EQ(result->files, expected.size());
    EXPECT_EQ(names_in(result->folder).size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        const std::vector<std::uint8_t> file = read_bytes(result->folder / name);
        EXPECT_TRUE(file == bytes) << name << ": " << file.size() << " bytes, " << bytes.size()
                                   << " expected";
    }
}

// Each case starts at second 0. The tempo rounds ties to even (120.5 becomes 120), a missing tempo
// names the folder 140bpm, and the header rate rounds half away (44100.5 becomes 44101). Slice
// note 40 gives the file s01_E2.wav.
TEST(Export, TempoWordAndSampleRate) {
    TempFolder temp;
    struct Case {
        std::optional<double> tempo;
        float sample_rate;
        const char* folder;
        int rate;
    };
    const Case cases[] = {
        {127.5, 48000.0f, "1970-01-01_000000_128bpm", 48000},
        {120.5, 44100.5f, "1970-01-01_000000_120bpm", 44101},
        {{}, 44100.0f, "1970-01-01_000000_140bpm", 44100},
    };
    for (const Case& c : cases) {
        Take take = take_with_slices(stereo_sine(100, 0.0, c.sample_rate), c.sample_rate, c.tempo,
                                     {{0, 100, 40, true}});
        auto result = export_take(take, Settings{}, temp.path(), std::nullopt, 0);
        ASSERT_TRUE(result.ok()) << result.message();
        EXPECT_EQ(result->folder.filename(), c.folder);
        EXPECT_EQ(read_wav(result->folder / "loop.wav").sample_rate, c.rate) << c.folder;
        EXPECT_EQ(read_wav(result->folder / "s01_E2.wav").sample_rate, c.rate) << c.folder;
    }
}

TEST(Export, WavetableFile) {
    TempFolder temp;
    Settings settings;
    settings.wavetable = true;
    Take take = sine_take({{0, 36000, 45, true}});

    auto result = export_take(take, settings, temp.path(), std::nullopt, kLeapNoon);
    ASSERT_TRUE(result.ok()) << result.message();
    // Loop, the one slice and the wavetable make three files.
    EXPECT_EQ(result->files, 3u);
    EXPECT_FALSE(result->warning);
    EXPECT_EQ(names_in(result->folder), (std::set<std::string>{"loop.wav", "s01_A2.wav", "wavetable.wav"}));
    const auto table = read_wav(result->folder / "wavetable.wav");
    ASSERT_TRUE(table.opened);
    EXPECT_EQ(table.channels, 1);
    EXPECT_EQ(table.sample_rate, 48000);
    EXPECT_GT(table.frames, 0);
    // The table is a whole number of 2048-sample cycles.
    EXPECT_EQ(table.frames % 2048, 0);
    EXPECT_EQ(table.clm, kClm);
    // The check is on the wavetable file, not the slice.
    EXPECT_FALSE(table.root_note);  // even though the source slice has a note
}

TEST(Export, WavetableSourceAndWarnings) {
    // Slices: 0 a silent slice without a note, 1 the sine with a note; `marked` says which are exported.
    struct Case {
        const char* what;
        bool wavetable;
        std::vector<bool> marked;
        std::optional<std::size_t> selected;
        std::uint64_t files;
        std::optional<std::string> warning;
    };
    // Traced: with the setting off, only the loop is written. With nothing marked or selected
    // there is only the loop and kNoSliceSelected. Selecting the silent slice 0 gives the loop,
    // slice 1 and kNoClearPitch. Index 2 is past the two slices and counts as no selection, so the
    // first marked slice with a note (1) is the source: loop, slice 1 and table make three. With
    // both marked, slice 0 has no note and is passed over for slice 1: four files. With nothing
    // marked, selected slice 1 still gives loop and table: two.
    const Case cases[] = {
        {"setting off", false, {false, false}, std::nullopt, 1, std::nullopt},
        {"nothing marked, nothing selected", true, {false, false}, std::nullopt, 1, kNoSliceSelected},
        {"silent selection, even unmarked", true, {false, true}, 0, 2, kNoClearPitch},
        {"selection past the end counts as none", true, {false, true}, 2, 3, std::nullopt},
        {"first marked slice with a note", true, {true, true}, std::nullopt, 4, std::nullopt},
        {"unmarked selection is still the source", true, {false, false}, 1, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        std::vector<float> samples = stereo_sine(36000, 110.0, 48000.0f);
        std::fill(samples.begin(), samples.begin() + 2 * 12000, 0.0f);
        Take take = take_with_slices(std::move(samples), 48000.0f, 128.0,
                                     {{0, 12000, {}, c.marked[0]}, {12000, 36000, 45, c.marked[1]}});
        Settings settings;
        settings.wavetable = c.wavetable;
        auto result = export_take(take, settings, temp.path(), c.selected, kLeapNoon);
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message();
        EXPECT_EQ(result->files, c.files) << c.what;
        EXPECT_EQ(result->warning, c.warning) << c.what;
        EXPECT_EQ(names_in(result->folder).size(), c.files) << c.what;
        // A wavetable file exists only when the setting is on and no warning came back.
        EXPECT_EQ(std::filesystem::exists(result->folder / "wavetable.wav"), c.wavetable && !c.warning)
            << c.what;
    }
}

TEST(Export, SameSecondAndTempoClaimsANewFolder) {
    TempFolder temp;
    // Note 57 is spelled A3.
    Take first = take_with_slices(stereo_sine(1000, 220.0, 48000.0f), 48000.0f, 128.0, {{0, 1000, 57, true}});
    // 128.2 also rounds to 128, so with the same seconds value the second export gets the _2
    // suffix and its own files.
    Take second = take_with_slices(stereo_sine(700, 330.0, 48000.0f), 48000.0f, 128.2, {{0, 700, {}, true}});
    auto a = export_take(first, Settings{}, temp.path(), std::nullopt, kLeapNoon);
    auto b = export_take(second, Settings{}, temp.path(), std::nullopt, kLeapNoon);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->folder.filename(), "2024-02-29_120000_128bpm");
    EXPECT_EQ(b->folder.filename(), "2024-02-29_120000_128bpm_2");
    EXPECT_EQ(read_wav(a->folder / "loop.wav").samples, plain_samples(first));
    EXPECT_EQ(names_in(a->folder), (std::set<std::string>{"loop.wav", "s01_A3.wav"}));
    EXPECT_EQ(read_wav(b->folder / "loop.wav").samples, plain_samples(second));
    EXPECT_EQ(names_in(b->folder), (std::set<std::string>{"loop.wav", "s01.wav"}));
}

// A file-size limit makes the kernel refuse a write part-way, as a full disk would. Files written
// before the failure stay; an export that wrote none leaves no folder.
TEST(Export, FailingWriteKeepsWhatWasWrittenAndNoEmptyFolder) {
    Settings settings;
    settings.wavetable = true;
    const Take take = sine_take({{0, 36000, 45, true}});
    struct Case {
        const char* what;
        std::uint64_t size_limit;
        std::set<std::string> left;  // the folder's files; none: no folder at all
    };
    // The loop is 288 KB; the wavetable (dozens of 2048-sample cycles) is the largest file: a limit
    // between the loop's size and the table's makes exactly the third write fail.
    const Case cases[] = {
        {"a full disk at the first file", 1000, {}},
        {"a full disk at the third file", 400000, {"loop.wav", "s01_A2.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder temp;
        // The limit is set in a child so it binds only there. Exit codes 10, 11 and 12 tell which
        // step went wrong; 0 means the export failed with the system's text for an oversized file.
        const int code = run_in_child([&] {
            if (!testing::limit_file_size(c.size_limit)) return 10;
            auto result = export_take(take, settings, temp.path(), std::nullopt, kLeapNoon);
            if (result.ok()) return 11;
            return result.message() == "File too large" ? 0 : 12;
        });
        ASSERT_EQ(code, 0);
        const auto folder = temp.path() / "2024-02-29_120000_128bpm";
        // An empty expected set means export_take made no folder at all, so the temp folder must
        // stay empty.
        if (c.left.empty()) {
            EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "the export left its folder";
            continue;
        }
        EXPECT_EQ(names_in(folder), c.left);
        EXPECT_EQ(read_wav(folder / "loop.wav").samples, plain_samples(take));
        // The slice written before the failure is whole, all 36000 frames.
        EXPECT_EQ(read_wav(folder / "s01_A2.wav").frames, 36000);
    }
}

TEST(Export, UnwritableOutputFolderFailsCleanly) {
    TempFolder temp;
    const auto locked = temp.path() / "locked";
    std::filesystem::create_directory(locked);
    // Read and execute only, so a non-root process cannot create entries in it.
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    Take take = take_with_slices(stereo_sine(100, 220.0, 48000.0f), 48000.0f, 128.0, {{0, 100, {}, true}});
    const int code = run_in_child([&] {
        // Root ignores permission bits, so the child gives up root before exporting.
        if (!testing::drop_root()) return 10;
        auto direct = export_take(take, Settings{}, locked, std::nullopt, kLeapNoon);
        // A missing path below the locked folder fails with the same message as the locked folder
        // itself.
        auto below = export_take(take, Settings{}, locked / "a" / "b", std::nullopt, kLeapNoon);
        if (direct.ok() || below.ok()) return 11;
        return direct.message() == "Permission denied" && below.message() == "Permission denied" ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(locked));

    // A path with a NUL in it must be refused, and "cut" must not be made from the text before the
    // NUL.
    std::string nul = temp.path().string() + "/cut";
    nul += '\0';
    nul += "elsewhere";
    auto refused = export_take(take, Settings{}, std::filesystem::path(nul), std::nullopt, kLeapNoon);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("NUL"), std::string::npos);
    EXPECT_EQ(names_in(temp.path()), (std::set<std::string>{"locked"}));
}

TEST(Export, NulEscapeInTheFolderSettingFailsClearly) {
    TempFolder temp;
    // "\u0000" in the saved settings decodes to a NUL inside the folder text.
    std::string json = R"({"folder":)";
    // quote writes the NUL as an escape inside the JSON string, and from_json decodes it back into
    // the folder text.
    json += lowmoss::json::quote((temp.path() / "cut").string() + std::string(1, '\0') + "rest");
    json += "}";
    auto settings = Settings::from_json(json);
    ASSERT_TRUE(settings.ok()) << settings.message();
    ASSERT_NE(settings->folder.find('\0'), std::string::npos);
    const auto folder = resolve_folder(settings->folder);

    Take take = take_with_slices(stereo_sine(100, 220.0, 48000.0f), 48000.0f, 128.0, {{0, 100, {}, true}});
    auto exported = export_take(take, *settings, folder, std::nullopt, kLeapNoon);
    auto saved = save_take(take, folder, kLeapNoon);
    ASSERT_FALSE(exported.ok());
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(exported.message(), "Invalid folder name: it holds a NUL character");
    // save_take refuses the same folder with the same message, and nothing is created.
    EXPECT_EQ(saved.message(), exported.message());
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

}  // namespace
}  // namespace tamberlo
