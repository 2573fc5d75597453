// The plug-in's "clap.state": the framework's container around TamberloParams' persisted fields.
#include <cstring>

#include "lowmoss/clap/plugin_state.hpp"
#include "tamberlo/plugin/clap_plugin.hpp"

namespace tamberlo {

// Answers "clap.state" with the framework's state table and passes every other id, a null one
// included, to the base class.
const void* TamberloClapPlugin::extension(const char* id) noexcept {
    if (id != nullptr && std::strcmp(id, CLAP_EXT_STATE) == 0) return state_extension();
    return Plugin::extension(id);
}

// Saves the fields as they stand at the call.
bool TamberloClapPlugin::save_state(const clap_ostream& stream) {
    return lowmoss::clap::save_plugin_state(*this, shell_->params()->save_fields(), stream);
}

// The framework's loader reads its container and hands the persisted fields to restore_fields,
// which applies each field it can read.
bool TamberloClapPlugin::load_state(const clap_istream& stream) {
    TamberloParams& params = *shell_->params();
    return lowmoss::clap::load_plugin_state(
        *this, stream,
        [&params](const lowmoss::clap::PersistedFields& fields) { params.restore_fields(fields); });
}

}  // namespace tamberlo
