// The plug-in base: the clap_plugin table with one noexcept trampoline per C entry, the lifecycle flags
// (initialized, active, processing), the host's extensions, the plug-in lock and the extensions every
// effect of the family answers the same way (audio-ports, audio-ports-config, params, latency, tail,
// render, remote-controls). A plug-in derives from it and fills the hooks below.
//
// Out-of-order calls from the host are answered with false or CLAP_PROCESS_ERROR, never trusted. No
// exception leaves a trampoline: each catches everything and answers the ABI's failure value.
//
// Thread tags are the ABI's own: [main-thread], [audio-thread], [thread-safe], with the plug-in's
// state where it matters ([main-thread & !active], [audio-thread & active & processing]). Debug
// builds check each entry's tag through the host's thread-check.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/block.hpp"
#include "lowmoss/clap/host.hpp"
#include "lowmoss/clap/params.hpp"
#include "lowmoss/clap/plugin_lock.hpp"
#include "lowmoss/clap/ports.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::clap {

// The editor behind "clap.gui"; defined with the gui extension.
class Editor;

// What a prepared activation holds: built without the plug-in lock, swapped in under it, and destroyed
// after the lock is released together with whatever it took back (an old ring, say). So a re-activation
// while the host processes holds the audio thread back only for the swap.
class Activation {
  public:
    virtual ~Activation() = default;
};

struct PluginSetup {
    const clap_plugin_descriptor* descriptor = nullptr;
    std::vector<PortConfiguration> port_configurations;  // the first is selected at construction
    std::vector<std::shared_ptr<BoolParam>> params;
};

class Plugin {
  public:
    Plugin(const clap_host* host, PluginSetup setup);
    virtual ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    // The table handed to the host; plugin_data points back here.
    const clap_plugin* clap() const noexcept { return &plugin_; }

    // The one checked way back from the host's pointer: NULL unless it is one of ours.
    static Plugin* from(const clap_plugin* plugin) noexcept;

    const Host& host() const noexcept { return host_; }
    const std::vector<std::shared_ptr<BoolParam>>& params() const noexcept { return setup_.params; }
    const PortConfiguration& port_configuration() const noexcept;
    bool is_active() const noexcept { return active_.load(std::memory_order_acquire); }
    bool is_processing() const noexcept { return processing_.load(std::memory_order_acquire); }

    // [main-thread] The re-activation after a loaded state: if the plug-in has been activated before,
    // reactivate_after_load with the current port and buffer configuration; true, doing nothing, when
    // the plug-in was never activated.
    bool reactivate();

    // [active ? audio-thread : main-thread] Applies the parameter-value events of a list (space, type
    // and size checked; unknown ids ignored), from process and flush; never allocates.
    void apply_param_events(const clap_input_events* events) noexcept;

  protected:
    // [main-thread] After the host's extensions have been looked up. False fails the host's init.
    virtual bool on_init() { return true; }

    // [main-thread] Allocates everything a new activation needs, without the plug-in lock. An error
    // fails the host's activate and leaves the previous state as it was.
    virtual Result<std::unique_ptr<Activation>> prepare_activation(const PortConfiguration& ports,
                                                                   const BufferConfig& buffers) = 0;
    // [main-thread] What a loaded state does to an activated plug-in. By default a whole new activation:
    // prepared without the plug-in lock, then committed and reset under it (blocks that arrive
    // meanwhile pass unprocessed). A plug-in that needs less of a load overrides it and takes no lock
    // that the audio thread holds. False when the preparation failed; nothing changed then.
    virtual bool reactivate_after_load(const PortConfiguration& ports, const BufferConfig& buffers);
    // [main-thread] Under the plug-in lock: swaps the prepared state in, leaving what it replaced in
    // `prepared`.
    virtual void commit_activation(Activation& prepared) noexcept = 0;
    // [main-thread & active]
    virtual void on_deactivate() {}
    // [audio-thread & active] Under the plug-in lock; also at every start of processing, and on the
    // main thread right after a re-activation's commit.
    virtual void reset() noexcept = 0;
    // [audio-thread & active & processing] Under the plug-in lock. The block in place: its channels hold
    // the input on entry (see AudioBlock).
    virtual void process(AudioBlock& block, const Transport& transport) noexcept = 0;
    // [main-thread]
    virtual void on_main_thread() {}

    // [thread-safe] Extensions beyond the framework's own and "clap.gui" ("clap.state", say).
    virtual const void* extension(const char* id) noexcept;

    // [main-thread] "clap.state": the state container fills these; a plug-in offers the extension by
    // returning state_extension() from extension().
    virtual bool save_state(const clap_ostream& stream);
    virtual bool load_state(const clap_istream& stream);
    static const clap_plugin_state* state_extension() noexcept;

    // [thread-safe] The editor behind "clap.gui"; NULL when the plug-in has none.
    virtual Editor* editor() noexcept { return nullptr; }

    // The lock under which activation commits, reset and process run; the audio thread only try-locks it.
    PluginLock& plugin_lock() noexcept { return plugin_lock_; }

  private:
    friend struct Trampolines;
    // The gui extension (gui_extension.cpp) reaches the editor.
    friend struct GuiTrampolines;
    friend const void* gui_extension(Plugin& plugin, const char* id) noexcept;

    bool init_plugin();
    bool activate_plugin(double sample_rate, uint32_t min_frames, uint32_t max_frames);
    void deactivate_plugin();
    bool start_processing_plugin() noexcept;
    void stop_processing_plugin() noexcept;
    void reset_plugin() noexcept;
    clap_process_status process_plugin(const clap_process& process) noexcept;
    const void* get_extension_plugin(const char* id) noexcept;
    bool select_configuration(clap_id id) noexcept;
    BoolParam* find_param(clap_id id) const noexcept;
    // Runs the commit / release sequence after a preparation; `then_reset` resets under the same lock.
    bool run_activation(Result<std::unique_ptr<Activation>> prepared, bool then_reset);

    static constexpr uint64_t kMagic = 0x6c6f776d6f737321ull;  // "lowmoss!"
    uint64_t magic_ = kMagic;
    clap_plugin plugin_{};
    Host host_;
    PluginSetup setup_;
    size_t selected_ = 0;
    std::optional<BufferConfig> buffers_;   // the last successful activation's
    std::atomic<float> sample_rate_{0.0f};  // the last activation's, for the transport
    bool initialized_ = false;
    std::atomic<bool> active_{false};
    std::atomic<bool> processing_{false};
    clap_plugin_render_mode render_mode_ = CLAP_RENDER_REALTIME;
    PluginLock plugin_lock_;
    Transport block_transport_;  // [audio-thread] the block's transport, refilled every block
};

}  // namespace lowmoss::clap
