#include "lowmoss/clap/plugin_state.hpp"

namespace lowmoss::clap {

bool save_plugin_state(const Plugin& plugin, const PersistedFields& fields, const clap_ostream& stream) {
    StateContents contents;
    const clap_plugin_descriptor* descriptor = plugin.clap()->desc;
    if (descriptor != nullptr && descriptor->version != nullptr) contents.version = descriptor->version;
    for (const auto& param : plugin.params()) contents.bool_params.emplace_back(param->key(), param->value());
    contents.fields = fields;
    const auto written = write_state(&stream, contents);
    if (!written.ok()) {
        // Logged like a failed activation: the host's answer is only false.
        plugin.host().write_log(CLAP_LOG_ERROR, ("Saving the state failed: " + written.message()).c_str());
        return false;
    }
    return true;
}

bool load_plugin_state(Plugin& plugin, const clap_istream& stream,
                       const std::function<void(const PersistedFields&)>& restore_fields) {
    auto contents = read_state(&stream);
    if (!contents) {
        plugin.host().write_log(CLAP_LOG_ERROR, ("Loading the state failed: " + contents.message()).c_str());
        return false;
    }
    for (const auto& [id, value] : contents->bool_params) {
        for (const auto& param : plugin.params()) {
            if (param->key() == id) param->set(value);
        }
    }
    // The host shows parameter values it read before the load: tell it they may have changed.
    if (!contents->bool_params.empty()) plugin.host().rescan_params(CLAP_PARAM_RESCAN_VALUES);
    if (restore_fields) restore_fields(contents->fields);
    // A failed re-activation keeps the previous activation running with the loaded values; the
    // load itself has been applied, so the host is not told otherwise.
    (void)plugin.reactivate();
    return true;
}

}  // namespace lowmoss::clap
