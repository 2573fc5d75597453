// One static trampoline per C entry point. Each finds its object through Plugin::from, answers the
// ABI's failure value when that fails or anything throws, and otherwise calls the plug-in.
#include <cstring>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {

namespace {

template <typename Result, typename Call>
Result guarded(Result failure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

template <typename Call>
void guarded_void(Call&& call) noexcept {
    try {
        call();
    } catch (...) {
    }
}

bool same_id(const char* a, const char* b) noexcept {
    return std::strcmp(a, b) == 0;
}

}  // namespace

// Debug builds check each call's thread tag through the host's thread-check and tell the host when
// it calls from the wrong thread; release builds trust the host.
#ifndef NDEBUG
#define LOWMOSS_CHECK_THREAD(self, expected, what)                                                    \
    do {                                                                                              \
        if (!(self)->host_.expected())                                                                \
            (self)->host_.write_log(CLAP_LOG_HOST_MISBEHAVING, what " called from the wrong thread"); \
    } while (false)
#else
#define LOWMOSS_CHECK_THREAD(self, expected, what) \
    do {                                           \
    } while (false)
#endif

struct Trampolines {
    // clap_plugin ------------------------------------------------------------------------------------
    static bool LOWMOSS_CLAP_ABI init(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return false;
        LOWMOSS_CHECK_THREAD(self, is_main_thread, "init");
        return guarded(false, [&] { return self->init_plugin(); });
    }
    static void LOWMOSS_CLAP_ABI destroy(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        guarded_void([&] { delete self; });
    }
    static bool LOWMOSS_CLAP_ABI activate(const clap_plugin* plugin, double sample_rate, uint32_t min_frames,
                                          uint32_t max_frames) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return false;
        LOWMOSS_CHECK_THREAD(self, is_main_thread, "activate");
        return guarded(false, [&] { return self->activate_plugin(sample_rate, min_frames, max_frames); });
    }
    static void LOWMOSS_CLAP_ABI deactivate(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        LOWMOSS_CHECK_THREAD(self, is_main_thread, "deactivate");
        guarded_void([&] { self->deactivate_plugin(); });
    }
    static bool LOWMOSS_CLAP_ABI start_processing(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return false;
        LOWMOSS_CHECK_THREAD(self, is_audio_thread, "start_processing");
        return self->start_processing_plugin();
    }
    static void LOWMOSS_CLAP_ABI stop_processing(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        LOWMOSS_CHECK_THREAD(self, is_audio_thread, "stop_processing");
        self->stop_processing_plugin();
    }
    static void LOWMOSS_CLAP_ABI reset(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        LOWMOSS_CHECK_THREAD(self, is_audio_thread, "reset");
        self->reset_plugin();
    }
    static clap_process_status LOWMOSS_CLAP_ABI process(const clap_plugin* plugin,
                                                        const clap_process* process) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || process == nullptr) return CLAP_PROCESS_ERROR;
        LOWMOSS_CHECK_THREAD(self, is_audio_thread, "process");
        return self->process_plugin(*process);
    }
    static const void* LOWMOSS_CLAP_ABI get_extension(const clap_plugin* plugin, const char* id) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || id == nullptr) return nullptr;
        return self->get_extension_plugin(id);
    }
    static void LOWMOSS_CLAP_ABI on_main_thread(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        LOWMOSS_CHECK_THREAD(self, is_main_thread, "on_main_thread");
        guarded_void([&] { self->on_main_thread(); });
    }

    // "clap.audio-ports" -------------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI ports_count(const clap_plugin* plugin, bool is_input) noexcept {
        (void)is_input;
        return Plugin::from(plugin) != nullptr ? 1u : 0u;
    }
    static bool LOWMOSS_CLAP_ABI ports_get(const clap_plugin* plugin, uint32_t index, bool is_input,
                                           clap_audio_port_info* info) noexcept {
        (void)is_input;
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || info == nullptr || index != 0) return false;
        describe_main_port(self->port_configuration(), *info);
        return true;
    }

    // "clap.audio-ports-config" ------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI configs_count(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        return self != nullptr ? static_cast<uint32_t>(self->setup_.port_configurations.size()) : 0u;
    }
    static bool LOWMOSS_CLAP_ABI configs_get(const clap_plugin* plugin, uint32_t index,
                                             clap_audio_ports_config* config) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || config == nullptr || index >= self->setup_.port_configurations.size())
            return false;
        describe(self->setup_.port_configurations[index], *config);
        return true;
    }
    static bool LOWMOSS_CLAP_ABI configs_select(const clap_plugin* plugin, clap_id id) noexcept {
        Plugin* self = Plugin::from(plugin);
        return self != nullptr && self->select_configuration(id);
    }

    // "clap.params" ------------------------------------------------------------------------------------
    static uint32_t LOWMOSS_CLAP_ABI params_count(const clap_plugin* plugin) noexcept {
        Plugin* self = Plugin::from(plugin);
        return self != nullptr ? static_cast<uint32_t>(self->setup_.params.size()) : 0u;
    }
    static bool LOWMOSS_CLAP_ABI params_get_info(const clap_plugin* plugin, uint32_t index,
                                                 clap_param_info* info) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || info == nullptr || index >= self->setup_.params.size()) return false;
        const auto& param = self->setup_.params[index];
        if (param == nullptr) return false;
        param->describe(*info);
        return true;
    }
    static bool LOWMOSS_CLAP_ABI params_get_value(const clap_plugin* plugin, clap_id id,
                                                  double* value) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || value == nullptr) return false;
        const BoolParam* param = self->find_param(id);
        if (param == nullptr) return false;
        *value = BoolParam::to_double(param->value());
        return true;
    }
    static bool LOWMOSS_CLAP_ABI params_value_to_text(const clap_plugin* plugin, clap_id id, double value,
                                                      char* display, uint32_t size) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || display == nullptr || size == 0 || self->find_param(id) == nullptr)
            return false;
        const auto on = BoolParam::from_double(value);
        if (!on.has_value()) return false;
        const char* text = BoolParam::to_text(*on);
        const size_t length = std::strlen(text);
        if (length + 1 > size) return false;
        std::memcpy(display, text, length + 1);
        return true;
    }
    static bool LOWMOSS_CLAP_ABI params_text_to_value(const clap_plugin* plugin, clap_id id,
                                                      const char* display, double* value) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || display == nullptr || value == nullptr || self->find_param(id) == nullptr)
            return false;
        const auto on = BoolParam::from_text(display);
        if (!on.has_value()) return false;
        *value = BoolParam::to_double(*on);
        return true;
    }
    static void LOWMOSS_CLAP_ABI params_flush(const clap_plugin* plugin, const clap_input_events* in,
                                              const clap_output_events* out) noexcept {
        (void)out;
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        self->apply_param_events(in);
    }

    // "clap.latency", "clap.tail", "clap.render", "clap.remote-controls/2" ------------------------------
    static uint32_t LOWMOSS_CLAP_ABI latency_get(const clap_plugin*) noexcept { return 0; }
    static uint32_t LOWMOSS_CLAP_ABI tail_get(const clap_plugin*) noexcept { return 0; }
    static bool LOWMOSS_CLAP_ABI render_has_hard_realtime_requirement(const clap_plugin*) noexcept {
        return false;
    }
    static bool LOWMOSS_CLAP_ABI render_set(const clap_plugin* plugin,
                                            clap_plugin_render_mode mode) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)) return false;
        self->render_mode_ = mode;
        return true;
    }
    static uint32_t LOWMOSS_CLAP_ABI remote_controls_count(const clap_plugin*) noexcept { return 0; }
    static bool LOWMOSS_CLAP_ABI remote_controls_get(const clap_plugin*, uint32_t,
                                                     clap_remote_controls_page*) noexcept {
        return false;
    }

    // "clap.state" -------------------------------------------------------------------------------------
    static bool LOWMOSS_CLAP_ABI state_save(const clap_plugin* plugin, const clap_ostream* stream) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || stream == nullptr || stream->write == nullptr) return false;
        return guarded(false, [&] { return self->save_state(*stream); });
    }
    static bool LOWMOSS_CLAP_ABI state_load(const clap_plugin* plugin, const clap_istream* stream) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr || stream == nullptr || stream->read == nullptr) return false;
        return guarded(false, [&] { return self->load_state(*stream); });
    }

    // "clap.timer-support", "clap.posix-fd-support" -----------------------------------------------------
    static void LOWMOSS_CLAP_ABI on_timer(const clap_plugin* plugin, clap_id timer_id) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        guarded_void([&] { self->on_timer(timer_id); });
    }
    static void LOWMOSS_CLAP_ABI on_fd(const clap_plugin* plugin, int fd,
                                       clap_posix_fd_flags flags) noexcept {
        Plugin* self = Plugin::from(plugin);
        if (self == nullptr) return;
        guarded_void([&] { self->on_fd(fd, flags); });
    }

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
    static constexpr clap_plugin_timer_support timer_support{&on_timer};
    static constexpr clap_plugin_posix_fd_support posix_fd_support{&on_fd};
};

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

const void* Plugin::get_extension_plugin(const char* id) noexcept {
    if (same_id(id, CLAP_EXT_AUDIO_PORTS)) return &Trampolines::audio_ports;
    if (same_id(id, CLAP_EXT_AUDIO_PORTS_CONFIG)) return &Trampolines::audio_ports_config;
    if (same_id(id, CLAP_EXT_PARAMS)) return &Trampolines::params;
    if (same_id(id, CLAP_EXT_LATENCY)) return &Trampolines::latency;
    if (same_id(id, CLAP_EXT_TAIL)) return &Trampolines::tail;
    if (same_id(id, CLAP_EXT_RENDER)) return &Trampolines::render;
    if (same_id(id, CLAP_EXT_REMOTE_CONTROLS) || same_id(id, CLAP_EXT_REMOTE_CONTROLS_COMPAT))
        return &Trampolines::remote_controls;
    if (const void* gui = gui_extension(*this, id)) return gui;
    return extension(id);
}

const clap_plugin_state* Plugin::state_extension() noexcept {
    return &Trampolines::state;
}
const clap_plugin_timer_support* Plugin::timer_support_extension() noexcept {
    return &Trampolines::timer_support;
}
const clap_plugin_posix_fd_support* Plugin::posix_fd_support_extension() noexcept {
    return &Trampolines::posix_fd_support;
}

}  // namespace lowmoss::clap
