/*
 * Tests `write_new_file` and `create_new_directory` inside a temporary folder. A first write
 * reports true, and a second write to the same path reports false and leaves the first bytes in
 * place. Writing into a folder that does not exist is an error carrying the system's message.
 * Pieces are written in order, with empty ones skipped. A write cut short by a file-size limit
 * fails with "File too large" and removes its file. A read-only folder yields "Permission denied"
 * as an error, not as a taken name.
 */
#include "create_new.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

#include "temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::read_bytes;
using testing::run_in_child;
using testing::TempFolder;

TEST(WriteNewFile, WritesOnceAndNeverReplaces) {
    TempFolder temp;
    const auto path = temp.path() / "take.wav";
    // The first contents are large and differ from the second, so the final read shows which write
    // landed.
    const std::vector<std::uint8_t> first(100000, 7);
    const std::vector<std::uint8_t> second = {1, 2, 3};

    auto written = write_new_file(path, first);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(*written);
    // False here means the name was taken, while `ok()` stays true: the refusal is not an error.
    auto again = write_new_file(path, second);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_FALSE(*again);
    EXPECT_EQ(read_bytes(path), first);

    auto missing = write_new_file(temp.path() / "no-such-folder" / "x.wav", second);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "No such file or directory");
}

TEST(WriteNewFile, PiecesGoOutInOrder) {
    TempFolder temp;
    const auto path = temp.path() / "take.wav";
    // Each byte depends on its index in two ways, so a dropped, repeated or reordered chunk
    // changes the file.
    std::vector<std::uint8_t> large(3000000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    const std::vector<std::uint8_t> head = {'R', 'I', 'F', 'F'};
    const std::vector<std::uint8_t> tail = {9};
    // Empty pieces anywhere are skipped.
    const std::span<const std::uint8_t> pieces[] = {{}, head, {}, large, tail, {}};

    auto written = write_new_file(path, pieces);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(*written);
    std::vector<std::uint8_t> expected = head;
    expected.insert(expected.end(), large.begin(), large.end());
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(read_bytes(path), expected);

    auto again = write_new_file(path, pieces);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_FALSE(*again);
    EXPECT_EQ(read_bytes(path), expected);

    // Nothing at all still makes an empty file.
    auto empty = write_new_file(temp.path() / "empty.wav", std::span<const std::span<const std::uint8_t>>{});
    ASSERT_TRUE(empty.ok()) << empty.message();
    EXPECT_TRUE(*empty);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path() / "empty.wav"));
}

TEST(WriteNewFile, FailedWriteRemovesTheFileItCreated) {
    TempFolder temp;
    const auto path = temp.path() / "take.wav";
    // The file-size limit and its failure stay inside the child. Each non-zero code names the
    // check that failed.
    const int code = run_in_child([&] {
        if (!testing::limit_file_size(4096)) return 10;
        const std::vector<std::uint8_t> bytes(20000, 1);
        auto written = write_new_file(path, bytes);
        if (written.ok()) return 11;
        if (written.message() != "File too large") return 12;
        // The same when the limit falls inside the second of several pieces.
        const std::vector<std::uint8_t> head(1000, 2);
        const std::span<const std::uint8_t> pieces[] = {head, bytes};
        auto gathered = write_new_file(path, pieces);
        if (gathered.ok()) return 13;
        return gathered.message() == "File too large" ? 0 : 14;
    });
    EXPECT_EQ(code, 0);
    // The child's failed writes must leave no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteNewFile, AccessDeniedIsAnErrorNotATakenName) {
    TempFolder temp;
    const auto folder = temp.path() / "locked";
    std::filesystem::create_directory(folder);
    // Read and execute only: files and subfolders cannot be created inside.
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    const int code = run_in_child([&] {
        // Root would pass the permission check, so the child gives up root first.
        if (!testing::drop_root()) return 10;
        auto written = write_new_file(folder / "take.wav", std::vector<std::uint8_t>{1});
        if (written.ok()) return 11;
        auto made = create_new_directory(folder / "sub");
        if (made.ok()) return 12;
        return written.message() == "Permission denied" && made.message() == "Permission denied" ? 0 : 13;
    });
    EXPECT_EQ(code, 0);
    // Neither failed call may leave anything in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace tamberlo
