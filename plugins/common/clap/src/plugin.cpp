/*
 * Runs one plug-in instance behind the C table. The constructor copies the shared trampoline table
 * and points it back at the object, from() recovers the object from the host's pointer, and the
 * *_plugin methods keep CLAP's order: init, activate, start processing, then back down. An
 * activation is prepared outside plugin_lock_ and committed under it; the audio side only
 * try-locks that lock, so a commit never makes it wait. extension, save_state and load_state
 * answer nothing and fail here.
 */
#include "lowmoss/clap/plugin.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "lowmoss/numeric.hpp"

namespace lowmoss::clap {

// The C tables, defined with the trampolines.
extern const clap_plugin kPluginTable;

Plugin::Plugin(const clap_host* host, PluginSetup setup) : host_(host), setup_(std::move(setup)) {
    // Each instance copies the table so that desc and plugin_data can differ per instance while
    // the function pointers stay the shared trampolines.
    plugin_ = kPluginTable;
    plugin_.desc = setup_.descriptor;
    plugin_.plugin_data = this;
    // An empty list gets one default configuration, so the list that selected_ indexes is never
    // empty.
    if (setup_.port_configurations.empty()) setup_.port_configurations.push_back(PortConfiguration{});
}

Plugin::~Plugin() {
    // A host that calls through its pointer after destroy reads freed memory, which no check makes
    // safe; clearing the mark at least refuses such a call while the block has not been reused.
    magic_ = 0;
    plugin_.plugin_data = nullptr;
}

Plugin* Plugin::from(const clap_plugin* plugin) noexcept {
    if (plugin == nullptr || plugin->plugin_data == nullptr) return nullptr;
    auto* self = static_cast<Plugin*>(plugin->plugin_data);
    // Both checks are needed: the mark rejects a foreign or destroyed object, and the address
    // check rejects a clap_plugin that merely copied our plugin_data.
    if (self->magic_ != kMagic || &self->plugin_ != plugin) return nullptr;
    return self;
}

const PortConfiguration& Plugin::port_configuration() const noexcept {
    return setup_.port_configurations[selected_];
}

const void* Plugin::extension(const char* id) noexcept {
    (void)id;
    return nullptr;
}

bool Plugin::save_state(const clap_ostream& stream) {
    (void)stream;
    return false;
}

bool Plugin::load_state(const clap_istream& stream) {
    (void)stream;
    return false;
}

bool Plugin::init_plugin() {
    // A second init fails instead of fetching extensions again.
    if (initialized_) return false;
    // Extensions are fetched before on_init so that the hook can already log through the host.
    host_.look_up_extensions();
    initialized_ = true;
    if (!on_init()) {
        // A failed on_init leaves the object uninitialised, so activate_plugin refuses it.
        initialized_ = false;
        return false;
    }
    return true;
}

// A failed preparation is logged and answers false. A successful one is committed under
// plugin_lock_, with reset() under the same lock when then_reset is set. The audio thread only
// try-locks, so it is kept out for no longer than the swap.
bool Plugin::run_activation(Result<std::unique_ptr<Activation>> prepared, bool then_reset) {
    if (!prepared.ok()) {
        host_.write_log(CLAP_LOG_ERROR, prepared.message().c_str());
        return false;
    }
    std::unique_ptr<Activation> activation = std::move(prepared.value());
    // A success that holds no activation is a failure, but nothing is logged for it.
    if (activation == nullptr) return false;
    {
        std::lock_guard lock(plugin_lock_);
        commit_activation(*activation);
        // Resetting before the lock drops means no process block runs between the swap and the
        // reset.
        if (then_reset) reset();
    }
    activation.reset();  // what the commit replaced goes here, with the lock released
    return true;
}

bool Plugin::activate_plugin(double sample_rate, uint32_t min_frames, uint32_t max_frames) {
    // Requires a finished init; activating twice without deactivate_plugin in between fails.
    if (!initialized_ || is_active()) return false;
    // Zero, negative, infinite and NaN rates are refused before anything is prepared.
    if (!std::isfinite(sample_rate) || !(sample_rate > 0.0)) return false;
    const BufferConfig buffers{sample_rate, min_frames, max_frames, render_mode_};
    // A failed activation leaves buffers_, the rate and active_ untouched; they change only after
    // the commit.
    if (!run_activation(prepare_activation(port_configuration(), buffers), false)) return false;
    buffers_ = buffers;
    // The rate is stored before active_'s release store, so a reader that loads active_ with
    // acquire and sees true also sees this rate.
    sample_rate_.store(narrow_to_float(sample_rate), std::memory_order_relaxed);
    active_.store(true, std::memory_order_release);
    return true;
}

// Unlike activate_plugin, this neither checks nor changes active_, buffers_ or the rate; it
// rebuilds for the given ports and buffers and resets after the commit.
bool Plugin::reactivate_after_load(const PortConfiguration& ports, const BufferConfig& buffers) {
    return run_activation(prepare_activation(ports, buffers), true);
}

bool Plugin::reactivate() {
    // With no buffer configuration yet there is no activation to rebuild, and that counts as
    // success.
    if (!buffers_.has_value()) return true;
    return reactivate_after_load(port_configuration(), *buffers_);
}

void Plugin::deactivate_plugin() {
    if (!is_active()) return;
    // processing_ drops before active_, so a reader that finds processing set still finds active
    // set.
    processing_.store(false, std::memory_order_release);
    active_.store(false, std::memory_order_release);
    // on_deactivate runs only when the plug-in was active.
    on_deactivate();
}

bool Plugin::start_processing_plugin() noexcept {
    if (!is_active() || is_processing()) return false;
    {
        // A re-activation holding the lock resets on its own.
        std::unique_lock lock(plugin_lock_, std::try_to_lock);
        if (lock.owns_lock()) reset();
    }
    processing_.store(true, std::memory_order_release);
    return true;
}

void Plugin::stop_processing_plugin() noexcept {
    processing_.store(false, std::memory_order_release);
}

void Plugin::reset_plugin() noexcept {
    if (!is_active()) return;
    std::unique_lock lock(plugin_lock_, std::try_to_lock);
    // A busy lock means a re-activation is committing and will reset on its own, so the reset is
    // skipped rather than waited for.
    if (lock.owns_lock()) reset();
}

bool Plugin::select_configuration(clap_id id) noexcept {
    // The configuration is fixed while active, since the running activation was prepared for the
    // selected ports.
    if (is_active()) return false;
    for (size_t i = 0; i < setup_.port_configurations.size(); ++i) {
        // The first configuration with a matching id wins; an unknown id keeps the previous
        // selection.
        if (setup_.port_configurations[i].id == id) {
            selected_ = i;
            return true;
        }
    }
    return false;
}

BoolParam* Plugin::find_param(clap_id id) const noexcept {
    for (const auto& param : setup_.params)
        if (param != nullptr && param->id() == id) return param.get();
    return nullptr;
}

}  // namespace lowmoss::clap
