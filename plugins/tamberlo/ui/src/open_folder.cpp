/*
 * Opens the output folder in the system file browser: the last export's folder when there is one,
 * else the resolved folder setting, created first with any error ignored.
 */
#include "tamberlo/ui/open_folder.hpp"

#include <system_error>

#include "tamberlo/core/path_text.hpp"
#include "tamberlo/ui/file_browser.hpp"

namespace tamberlo::ui {

std::filesystem::path open_folder_target(const EditorState& state, const Settings& settings) {
    if (state.last_export_folder) return *state.last_export_folder;
    return resolve_folder(settings.folder);
}

void open_folder(const EditorState& state, const Settings& settings) {
    const std::filesystem::path target = open_folder_target(state, settings);
    std::error_code ignored;
    std::filesystem::create_directories(target, ignored);
    show_in_file_browser(target);
}

}  // namespace tamberlo::ui
