// Text at the edges of the Windows API: its wide strings are UTF-16, ours are UTF-8, and so are its
// error sentences here (std::system_category gives them in the system's code page, which a French
// "Accès refusé" does not survive on its way to the editor). Windows builds only.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace lowmoss::windows {

// UTF-8 to UTF-16; an ill-formed sequence becomes U+FFFD instead of an error.
std::wstring utf16_from_utf8(std::string_view text);

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_utf16(std::wstring_view text);

// The system's own sentence for a GetLastError() code, in UTF-8, without the trailing line break.
std::string error_text(unsigned long code);

}  // namespace lowmoss::windows

#endif
