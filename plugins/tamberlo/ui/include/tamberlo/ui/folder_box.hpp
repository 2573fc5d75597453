// The FOLDER box's text when it is left empty.
#pragma once

#include "tamberlo/core/settings.hpp"
#include "tamberlo/ui/editor_state.hpp"

namespace tamberlo::ui {

// Fills an empty FOLDER box with the folder exports go to.
void refill_folder_text(EditorState& state, const Settings& settings);

}  // namespace tamberlo::ui
