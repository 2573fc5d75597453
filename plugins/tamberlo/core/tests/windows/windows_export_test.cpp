// Export on Windows: a take lands, file for file, in a dated folder under a profile folder whose
// name needs more than the system's code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "lowmoss/dsp/wav_reader.hpp"
#include "take_fixture.hpp"
#include "tamberlo/core/export.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsExport, WritesTheLoopAndSlicesIntoAFolderNamedInUnicode) {
    // Accented and CJK characters go into the folder name, plus the process id to keep parallel
    // runs apart, and leftovers from an earlier run are removed first.
    const fs::path root = fs::temp_directory_path() /
                          (L"tamberlo-Jos\u00e9-\u65e5\u672c-" + std::to_wstring(::GetCurrentProcessId()));
    fs::remove_all(root);
    using tamberlo::testing::stereo_sine;
    // Two slices of 2000 frames each: the first carries note 63, which the file name shows as D#4,
    // and the second carries none.
    tamberlo::Take take = tamberlo::testing::take_with_slices(
        stereo_sine(4000, 220.0, 48000.0f), 48000.0f, 127.5, {{0, 2000, 63, true}, {2000, 4000, {}, true}});
    tamberlo::Settings settings;
    // 2024-02-29 12:00:00 UTC.
    auto result = tamberlo::export_take(take, settings, root / L"Documents", std::nullopt, 1709208000);
    ASSERT_TRUE(result.ok()) << result.message();
    // The folder is named from the time and from the tempo 127.5 rounded to 128. The three files
    // are the loop and two slices.
    EXPECT_EQ(result->folder, root / L"Documents" / L"2024-02-29_120000_128bpm");
    EXPECT_EQ(result->files, 3u);

    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(result->folder))
        names.insert(entry.path().filename().native());
    EXPECT_EQ(names, (std::set<std::wstring>{L"loop.wav", L"s01_D#4.wav", L"s02.wav"}));

    const std::vector<std::uint8_t> bytes = read(result->folder / L"loop.wav");
    auto loop = lowmoss::dsp::decode_wav(bytes);
    ASSERT_TRUE(loop.ok()) << loop.message();
    EXPECT_EQ(loop->channels, 2);
    EXPECT_EQ(loop->sample_rate, 48000u);
    // The loop is read back with lowmoss's WAV decoder and must hold the take's samples.
    EXPECT_EQ(loop->samples, tamberlo::testing::plain_samples(take));

    // A second export in the same second claims a folder of its own.
    auto again = tamberlo::export_take(take, settings, root / L"Documents", std::nullopt, 1709208000);
    ASSERT_TRUE(again.ok()) << again.message();
    // The same second gives the same folder name, so the second export takes the _2 suffix.
    EXPECT_EQ(again->folder, root / L"Documents" / L"2024-02-29_120000_128bpm_2");
    fs::remove_all(root);
}

}  // namespace
