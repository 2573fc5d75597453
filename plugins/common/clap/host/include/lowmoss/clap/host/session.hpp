// A plug-in made through a module's entry and factory, destroyed (after deactivation) when dropped.
#pragma once

#include <memory>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/fake_host.hpp"

namespace lowmoss::clap::host {

// Calls entry.init on construction and the matching entry.deinit when dropped.
class EntrySession {
  public:
    EntrySession(const clap_plugin_entry& entry, const char* plugin_path) noexcept;
    ~EntrySession();
    EntrySession(const EntrySession&) = delete;
    EntrySession& operator=(const EntrySession&) = delete;

    bool initialized() const noexcept { return initialized_; }
    const clap_plugin_factory* factory() const noexcept;

  private:
    const clap_plugin_entry& entry_;
    bool initialized_ = false;
};

// Owns a plug-in: stops processing, deactivates and destroys it when dropped. The lifecycle flags
// follow the calls made through it.
class PluginHandle {
  public:
    explicit PluginHandle(const clap_plugin* plugin) noexcept : plugin_(plugin) {}
    ~PluginHandle();
    PluginHandle(const PluginHandle&) = delete;
    PluginHandle& operator=(const PluginHandle&) = delete;

    const clap_plugin* get() const noexcept { return plugin_; }
    const clap_plugin* operator->() const noexcept { return plugin_; }
    explicit operator bool() const noexcept { return plugin_ != nullptr; }

    template <typename Table>
    const Table* extension(const char* id) const noexcept {
        return static_cast<const Table*>(plugin_->get_extension(plugin_, id));
    }

    bool init() noexcept { return plugin_->init(plugin_); }
    bool activate(double sample_rate, uint32_t min_frames, uint32_t max_frames) noexcept;
    void deactivate() noexcept;
    bool start_processing() noexcept;
    void stop_processing() noexcept;
    clap_process_status process(const clap_process& process) noexcept {
        return plugin_->process(plugin_, &process);
    }

  private:
    const clap_plugin* plugin_;
    bool active_ = false;
    bool processing_ = false;
};

// Makes the plug-in `plugin_id` through the session's factory; an empty handle when that fails.
std::unique_ptr<PluginHandle> create_plugin(const EntrySession& session, const FakeHost& host,
                                            const char* plugin_id);

}  // namespace lowmoss::clap::host
