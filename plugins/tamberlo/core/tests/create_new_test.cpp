#include "create_new.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "temp_folder.hpp"

namespace tamberlo {
namespace {

using testing::run_in_child;
using testing::TempFolder;

std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteNewFile, WritesOnceAndNeverReplaces) {
    TempFolder temp;
    const auto path = temp.path() / "take.wav";
    const std::vector<std::uint8_t> first(100000, 7);
    const std::vector<std::uint8_t> second = {1, 2, 3};

    auto written = write_new_file(path, first);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(*written);
    auto again = write_new_file(path, second);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_FALSE(*again);
    EXPECT_EQ(read_all(path), first);

    auto missing = write_new_file(temp.path() / "no-such-folder" / "x.wav", second);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.message(), "No such file or directory");
}

TEST(WriteNewFile, FailedWriteRemovesTheFileItCreated) {
    TempFolder temp;
    const auto path = temp.path() / "take.wav";
    const int code = run_in_child([&] {
        if (!testing::limit_file_size(4096)) return 10;
        const std::vector<std::uint8_t> bytes(20000, 1);
        auto written = write_new_file(path, bytes);
        if (written.ok()) return 11;
        return written.message() == "File too large" ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WriteNewFile, AccessDeniedIsAnErrorNotATakenName) {
    TempFolder temp;
    const auto folder = temp.path() / "locked";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    const int code = run_in_child([&] {
        if (!testing::drop_root()) return 10;
        auto written = write_new_file(folder / "take.wav", std::vector<std::uint8_t>{1});
        if (written.ok()) return 11;
        auto made = create_new_directory(folder / "sub");
        if (made.ok()) return 12;
        return written.message() == "Permission denied" && made.message() == "Permission denied" ? 0 : 13;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
}  // namespace tamberlo
