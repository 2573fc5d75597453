/*
 * Builds the parameter record: one bypass switch, off at start and flagged as bypass, stepped and
 * automatable, plus a shared editor size starting at kInitialEditorSize. create() shares the
 * record so parameter_list() can alias handles into it.
 */
#include "tamberlo/plugin/params.hpp"

namespace tamberlo {

TamberloParams::TamberloParams()
    : bypass("bypass", "Bypass", false,
             CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE),
      editor_size(std::make_shared<lowmoss::clap::EditorSize>(kInitialEditorSize)) {}

std::shared_ptr<TamberloParams> TamberloParams::create() {
    return std::make_shared<TamberloParams>();
}

std::vector<std::shared_ptr<lowmoss::clap::BoolParam>> TamberloParams::parameter_list(
    const std::shared_ptr<TamberloParams>& params) {
    // Aliasing handles: each one keeps the whole record alive.
    return {std::shared_ptr<lowmoss::clap::BoolParam>(params, &params->bypass)};
}

}  // namespace tamberlo
