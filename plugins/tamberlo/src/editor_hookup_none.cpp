// A build without the editor offers no "clap.gui": the plug-in has no editor object.
#include "tamberlo/plugin/editor_hookup.hpp"

#if !TAMBERLO_HAS_GUI
namespace tamberlo {

std::unique_ptr<lowmoss::clap::Editor> create_editor(std::shared_ptr<TamberloParams>,
                                                     std::shared_ptr<SharedState>,
                                                     const lowmoss::clap::Host&) {
    return nullptr;
}

void wait_for_editor_workers() {}

}  // namespace tamberlo
#endif
