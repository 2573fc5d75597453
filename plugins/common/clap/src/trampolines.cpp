// One static trampoline per C entry point. Each reaches its object through guarded_entry, which
// answers the ABI's failure value for a pointer that is not ours or when anything throws, and checks
// the entry's thread tag in debug builds.
#include <cstring>

#include "guarded_entry.hpp"
#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {

namespace {

// Both ids must be non-null: the get_extension trampoline refuses a null id before
// get_extension_plugin calls this, and the CLAP_EXT ids are string literals.
bool same_id(const char* a, const char* b) noexcept {
    return std::strcmp(a, b) == 0;
}

}  // namespace

// Each C callback is a static member, next to the extension tables built from them. The members
// reach Plugin members such as setup_ and render_mode_ directly, and each wraps its body in
// guarded_entry.
struct Trampolines {
    // clap_plugin ------------------------------------------------------------------------------------
    static bool LOWMOSS_CLAP_ABI init(const clap_plugin* plugin) noexcept {
        // Tagged any so that guarded_entry checks no thread before the host extensions have been
        // fetched; the main-thread check follows inside, and a failed or throwing init answers
        // false.
        return guarded_entry(plugin, ThreadTag::any, "init", false, [](Plugin& self) {
            const bool initialized = self.init_plugin();
            // The host's thread-check is known only once init has looked it up.
            check_thread(self, ThreadTag::main, "init");
            return initialized;
        });
    }
    static void LOWMOSS_CLAP_ABI destroy(const clap_plugin* plugin) noexcept {
        // The destructor clears the mark that from() checks, so the host must not call through
        // this pointer afterwards.
        guarded_entry(plugin, ThreadTag::main, "destroy", [](Plugin& self) { delete &self; });
    }
    static bool LOWMOSS_CLAP_ABI activate(const clap_plugin* plugin, double sample_rate, uint32_t min_frames,
                                          uint32_t max_frames) noexcept {
        // Capturing by reference is fine here, since guarded_entry runs the lambda before this
        // call returns.
        return guarded_entry(plugin, ThreadTag::main, "activate", false, [&](Plugin& self) {
            return self.activate_plugin(sample_rate, min_frames, max_frames);
        });
    }
    static void LOWMOSS_CLAP_ABI deactivate(const clap_plugin* plugin) noexcept {
        guarded_entry(plugin, ThreadTag::main, "deactivate", [](Plugin& self) { self.deactivate_plugin(); });
    }
    static bool LOWMOSS_CLAP_ABI start_processing(const clap_plugin* plugin) noexcept {
        // start_processing, stop_processing and reset carry the audio tag, matching the thread
        // CLAP calls them on.
        return guarded_entry(plugin, ThreadTag::audio, "start_processing", false,
                             [](Plugin& self) { return self.start_processing_plugin(); });
    }
    static void LOWMOSS_CLAP_ABI stop_processing(const clap_plugin* plugin) noexcept {
        guarded_entry(plugin, ThreadTag::audio, "stop_processing",
                      [](Plugin& self) { self.stop_processing_plugin(); });
    }
    static void LOWMOSS_CLAP_ABI reset(const clap_plugin* plugin) noexcept {
        // If a re-activation holds the lock, reset_plugin skips the reset, because the
        // re-activation resets on its own.
        guarded_entry(plugin, ThreadTag::audio, "reset", [](Plugin& self) { self.reset_plugin(); });
    }
    static clap_process_status LOWMOSS_CLAP_ABI process(const clap_plugin* plugin,
                                                        const clap_process* process) noexcept {
        // A pointer that is not ours and a null process both answer CLAP_PROCESS_ERROR; neither
        // touches any audio buffer.
        return guarded_entry(plugin, ThreadTag::audio, "process", clap_process_status{CLAP_PROCESS_ERROR},
                             [process](Plugin& self) {
                                 return process != nullptr ? self.process_plugin(*process)
                                                           : clap_process_status{CLAP_PROCESS_ERROR};
                             });
    }
    static const void* LOWMOSS_CLAP_ABI get_extension(const clap_plugin* plugin, const char* id) noexcept {
        // The return type is spelled out for both the template and the lambda, so the nullptr
        // fallback and the table pointers share one type.
        return guarded_entry<const void*>(plugin, ThreadTag::any, "get_extension", nullptr,
                                          [id](Plugin& self) -> const void* {
                                              // A null id gives null here, so same_id never sees
                                              // one.
                                              return id != nullptr ? self.get_extension_plugin(id) : nullptr;
                                          });
    }
    static void LOWMOSS_CLAP_ABI on_main_thread(const clap_plugin* plugin) noexcept {
        // This is the callback that the host schedules after Host::request_callback.
        guarded_entry(plugin, ThreadTag::main, "on_main_thread", [](Plugin& self) { self.on_main_thread(); });
    }

    // "clap.audio-ports" -------------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI ports_count(const clap_plugin* plugin, bool is_input) noexcept {
        (void)is_input;
        // One port in each direction; is_input is ignored, since input and output share one
        // description.
        return guarded_entry(plugin, ThreadTag::main, "audio-ports.count", 0u, [](Plugin&) { return 1u; });
    }
    static bool LOWMOSS_CLAP_ABI ports_get(const clap_plugin* plugin, uint32_t index, bool is_input,
                                           clap_audio_port_info* info) noexcept {
        (void)is_input;
        return guarded_entry(plugin, ThreadTag::main, "audio-ports.get", false, [&](Plugin& self) {
            // Only index 0 exists, and a null info or any other index fails.
            if (info == nullptr || index != 0) return false;
            // The width comes from the selected configuration, so it follows select_configuration.
            describe_main_port(self.port_configuration(), *info);
            return true;
        });
    }

    // "clap.audio-ports-config" ------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI configs_count(const clap_plugin* plugin) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "audio-ports-config.count", 0u, [](Plugin& self) {
            // Never zero: the constructor adds a default configuration when the list is empty.
            return static_cast<uint32_t>(self.setup_.port_configurations.size());
        });
    }
    static bool LOWMOSS_CLAP_ABI configs_get(const clap_plugin* plugin, uint32_t index,
                                             clap_audio_ports_config* config) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "audio-ports-config.get", false, [&](Plugin& self) {
            // The index is bounded by the list size, so an index equal to the count fails.
            if (config == nullptr || index >= self.setup_.port_configurations.size()) return false;
            // Describes the configuration at that index, not the selected one, so the host can
            // list every choice.
            describe(self.setup_.port_configurations[index], *config);
            return true;
        });
    }
    static bool LOWMOSS_CLAP_ABI configs_select(const clap_plugin* plugin, clap_id id) noexcept {
        // Fails while active or for an unknown id, as select_configuration decides.
        return guarded_entry(plugin, ThreadTag::main, "audio-ports-config.select", false,
                             [id](Plugin& self) { return self.select_configuration(id); });
    }

    // "clap.params" ------------------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI params_count(const clap_plugin* plugin) noexcept {
        // The count includes any null entries, for which get_info below then answers false.
        return guarded_entry(plugin, ThreadTag::main, "params.count", 0u,
                             [](Plugin& self) { return static_cast<uint32_t>(self.setup_.params.size()); });
    }
    static bool LOWMOSS_CLAP_ABI params_get_info(const clap_plugin* plugin, uint32_t index,
                                                 clap_param_info* info) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "params.get_info", false, [&](Plugin& self) {
            // The index runs over the same list the count came from.
            if (info == nullptr || index >= self.setup_.params.size()) return false;
            const auto& param = self.setup_.params[index];
            if (param == nullptr) return false;
            param->describe(*info);
            return true;
        });
    }
    static bool LOWMOSS_CLAP_ABI params_get_value(const clap_plugin* plugin, clap_id id,
                                                  double* value) noexcept {
        // The stored value is reported through BoolParam::to_double, the same mapping describe
        // uses for the default value.
        return guarded_entry(plugin, ThreadTag::main, "params.get_value", false, [&](Plugin& self) {
            if (value == nullptr) return false;
            const BoolParam* param = self.find_param(id);
            if (param == nullptr) return false;
            *value = BoolParam::to_double(param->value());
            return true;
        });
    }
    static bool LOWMOSS_CLAP_ABI params_value_to_text(const clap_plugin* plugin, clap_id id, double value,
                                                      char* display, uint32_t size) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "params.value_to_text", false, [&](Plugin& self) {
            // The id must name a known parameter, even though the text depends only on the value.
            if (display == nullptr || size == 0 || self.find_param(id) == nullptr) return false;
            // The value is read like any host value: 0.7 gives on, and NaN fails.
            const auto on = BoolParam::from_double(value);
            if (!on.has_value()) return false;
            const char* text = BoolParam::to_text(*on);
            const size_t length = std::strlen(text);
            // Fails rather than truncates: a text of length 3 needs size 4 with its terminator, so
            // size 3 fails.
            if (length + 1 > size) return false;
            // Copies the terminator along with the text.
            std::memcpy(display, text, length + 1);
            return true;
        });
    }
    static bool LOWMOSS_CLAP_ABI params_text_to_value(const clap_plugin* plugin, clap_id id,
                                                      const char* display, double* value) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "params.text_to_value", false, [&](Plugin& self) {
            if (display == nullptr || value == nullptr || self.find_param(id) == nullptr) return false;
            // Accepts on, off, 1 and 0, with the words in any case, so "ON" gives the on value and
            // "yes" fails.
            const auto on = BoolParam::from_text(display);
            if (!on.has_value()) return false;
            *value = BoolParam::to_double(*on);
            return true;
        });
    }
    static void LOWMOSS_CLAP_ABI params_flush(const clap_plugin* plugin, const clap_input_events* in,
                                              const clap_output_events* out) noexcept {
        (void)out;
        // Applies the events directly to the parameters; nothing is written to the output queue.
        guarded_entry(plugin, ThreadTag::audio_when_active, "params.flush",
                      [in](Plugin& self) { self.apply_param_events(in); });
    }

    // "clap.latency", "clap.tail", "clap.render", "clap.remote-controls/2" ------------------------------
    static uint32_t LOWMOSS_CLAP_ABI latency_get(const clap_plugin* plugin) noexcept {
        // No latency and no tail are ever reported, whatever the plug-in is.
        return guarded_entry(plugin, ThreadTag::main, "latency.get", 0u, [](Plugin&) { return 0u; });
    }
    static uint32_t LOWMOSS_CLAP_ABI tail_get(const clap_plugin* plugin) noexcept {
        return guarded_entry(plugin, ThreadTag::main_or_audio, "tail.get", 0u, [](Plugin&) { return 0u; });
    }
    static bool LOWMOSS_CLAP_ABI render_has_hard_realtime_requirement(const clap_plugin* plugin) noexcept {
        // Never claims a hard realtime requirement, so the host is free to render offline.
        return guarded_entry(plugin, ThreadTag::main, "render.has_hard_realtime_requirement", false,
                             [](Plugin&) { return false; });
    }
    static bool LOWMOSS_CLAP_ABI render_set(const clap_plugin* plugin,
                                            clap_plugin_render_mode mode) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "render.set", false, [mode](Plugin& self) {
            // Only the two defined modes are stored; the mode takes effect at the next
            // activate_plugin, which copies render_mode_ into the BufferConfig.
            if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE) return false;
            self.render_mode_ = mode;
            return true;
        });
    }
    static uint32_t LOWMOSS_CLAP_ABI remote_controls_count(const clap_plugin* plugin) noexcept {
        // No remote-control pages are offered, so get below always fails.
        return guarded_entry(plugin, ThreadTag::main, "remote-controls.count", 0u,
                             [](Plugin&) { return 0u; });
    }
    static bool LOWMOSS_CLAP_ABI remote_controls_get(const clap_plugin* plugin, uint32_t,
                                                     clap_remote_controls_page*) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "remote-controls.get", false,
                             [](Plugin&) { return false; });
    }

    // "clap.state" -------------------------------------------------------------------------------------
    static bool LOWMOSS_CLAP_ABI state_save(const clap_plugin* plugin, const clap_ostream* stream) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "state.save", false, [stream](Plugin& self) {
            // A stream without a write callback fails here before save_state sees it; write_all
            // checks it again.
            if (stream == nullptr || stream->write == nullptr) return false;
            return self.save_state(*stream);
        });
    }
    static bool LOWMOSS_CLAP_ABI state_load(const clap_plugin* plugin, const clap_istream* stream) noexcept {
        return guarded_entry(plugin, ThreadTag::main, "state.load", false, [stream](Plugin& self) {
            // Likewise, a stream without a read callback fails before load_state runs.
            if (stream == nullptr || stream->read == nullptr) return false;
            return self.load_state(*stream);
        });
    }

    // The tables are static constexpr, so every instance hands the host the same addresses and no
    // table outlives or depends on an instance.
    static constexpr clap_plugin_audio_ports audio_ports{&ports_count, &ports_get};
    static constexpr clap_plugin_audio_ports_config audio_ports_config{&configs_count, &configs_get,
                                                                       &configs_select};
    static constexpr clap_plugin_params params{&params_count,         &params_get_info,
                                               &params_get_value,     &params_value_to_text,
                                               &params_text_to_value, &params_flush};
    static constexpr clap_plugin_latency latency{&latency_get};
    static constexpr clap_plugin_tail tail{&tail_get};
    static constexpr clap_plugin_render render{&render_has_hard_realtime_requirement, &render_set};
    static constexpr clap_plugin_remote_controls remote_controls{&remote_controls_count,
                                                                 &remote_controls_get};
    static constexpr clap_plugin_state state{&state_save, &state_load};
};

// The shared template that Plugin's constructor copies; desc and plugin_data stay null here and
// are set per instance.
extern const clap_plugin kPluginTable = {
    nullptr,
    nullptr,
    &Trampolines::init,
    &Trampolines::destroy,
    &Trampolines::activate,
    &Trampolines::deactivate,
    &Trampolines::start_processing,
    &Trampolines::stop_processing,
    &Trampolines::reset,
    &Trampolines::process,
    &Trampolines::get_extension,
    &Trampolines::on_main_thread,
};

// Built-in extensions come first, then the GUI's, then whatever extension() adds;
// Plugin::extension answers null, so an unknown id gives null.
const void* Plugin::get_extension_plugin(const char* id) noexcept {
    if (same_id(id, CLAP_EXT_AUDIO_PORTS)) return &Trampolines::audio_ports;
    if (same_id(id, CLAP_EXT_AUDIO_PORTS_CONFIG)) return &Trampolines::audio_ports_config;
    if (same_id(id, CLAP_EXT_PARAMS)) return &Trampolines::params;
    if (same_id(id, CLAP_EXT_LATENCY)) return &Trampolines::latency;
    if (same_id(id, CLAP_EXT_TAIL)) return &Trampolines::tail;
    if (same_id(id, CLAP_EXT_RENDER)) return &Trampolines::render;
    // The current remote-controls id and its compat id get the same table.
    if (same_id(id, CLAP_EXT_REMOTE_CONTROLS) || same_id(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
        return &Trampolines::remote_controls;
    // A non-null answer from gui_extension wins over extension().
    if (const void* gui = gui_extension(*this, id)) return gui;
    return extension(id);
}

// get_extension_plugin never offers this table; a caller gets it only through this method.
const clap_plugin_state* Plugin::state_extension() noexcept {
    return &Trampolines::state;
}

}  // namespace lowmoss::clap
