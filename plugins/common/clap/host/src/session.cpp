/*
 * Ties a module's entry and one plug-in instance to C++ lifetimes. EntrySession calls the entry's
 * init on construction and its paired deinit on destruction only when init succeeded.
 * create_plugin asks that session's factory for an instance bound to a FakeHost, and PluginHandle
 * records which lifecycle calls succeeded so its destructor can undo them in order.
 */
#include "lowmoss/clap/host/session.hpp"

#include <cstring>

namespace lowmoss::clap::host {

EntrySession::EntrySession(const clap_plugin_entry& entry, const char* plugin_path) noexcept : entry_(entry) {
    initialized_ = entry_.init != nullptr && entry_.init(plugin_path);
}

EntrySession::~EntrySession() {
    if (initialized_ && entry_.deinit != nullptr) entry_.deinit();
}

const clap_plugin_factory* EntrySession::factory() const noexcept {
    // Before a successful init, or when the entry has no get_factory, no factory is offered.
    if (!initialized_ || entry_.get_factory == nullptr) return nullptr;
    return static_cast<const clap_plugin_factory*>(entry_.get_factory(CLAP_PLUGIN_FACTORY_ID));
}

PluginHandle::~PluginHandle() {
    if (plugin_ == nullptr) return;
    // Teardown follows the state order the ABI tags require: stop processing, then deactivate,
    // then destroy.
    if (processing_) plugin_->stop_processing(plugin_);
    if (active_) plugin_->deactivate(plugin_);
    plugin_->destroy(plugin_);
}

bool PluginHandle::activate(double sample_rate, uint32_t min_frames, uint32_t max_frames) noexcept {
    const bool ok = plugin_->activate(plugin_, sample_rate, min_frames, max_frames);
    // A failed activate never clears a flag set by an earlier success, so the destructor still
    // deactivates.
    active_ = active_ || ok;
    return ok;
}

void PluginHandle::deactivate() noexcept {
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool PluginHandle::start_processing() noexcept {
    const bool ok = plugin_->start_processing(plugin_);
    processing_ = processing_ || ok;
    return ok;
}

void PluginHandle::stop_processing() noexcept {
    plugin_->stop_processing(plugin_);
    processing_ = false;
}

std::unique_ptr<PluginHandle> create_plugin(const EntrySession& session, const FakeHost& host,
                                            const char* plugin_id) {
    const clap_plugin_factory* factory = session.factory();
    if (factory == nullptr) return nullptr;
    // The instance is wrapped as created; its init is not called here.
    const clap_plugin* plugin = factory->create_plugin(factory, host.clap(), plugin_id);
    if (plugin == nullptr) return nullptr;
    return std::make_unique<PluginHandle>(plugin);
}

}  // namespace lowmoss::clap::host
