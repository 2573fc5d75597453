#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "take_fixture.hpp"
#include "tamberlo/core/export.hpp"
#include "temp_folder.hpp"

namespace tamberlo {
namespace {

// Exports racing in the same second at the same tempo: each claims a folder of its own, so none
// writes into another's files.
TEST(ExportConcurrency, RacingExportsClaimFoldersOfTheirOwn) {
    testing::TempFolder temp;
    constexpr int kExports = 6;
    std::vector<Take> takes;
    for (int i = 0; i < kExports; ++i) {
        const std::uint64_t frames = 1000 + 100 * static_cast<std::uint64_t>(i);
        takes.push_back(testing::take_with_slices(testing::stereo_sine(frames, 220.0, 48000.0f), 48000.0f,
                                                  128.0, testing::equal_slices(frames, 3, 57)));
    }
    std::vector<lowmoss::Result<ExportResult>> results(kExports, lowmoss::make_error("not run"));
    std::vector<std::thread> threads;
    for (int i = 0; i < kExports; ++i) {
        threads.emplace_back(
            [&, i] { results[i] = export_take(takes[i], Settings{}, temp.path(), std::nullopt, 0); });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::filesystem::path> folders;
    for (int i = 0; i < kExports; ++i) {
        ASSERT_TRUE(results[i].ok()) << results[i].message();
        EXPECT_EQ(results[i]->files, 4u);
        folders.insert(results[i]->folder);
        // 58 header bytes plus 8 per frame: this export's own loop.
        EXPECT_EQ(std::filesystem::file_size(results[i]->folder / "loop.wav"),
                  58 + 8 * takes[i].frame_count());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(results[i]->folder), {}), 4);
    }
    EXPECT_EQ(folders.size(), static_cast<std::size_t>(kExports));
    EXPECT_TRUE(folders.contains(temp.path() / "1970-01-01_000000_128bpm"));
    EXPECT_TRUE(folders.contains(temp.path() / "1970-01-01_000000_128bpm_6"));
}

}  // namespace
}  // namespace tamberlo
