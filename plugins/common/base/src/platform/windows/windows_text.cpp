/*
 * Converts between UTF-8 and UTF-16 with MultiByteToWideChar and WideCharToMultiByte, each called
 * twice: first with no buffer to learn the length, then to fill a string of exactly that size.
 * error_text gets the system sentence from FormatMessageW as UTF-16, trims its tail and passes it
 * through utf8_from_utf16, so the text never goes through the code page. Empty input, input longer
 * than INT_MAX, or a conversion that reports no length gives an empty string.
 */
#include <windows.h>

#include <limits>

#include "lowmoss/windows_text.hpp"

namespace lowmoss::windows {

std::wstring utf16_from_utf8(std::string_view text) {
    // The API takes int lengths, so a longer input gives an empty string instead of a truncated
    // cast.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    // Passing the size instead of -1 means no terminating NUL is counted or written, so the string
    // holds only the converted characters.
    const int size = static_cast<int>(text.size());
    // Without MB_ERR_INVALID_CHARS the conversion replaces ill-formed bytes with U+FFFD.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string utf8_from_utf16(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int size = static_cast<int>(text.size());
    // For CP_UTF8 the default-character arguments must be null, hence the two nullptr.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string error_text(unsigned long code) {
    wchar_t* buffer = nullptr;
    // ALLOCATE_BUFFER makes the system allocate the text and store its pointer into buffer, hence
    // the cast of &buffer. IGNORE_INSERTS leaves %1-style placeholders as they are.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // On failure FormatMessageW returns 0 and buffer stays null, so the view is empty.
    std::wstring_view message(buffer != nullptr ? buffer : L"", buffer != nullptr ? length : 0);
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.')) {
        message.remove_suffix(1);
    }
    std::string text = utf8_from_utf16(message);
    // Freed only after the conversion, because message still views this buffer.
    if (buffer != nullptr) ::LocalFree(buffer);
    // With no system text, code 5 gives "Windows error 5".
    if (text.empty()) text = "Windows error " + std::to_string(code);
    return text;
}

}  // namespace lowmoss::windows
