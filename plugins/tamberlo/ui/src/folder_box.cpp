/*
 * Fills an empty folder box with the resolved output folder as UTF-8 text, leaving typed text
 * untouched.
 */
#include "tamberlo/ui/folder_box.hpp"

#include "tamberlo/core/path_text.hpp"

namespace tamberlo::ui {

void refill_folder_text(EditorState& state, const Settings& settings) {
    if (state.folder_text.empty()) state.folder_text = utf8_from_path(resolve_folder(settings.folder));
}

}  // namespace tamberlo::ui
