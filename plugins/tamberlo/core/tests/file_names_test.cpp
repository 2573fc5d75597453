/*
 * Tests the naming helpers behind exports and saved takes: date_stamp turns Unix seconds into date
 * and time text, tempo_word rounds a tempo, slice_file_name and take_file_stem build file names,
 * wav_sample_rate converts a float rate for a WAV header, claim_free_name picks the first unused
 * name by suffix, and make_folders creates a folder path. Most tests are tables of inputs with
 * their expected results; the claim and folder tests work in a temporary folder.
 */
#include "file_names.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "create_new.hpp"
#include "tamberlo/core/date_stamp.hpp"
#include "temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::TempFolder;

TEST(DateStamp, CalendarEdges) {
    struct Case {
        std::uint64_t seconds;
        const char* text;
    };
    // The cases sit on day, leap-day and century boundaries, on the move from four-digit to
    // five-digit years, and on the largest uint64, where the year keeps growing rather than
    // wrapping.
    const Case cases[] = {
        {0, "1970-01-01_000000"},
        {86399, "1970-01-01_235959"},
        {86400, "1970-01-02_000000"},
        {951782400, "2000-02-29_000000"},  // leap day of a year divisible by 400
        {951868800, "2000-03-01_000000"},
        {4102444799, "2099-12-31_235959"},
        {1709208000, "2024-02-29_120000"},
        {4102444800, "2100-01-01_000000"},  // 2100 is no leap year: 28 Feb -> 1 Mar
        {4107456000, "2100-02-28_000000"},
        {4107542400, "2100-03-01_000000"},
        {253402300799, "9999-12-31_235959"},
        {253402300800, "10000-01-01_000000"},
        {std::numeric_limits<std::uint64_t>::max(), "584554051223-11-09_070015"},
    };
    for (const Case& c : cases) EXPECT_EQ(date_stamp(c.seconds), c.text) << c.seconds;
}

TEST(FileNames, TempoWordsTieToEven) {
    struct Case {
        double tempo;
        const char* word;
    };
    // Exact halves go to the even neighbour (127.5 to 128, 120.5 to 120, 121.5 to 122, 0.5 to 0);
    // 120.50001 is just over half and rounds up to 121.
    const Case cases[] = {{127.5, "128"}, {120.5, "120"},  {121.5, "122"}, {120.50001, "121"},
                          {140.0, "140"}, {119.49, "119"}, {0.5, "0"},     {99.999, "100"}};
    for (const Case& c : cases) EXPECT_EQ(tempo_word(c.tempo), c.word) << c.tempo;
    EXPECT_EQ(export_folder_name(1709208000, 127.5), "2024-02-29_120000_128bpm");
}

TEST(FileNames, SliceAndTakeNames) {
    EXPECT_EQ(slice_file_name(4, std::nullopt), "s04.wav");
    EXPECT_EQ(slice_file_name(4, "C4"), "s04_C4.wav");
    EXPECT_EQ(slice_file_name(12, "Eb4"), "s12_Eb4.wav");
    EXPECT_EQ(slice_file_name(100, "C-1"), "s100_C-1.wav");

    // One bar is singular; every other count, zero included, is plural.
    EXPECT_EQ(take_file_stem(1709208000, 128.0, 1), "2024-02-29_120000_128bpm_1bar");
    EXPECT_EQ(take_file_stem(1709208000, 128.0, 2), "2024-02-29_120000_128bpm_2bars");
    EXPECT_EQ(take_file_stem(1709208000, 128.0, 16), "2024-02-29_120000_128bpm_16bars");
    EXPECT_EQ(take_file_stem(0, 140.0, 0), "1970-01-01_000000_140bpm_0bars");
}

TEST(FileNames, SampleRateRoundsHalfAwayAndSaturates) {
    // Halves round away from zero; negative and NaN rates give 0; 2^32 and infinity clamp to the
    // largest uint32.
    EXPECT_EQ(wav_sample_rate(44100.5f), 44101u);
    EXPECT_EQ(wav_sample_rate(48000.0f), 48000u);
    EXPECT_EQ(wav_sample_rate(44099.4f), 44099u);
    EXPECT_EQ(wav_sample_rate(-1.0f), 0u);
    EXPECT_EQ(wav_sample_rate(std::numeric_limits<float>::quiet_NaN()), 0u);
    EXPECT_EQ(wav_sample_rate(4294967296.0f), 4294967295u);
    EXPECT_EQ(wav_sample_rate(std::numeric_limits<float>::infinity()), 4294967295u);
}

TEST(ClaimFreeName, SuffixesFromTwoUpToTheLast) {
    TempFolder temp;
    const auto make_folder = [](const std::filesystem::path& path) { return create_new_directory(path); };

    // The first claim takes the bare stem with no suffix.
    auto first = claim_free_name(temp.path(), "stem", "", "exports", make_folder);
    ASSERT_TRUE(first.ok()) << first.message();
    EXPECT_EQ(*first, temp.path() / "stem");
    // A plain file holding the next name counts as taken too.
    std::ofstream(temp.path() / "stem_2").put('x');
    auto third = claim_free_name(temp.path(), "stem", "", "exports", make_folder);
    ASSERT_TRUE(third.ok()) << third.message();
    EXPECT_EQ(*third, temp.path() / "stem_3");

    // Fills suffixes 4 to 999, so that after stem and stem_3 no name is left to claim.
    for (int n = 4; n <= 999; ++n)
        std::filesystem::create_directory(temp.path() / ("stem_" + std::to_string(n)));
    const auto entries_before = std::distance(std::filesystem::directory_iterator(temp.path()), {});
    auto full = claim_free_name(temp.path(), "stem", "", "exports", make_folder);
    ASSERT_FALSE(full.ok());
    // The fourth argument appears only in this message.
    EXPECT_EQ(full.message(), "too many exports with the same name");
    // A failed claim creates nothing.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), entries_before);
}

TEST(ClaimFreeName, AnotherFailureStopsAtOnce) {
    TempFolder temp;
    int calls = 0;
    // A failure other than a taken name stops after one call and passes its message up unchanged.
    auto result = claim_free_name(temp.path(), "stem", ".wav", "takes", [&](const std::filesystem::path&) {
        ++calls;
        return lowmoss::Result<bool>(lowmoss::make_error("Permission denied"));
    });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.message(), "Permission denied");
    EXPECT_EQ(calls, 1);
}

TEST(MakeFolders, NulInTheNameFailsInsteadOfWritingElsewhere) {
    TempFolder temp;
    std::string text = (temp.path() / "cut").string();
    text += '\0';
    text += "rest";
    // A NUL in the path is refused rather than cutting the path at the NUL and creating "cut".
    auto made = make_folders(std::filesystem::path(text));
    ASSERT_FALSE(made.ok());
    EXPECT_NE(made.message().find("NUL"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "cut"));

    ASSERT_TRUE(make_folders(temp.path() / "a" / "b").ok());
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "a" / "b"));
    EXPECT_TRUE(make_folders(temp.path() / "a" / "b").ok());  // existing: used as it is
    std::ofstream(temp.path() / "file").put('x');
    // A plain file at the path is refused.
    EXPECT_FALSE(make_folders(temp.path() / "file").ok());
}

}  // namespace
}  // namespace tamberlo
