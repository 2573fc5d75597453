// What every frame of the editor does before it draws anything.
#pragma once

#include "tamberlo/ui/editor_state.hpp"

namespace tamberlo::ui {

// Frees the previews the audio thread handed back, resets the hint, takes the input peak and the
// newest transport reading (only with a ring), then polls the export and the save job, so that the
// whole frame shows one moment.
void begin_frame(EditorState& state, const EngineHandles& handles);

}  // namespace tamberlo::ui
