// The plug-in's editor, made once with the plug-in (not when a window opens): its state, the takes
// and the status, lives as long as the instance; and the module's wait for the editor's workers.
// Free of any toolkit header, so that the shell includes it in builds without the editor too.
#pragma once

#include <memory>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/host.hpp"
#include "tamberlo/plugin/params.hpp"
#include "tamberlo/plugin/shared_state.hpp"

namespace tamberlo {

// [main-thread] The editor for the framework's gui extension; NULL in a build without the editor.
// Holds the params and the shared state for its whole life; `host` must outlive it (the plug-in's).
std::unique_ptr<lowmoss::clap::Editor> create_editor(std::shared_ptr<TamberloParams> params,
                                                     std::shared_ptr<SharedState> shared,
                                                     const lowmoss::clap::Host& host);

// [main-thread] Waits until the editor's export and save workers, which run code of this module, have
// finished: at most five seconds, so that a stuck disk never hangs the host. Nothing to wait for in
// a build without the editor.
void wait_for_editor_workers();

}  // namespace tamberlo
