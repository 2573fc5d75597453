// Shows a folder in the desktop's file browser (a platform file holds each side).
#pragma once

#include <filesystem>

namespace tamberlo::ui {

// Starts the file browser on `folder` (made absolute) as its one argument, never through a shell,
// and only when it names a directory. Does not wait for the browser; returns whether one was started.
bool show_in_file_browser(const std::filesystem::path& folder);

}  // namespace tamberlo::ui
