// The Windows sides of the platform files: wide environment and UTF-8 paths, and create-new
// directories and files through CreateDirectoryW / CreateFileW(CREATE_NEW).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "create_new.hpp"
#include "lowmoss/windows_text.hpp"
#include "platform/environment.hpp"
#include "tamberlo/core/path_text.hpp"
#include "tamberlo/core/settings.hpp"

namespace {

namespace fs = std::filesystem;

// Sets (or removes) a variable in the C runtime's wide environment for one test.
class ScopedVariable {
  public:
    // Keeps the old value, if there is one, for the destructor. A null value sets an empty one,
    // which removes the variable from the CRT environment.
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
        if (const wchar_t* old = ::_wgetenv(name)) saved_ = std::wstring(old);
        ::_wputenv_s(name, value != nullptr ? value : L"");
    }
    // Puts back the saved value, or removes the variable when there was none.
    ~ScopedVariable() { ::_wputenv_s(name_.c_str(), saved_ ? saved_->c_str() : L""); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    std::wstring name_;
    std::optional<std::wstring> saved_;
};

// A folder of its own under the temporary folder, with a non-ASCII name, removed afterwards.
class WindowsFolder : public ::testing::Test {
  protected:
    // The process id and tick count keep the folders of parallel or repeated runs apart.
    void SetUp() override {
        root_ = fs::temp_directory_path() / (L"tamberlo-José-" + std::to_wstring(::GetCurrentProcessId()) +
                                             L"-" + std::to_wstring(::GetTickCount64()));
        fs::create_directories(root_);
    }
    // Errors are ignored, so a failed removal does not fail the test.
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    static std::vector<std::uint8_t> read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root_;
};

// USERPROFILE is read as a wide string, so the accent survives into Documents\Tamberlo.
TEST(WindowsEnvironment, ProfileWithAnAccentGivesAWorkingDefaultFolder) {
    ScopedVariable profile(L"USERPROFILE", L"C:\\Users\\Jos\u00e9");
    EXPECT_EQ(tamberlo::default_folder(), fs::path(L"C:\\Users\\Jos\u00e9\\Documents\\Tamberlo"));
}

// Without USERPROFILE, the folder is Tamberlo directly under HOME, with no Documents step.
TEST(WindowsEnvironment, WithoutAProfileHomeServes) {
    ScopedVariable profile(L"USERPROFILE", nullptr);
    ScopedVariable home(L"HOME", L"D:\\M\u00fasica");
    EXPECT_EQ(tamberlo::default_folder(), fs::path(L"D:\\M\u00fasica\\Tamberlo"));
}

TEST(WindowsEnvironment, MissingVariableIsNothing) {
    ScopedVariable unset(L"TAMBERLO_UNSET_VARIABLE", nullptr);
    // An unset variable gives an empty optional, not an empty path.
    EXPECT_FALSE(tamberlo::platform::environment_path("TAMBERLO_UNSET_VARIABLE").has_value());
}

TEST(WindowsPaths, Utf8TextBecomesTheSameWideName) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    };
    // The cases cover two-, three- and four-byte UTF-8 sequences. The four-byte one becomes two
    // UTF-16 units, and empty text becomes an empty path.
    const Case cases[] = {
        {"C:\\Users\\Jos\xc3\xa9\\Tamberlo", L"C:\\Users\\Jos\u00e9\\Tamberlo"},
        {"D:/\xe6\x97\xa5\xe6\x9c\xac/takes", L"D:/\u65e5\u672c/takes"},  // CJK
        {"E:\\\xf0\x9f\x8e\xb8", L"E:\\\U0001F3B8"},                      // outside the BMP: a surrogate pair
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tamberlo::path_from_utf8(c.utf8).native(), std::wstring(c.wide)) << c.utf8;
    }
    // The folder text as typed, trimmed, then the same conversion.
    EXPECT_EQ(tamberlo::resolve_folder("  C:\\Jos\xc3\xa9  "), fs::path(L"C:\\Jos\u00e9"));
}

TEST(WindowsPaths, IllFormedUtf8BecomesReplacementCharactersNotAnError) {
    // The literal is split so that b is not read as a further hex digit of the escape, and the
    // lone 0xFF byte becomes U+FFFD.
    EXPECT_EQ(tamberlo::path_from_utf8("a\xff"
                                       "b")
                  .native(),
              std::wstring(L"a\uFFFDb"));
}

TEST(WindowsText, RoundTripsAndErrorTextsAreTheSystemsSentences) {
    const std::string text = "Jos\xc3\xa9 \xf0\x9f\x8e\xb8";
    // Text with a two-byte and a four-byte character survives the trip from UTF-8 to UTF-16 and
    // back unchanged.
    EXPECT_EQ(lowmoss::windows::utf8_from_utf16(lowmoss::windows::utf16_from_utf8(text)), text);
    const std::string denied = lowmoss::windows::error_text(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(denied.empty());
    EXPECT_EQ(denied.find("Unknown error"), std::string::npos) << denied;
    // The message must not end in a newline.
    EXPECT_NE(denied.back(), '\n');
}

// create_new_directory reports ok(true) for a new folder and ok(false) when an entry of that name
// exists, whether it is a folder or a file.
TEST_F(WindowsFolder, NewDirectoryThenExistingNameIsFalse) {
    const fs::path folder = root_ / L"2026-12-16 Jos\u00e9";
    auto created = tamberlo::create_new_directory(folder);
    ASSERT_TRUE(created.ok()) << created.message();
    EXPECT_TRUE(created.value());
    EXPECT_TRUE(fs::is_directory(folder));

    auto again = tamberlo::create_new_directory(folder);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_FALSE(again.value());

    // A file of that name also means "exists".
    const fs::path file = root_ / L"taken";
    std::ofstream(file) << "x";
    auto over_file = tamberlo::create_new_directory(file);
    ASSERT_TRUE(over_file.ok()) << over_file.message();
    EXPECT_FALSE(over_file.value());
}

TEST_F(WindowsFolder, DirectoryWithoutItsParentIsAnError) {
    // A missing parent is an error with a message, not ok(false).
    auto created = tamberlo::create_new_directory(root_ / L"missing" / L"child");
    ASSERT_FALSE(created.ok());
    EXPECT_FALSE(created.message().empty());
}

// write_new_file writes only when the name is new. A second write returns ok(false) and leaves the
// first bytes in place.
TEST_F(WindowsFolder, NewFileIsWrittenAndAnExistingOneIsNeverTouched) {
    const fs::path file = root_ / L"Jos\u00e9 slice 01.wav";
    const std::vector<std::uint8_t> first = {1, 2, 3, 4, 5};
    auto written = tamberlo::write_new_file(file, first);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(written.value());
    EXPECT_EQ(read(file), first);

    const std::vector<std::uint8_t> second = {9, 9};
    auto again = tamberlo::write_new_file(file, second);
    ASSERT_TRUE(again.ok()) << again.message();
    EXPECT_FALSE(again.value());
    EXPECT_EQ(read(file), first);

    // An existing directory of that name means "exists" as well.
    const fs::path folder = root_ / L"folder.wav";
    fs::create_directory(folder);
    auto over_folder = tamberlo::write_new_file(folder, first);
    // A directory of that name must give ok(false), and an error here fails the test with its
    // message.
    if (over_folder.ok()) {
        EXPECT_FALSE(over_folder.value());
    } else {
        ADD_FAILURE() << over_folder.message();
    }
}

TEST_F(WindowsFolder, EmptyFileAndMissingFolder) {
    const fs::path empty = root_ / L"empty.wav";
    // An empty span still creates the file, at zero bytes.
    auto written = tamberlo::write_new_file(empty, std::span<const std::uint8_t>());
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_TRUE(fs::exists(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);

    // A missing parent folder is an error rather than a newly created path.
    auto missing = tamberlo::write_new_file(root_ / L"missing" / L"a.wav", std::span<const std::uint8_t>());
    ASSERT_FALSE(missing.ok());
    EXPECT_FALSE(missing.message().empty());
}

}  // namespace
