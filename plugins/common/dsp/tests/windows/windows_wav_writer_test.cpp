// The Windows side of write_wav's temporary file and rename: what it leaves behind when the target is
// new, an existing file, a read-only file or a symbolic link, in a folder named outside ASCII.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "lowmoss/dsp/wav.hpp"

namespace lowmoss::dsp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

Bytes read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool is_link(const fs::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool can_open_for_writing(const fs::path& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// Every entry below `dir`: "new" for the file as written, "link" for a symbolic link, "dir" for a folder,
// and any other file as its contents.
std::map<std::wstring, std::string> listing(const fs::path& dir, const Bytes& written) {
    std::map<std::wstring, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::wstring name = entry.path().lexically_relative(dir).generic_wstring();
        if (is_link(entry.path())) {
            entries[name] = "link";
        } else if (entry.is_directory()) {
            entries[name] = "dir";
        } else {
            const Bytes contents = read_file(entry.path());
            entries[name] = contents == written ? "new" : std::string(contents.begin(), contents.end());
        }
    }
    return entries;
}

class WindowsWavWriter : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               (L"tamberlo-wav-Jos\u00e9-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                std::to_wstring(::GetTickCount64()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path dir_;
    const std::vector<float> samples_{0.5f, -0.5f, 0.25f, -0.25f};
    const WavSpec spec_{samples_, 44100, 2, std::nullopt, std::nullopt};
};

TEST_F(WindowsWavWriter, OutcomesByWhatTheTargetIs) {
    const Bytes written = encode_wav(spec_);
    struct Case {
        const char* what;
        std::function<bool(const fs::path& dir)> setup;  // false: this system cannot set the case up
        std::optional<DWORD> error;                      // the error whose text comes back; none: written
        std::map<std::wstring, std::string> after;
    };
    const auto old_file = [](const fs::path& dir) {
        write_text(dir / L"loop.wav", "old");
        return true;
    };
    const Case cases[] = {
        {"a new file", [](const fs::path&) { return true; }, std::nullopt, {{L"loop.wav", "new"}}},
        {"an existing file is replaced", old_file, std::nullopt, {{L"loop.wav", "new"}}},
        {"a read-only file stays as it was",
         [&](const fs::path& dir) {
             const fs::path file = dir / L"loop.wav";
             return old_file(dir) && ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY) &&
                    !can_open_for_writing(file);  // Wine run by root lets everyone write
         },
         ERROR_ACCESS_DENIED,
         {{L"loop.wav", "old"}}},
        {"a link is followed: the linked file is replaced, the link stays",
         [](const fs::path& dir) {
             fs::create_directory(dir / L"elsewhere");
             write_text(dir / L"elsewhere" / L"real.wav", "old");
             return ::CreateSymbolicLinkW((dir / L"loop.wav").c_str(),
                                          (dir / L"elsewhere" / L"real.wav").c_str(),
                                          SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
                    is_link(dir / L"loop.wav");  // Wine 8 answers success and makes nothing
         },
         std::nullopt,
         {{L"elsewhere", "dir"}, {L"elsewhere/real.wav", "new"}, {L"loop.wav", "link"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = dir_ / L"case";
        fs::create_directory(dir);
        if (!c.setup(dir)) {
            std::cout << "[ SKIPPED  ] " << c.what << ": this system cannot make the case\n";
        } else {
            const auto result = write_wav(dir / L"loop.wav", spec_);
            if (c.error) {
                ASSERT_FALSE(result.ok());
                EXPECT_EQ(result.message(), std::system_category().message(static_cast<int>(*c.error)));
            } else {
                EXPECT_TRUE(result.ok()) << result.message();
            }
            EXPECT_EQ(listing(dir, written), c.after);  // nothing else: no temporary file left anywhere
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        fs::remove_all(dir);
    }
}

// A path naming a pipe (or a device) opens as the pipe; the write must not go on to put a file there.
TEST_F(WindowsWavWriter, APipeIsNeverWrittenOrReplaced) {
    const std::wstring name = L"\\\\.\\pipe\\tamberlo-wav-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE pipe =
        ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 0, 4096, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    const auto result = write_wav(name, spec_);
    ASSERT_FALSE(result.ok());
    // Refused when the path opened as a pipe, before any temporary file or byte was written.
    EXPECT_EQ(result.message(), "Not a regular file");
    ::CloseHandle(pipe);
}

}  // namespace
}  // namespace lowmoss::dsp
