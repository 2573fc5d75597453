// OPEN FOLDER on Windows: the folder reaches Explorer as one argument, whatever its name holds.
#include <gtest/gtest.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/windows/command_line.hpp"
#include "tamberlo/ui/file_browser.hpp"

namespace {

namespace fs = std::filesystem;
using tamberlo::ui::quote_argument;

// How a started program splits its command line (the rules the C runtime follows too).
std::wstring split_back(const std::wstring& argument) {
    // The quoted text follows a program name so that it is parsed under the argument rules, not
    // the separate rules CommandLineToArgvW applies to the first token.
    const std::wstring line = L"program.exe " + quote_argument(argument);
    int count = 0;
    LPWSTR* arguments = ::CommandLineToArgvW(line.c_str(), &count);
    // Any count other than two means the quoting let the text split apart or vanish; the
    // placeholder then fails the comparison, since no case's argument equals it.
    std::wstring result = arguments != nullptr && count == 2 ? std::wstring(arguments[1]) : L"<split apart>";
    ::LocalFree(arguments);
    return result;
}

TEST(WindowsCommandLine, QuotesSoTheArgumentComesBackWhole) {
    struct Case {
        const wchar_t* argument;
        const wchar_t* quoted;
    };
    // Backslashes are doubled only where a quote follows them. For example, a\"b keeps its
    // backslash, adds a second one, and adds a third to escape the quote. The empty argument still
    // becomes a pair of quotes, so it is not dropped.
    const Case cases[] = {
        {L"C:\\Users\\Jos\u00e9\\Documents\\Tamberlo", L"\"C:\\Users\\Jos\u00e9\\Documents\\Tamberlo\""},
        {L"C:\\", L"\"C:\\\\\""},  // a trailing backslash must not escape the closing quote
        {L"D:\\Takes & Loops; (new) %PATH%", L"\"D:\\Takes & Loops; (new) %PATH%\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"a\\\"b", L"\"a\\\\\\\"b\""},
        {L"\\\\server\\share\\dir\\\\", L"\"\\\\server\\share\\dir\\\\\\\\\""},
        {L"", L"\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quote_argument(c.argument), std::wstring(c.quoted));
        // This round trip through the system parser checks the quoting against the real splitting
        // rules, beyond the literal table above.
        EXPECT_EQ(split_back(c.argument), std::wstring(c.argument));
    }
}

class WindowsFileBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from sharing one folder.
        root_ = fs::temp_directory_path() / (L"tamberlo-open-" + std::to_wstring(::GetCurrentProcessId()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    fs::path root_;
};

TEST_F(WindowsFileBrowser, OnlyAnExistingFolderIsOpened) {
    EXPECT_FALSE(tamberlo::ui::show_in_file_browser(root_ / L"missing"));
    const fs::path file = root_ / L"take.wav";
    // The temporary stream closes at the end of this statement, so the file exists before the next
    // call.
    std::ofstream(file) << "x";
    EXPECT_FALSE(tamberlo::ui::show_in_file_browser(file));
}

TEST_F(WindowsFileBrowser, StartsExplorerOnAFolderWithAwkwardCharactersAndReturnsAtOnce) {
    // The name mixes a non-ASCII letter with &, ;, spaces and parentheses, which command-line
    // handling treats specially.
    const fs::path folder = root_ / L"Jos\u00e9 & Co; 2026-12-16 (1)";
    fs::create_directories(folder);
    EXPECT_TRUE(tamberlo::ui::show_in_file_browser(folder));
}

}  // namespace
