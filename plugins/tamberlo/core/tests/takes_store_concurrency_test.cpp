/*
 * Eight threads save eight different takes at once, all with the same time and tempo, so every
 * save wants the same file name. Create-new opening decides which save gets each name. The test
 * expects every save to succeed and every path to differ. It also expects each file to read back
 * as its own take's samples, and the names to run from the bare name up to the _8 suffix.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "take_fixture.hpp"
#include "tamberlo/core/takes_store.hpp"
#include "temp_folder.hpp"
#include "wav_readback.hpp"

namespace tamberlo {
namespace {

// Saves racing for one name: create-new opening gives each name to one of them, so every take lands
// whole under a name of its own.
TEST(SaveTakeConcurrency, RacingSavesNeverShareAName) {
    testing::TempFolder temp;
    constexpr int kSavers = 8;
    std::vector<Take> takes;
    for (int i = 0; i < kSavers; ++i) {
        takes.push_back(testing::take_with_slices(testing::stereo_sine(20000, 100.0 + 30.0 * i, 48000.0f),
                                                  48000.0f, 128.0, {{0, 20000, {}, true}}));
    }
    // Each slot starts as an error, so a thread that never ran shows up as a failure.
    std::vector<lowmoss::Result<std::filesystem::path>> results(kSavers, lowmoss::make_error("not run"));
    std::vector<std::thread> threads;
    for (int i = 0; i < kSavers; ++i) {
        // Each thread writes only its own slot, and the joins below come before any slot is read.
        threads.emplace_back([&, i] { results[i] = save_take(takes[i], temp.path(), 0); });
    }
    for (auto& thread : threads) thread.join();

    std::set<std::filesystem::path> paths;
    for (int i = 0; i < kSavers; ++i) {
        ASSERT_TRUE(results[i].ok()) << results[i].message();
        paths.insert(*results[i]);
        EXPECT_EQ(testing::read_wav(*results[i]).samples, testing::plain_samples(takes[i]));
    }
    EXPECT_EQ(paths.size(), static_cast<std::size_t>(kSavers));
    EXPECT_TRUE(paths.contains(temp.path() / "takes" / "1970-01-01_000000_128bpm_1bar.wav"));
    EXPECT_TRUE(paths.contains(temp.path() / "takes" / "1970-01-01_000000_128bpm_1bar_8.wav"));
}

}  // namespace
}  // namespace tamberlo
