// The editor's two steps behind the framework's ImGui adapter: the build step once per opened
// window, the update step every frame.
#pragma once

#include <memory>

#include "imgui.h"
#include "lowmoss/clap/host.hpp"
#include "lowmoss/ui/editor.hpp"
#include "tamberlo/plugin/params.hpp"
#include "tamberlo/plugin/shared_state.hpp"
#include "tamberlo/ui/editor_state.hpp"

namespace tamberlo {

// What the update step holds for its whole life.
struct EditorLinks {
    std::shared_ptr<TamberloParams> params;
    std::shared_ptr<SharedState> shared;
    const lowmoss::clap::Host* host = nullptr;  // the plug-in's; never NULL once made
};

// The editor state and its links, owned by the editor object.
struct EditorObject {
    ui::EditorState state;
    EditorLinks links;
};

// [main-thread] Once per opened window, before its first frame: the family's theme.
void setup_editor(ImGuiContext& context, ui::EditorState& state);

// [main-thread] One frame: handles, settings in, body in the resizable container, settings out
// when a field changed (then the host is told its state changed), a repaint within 50 ms.
void update_editor(lowmoss::ui::Frame& frame, ui::EditorState& state, const EditorLinks& links);

}  // namespace tamberlo
