// OPEN FOLDER: where it leads and how it gets there.
#pragma once

#include <filesystem>

#include "tamberlo/core/settings.hpp"
#include "tamberlo/ui/editor_state.hpp"

namespace tamberlo::ui {

// OPEN FOLDER: the last export's folder, else the output folder; created if missing (failures
// ignored), then shown in the platform's file browser without waiting for it.
std::filesystem::path open_folder_target(const EditorState& state, const Settings& settings);
void open_folder(const EditorState& state, const Settings& settings);

}  // namespace tamberlo::ui
