// A Windows command line is one string that the started program splits itself; these put one
// argument into it so that the usual splitting (CommandLineToArgvW, the C runtime) gives it back whole.
#pragma once

#include <string>
#include <string_view>

namespace tamberlo::ui {

// The argument in double quotes, with the backslashes that precede a quote (or the closing quote)
// doubled and each quote escaped.
std::wstring quote_argument(std::wstring_view argument);

}  // namespace tamberlo::ui
