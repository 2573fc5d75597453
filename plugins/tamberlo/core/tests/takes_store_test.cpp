/*
 * Checks save_take by reading its files back with libsndfile. It covers file names built from the
 * time, the rounded tempo and the bar count, and numbered suffixes for taken names up to a limit.
 * It also checks that failed writes leave no file behind. Faults are provoked in a forked child,
 * either with a file size limit or without root's rights, and the child's exit code tells which
 * check failed.
 */
#include "tamberlo/core/takes_store.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "take_fixture.hpp"
#include "temp_folder.hpp"
#include "wav_readback.hpp"

namespace tamberlo {
namespace {

using testing::plain_samples;
using testing::read_wav;
using testing::run_in_child;
using testing::stereo_sine;
using testing::take_with_slices;
using testing::TempFolder;

constexpr std::uint64_t kLeapNoon = 1709208000;  // 2024-02-29 12:00:00 UTC

// Builds 480 frames of a 220 Hz stereo sine at 127.5 BPM, which the file names round to 128, with
// one slice that carries note 57.
Take short_take(std::uint32_t bars, float sample_rate = 48000.0f) {
    return take_with_slices(stereo_sine(480, 220.0, sample_rate), sample_rate, 127.5, {{0, 480, 57, true}},
                            bars);
}

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(SaveTake, NameAndContents) {
    TempFolder temp;
    struct Case {
        std::uint32_t bars;
        float sample_rate;
        const char* name;
        int rate;
    };
    // One bar is written as "bar" and more as "bars"; the fractional rate 44100.5 is stored in the
    // file as 44101.
    const Case cases[] = {
        {1, 48000.0f, "2024-02-29_120000_128bpm_1bar.wav", 48000},
        {16, 48000.0f, "2024-02-29_120000_128bpm_16bars.wav", 48000},
        {2, 44100.5f, "2024-02-29_120000_128bpm_2bars.wav", 44101},
    };
    for (const Case& c : cases) {
        const Take take = short_take(c.bars, c.sample_rate);
        auto saved = save_take(take, temp.path() / "out", kLeapNoon);
        ASSERT_TRUE(saved.ok()) << saved.message();
        EXPECT_EQ(*saved, temp.path() / "out" / "takes" / c.name);
        const auto file = read_wav(*saved);
        ASSERT_TRUE(file.opened) << c.name;
        EXPECT_EQ(file.channels, 2);
        EXPECT_EQ(file.sample_rate, c.rate);
        EXPECT_EQ(file.samples, plain_samples(take));
        // The slice's note 57 does not end up as a root note in the take file.
        EXPECT_FALSE(file.root_note);
    }
}

TEST(SaveTake, TakenNamesGetSuffixesUntilNoneIsLeft) {
    TempFolder temp;
    const Take take = short_take(4);
    const auto takes = temp.path() / "takes";
    const std::string stem = "2024-02-29_120000_128bpm_4bars";

    auto first = save_take(take, temp.path(), kLeapNoon);
    auto second = save_take(take, temp.path(), kLeapNoon);
    auto third = save_take(take, temp.path(), kLeapNoon);
    ASSERT_TRUE(first.ok() && second.ok() && third.ok());
    EXPECT_EQ(first->filename(), stem + ".wav");
    EXPECT_EQ(second->filename(), stem + "_2.wav");
    EXPECT_EQ(third->filename(), stem + "_3.wav");

    // An earlier file is never touched.
    std::ofstream(takes / (stem + "_4.wav")) << "not a take";
    // Filling _4 through _999 leaves no free name, so the save fails without creating a file or
    // overwriting one.
    for (int n = 5; n <= 999; ++n) std::ofstream(takes / (stem + "_" + std::to_string(n) + ".wav")).put('x');
    const std::size_t before = entries(takes);
    auto full = save_take(take, temp.path(), kLeapNoon);
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.message(), "too many takes with the same name");
    EXPECT_EQ(entries(takes), before);
    std::ifstream kept(takes / (stem + "_4.wav"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a take");
}

TEST(SaveTake, FailedWriteLeavesNoFile) {
    TempFolder temp;
    const Take take =
        take_with_slices(stereo_sine(48000, 220.0, 48000.0f), 48000.0f, 128.0, {{0, 48000, {}, true}});
    // The child's exit codes mean: 10 the size limit could not be set, 11 the save wrongly
    // succeeded, 12 the message was wrong, and 0 passes.
    const int code = run_in_child([&] {
        if (!testing::limit_file_size(100000)) return 10;  // the take needs 384 kB
        auto saved = save_take(take, temp.path(), kLeapNoon);
        if (saved.ok()) return 11;
        return saved.message() == "File too large" ? 0 : 12;
    });
    ASSERT_EQ(code, 0);
    // The partly written file must be gone once the write has failed.
    EXPECT_EQ(entries(temp.path() / "takes"), 0u);
}

TEST(SaveTake, UnwritableFolderFailsAtOnce) {
    TempFolder temp;
    const Take take = short_take(4);
    std::filesystem::create_directory(temp.path() / "takes");
    // Both folders are read-only. The child drops root so that the permissions apply to it. Saving
    // into takes fails, and so does saving below locked, which would need a new takes folder
    // inside it.
    std::filesystem::permissions(temp.path() / "takes", std::filesystem::perms(0555));
    const auto locked = temp.path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(locked, std::filesystem::perms(0555));
    const int code = run_in_child([&] {
        if (!testing::drop_root()) return 10;
        auto in_takes = save_take(take, temp.path(), kLeapNoon);
        auto below = save_take(take, locked, kLeapNoon);
        if (in_takes.ok() || below.ok()) return 11;
        return in_takes.message() == "Permission denied" && below.message() == "Permission denied" ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(entries(temp.path() / "takes"), 0u);
    EXPECT_EQ(entries(locked), 0u);

    // A folder path with an embedded NUL is refused by a message naming NUL, and nothing is
    // created at the text before it.
    std::string nul = (temp.path() / "cut").string();
    nul += '\0';
    auto refused = save_take(take, std::filesystem::path(nul), kLeapNoon);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find("NUL"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "cut"));
}

}  // namespace
}  // namespace tamberlo
