// OPEN FOLDER on Windows: Explorer on the folder, started directly (no shell) and not waited for.
#include "tamberlo/ui/file_browser.hpp"

#include <windows.h>

#include <string>
#include <system_error>

#include "platform/windows/command_line.hpp"

namespace tamberlo::ui {

namespace {

// Explorer from the Windows folder by its full name: a bare "explorer" would be searched for in the
// host's own folder and the current directory first.
std::wstring explorer_path() {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(folder, length);
    if (path.back() != L'\\') path.push_back(L'\\');
    return path + L"explorer.exe";
}

}  // namespace

bool show_in_file_browser(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::absolute(folder, error).lexically_normal();
    if (error || !std::filesystem::is_directory(target, error)) return false;
    target.make_preferred();
    // "C:\Takes\" and "C:\Takes" are one folder; only a root keeps its separator.
    std::wstring argument = target.native();
    while (argument.size() > 1 && argument.back() == L'\\' && target.root_path().native() != argument) {
        argument.pop_back();
    }

    const std::wstring program = explorer_path();
    if (program.empty()) return false;
    // One argument: the folder, quoted, so a name with spaces or an ampersand stays a name.
    std::wstring command_line = quote_argument(program) + L" " + quote_argument(argument);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No handles inherited: the host's files, pipes and devices stay out of the child.
    if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    // Not waited for: the handles go at once and Explorer lives on by itself.
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace tamberlo::ui
