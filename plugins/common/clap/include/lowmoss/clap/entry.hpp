// The module's entry and its factory with one plug-in. A module defines its exported `clap_entry` as
// lowmoss::clap::Entry<definition>::table (in a small platform file that marks it exported).
#pragma once

#include <cstdint>
#include <cstring>

#include "lowmoss/clap/abi.hpp"

namespace lowmoss::clap {

class Plugin;

struct PluginDefinition {
    const clap_plugin_descriptor* descriptor = nullptr;
    // [main-thread] A new plug-in for the host (which create_plugin has checked), or NULL.
    Plugin* (*create)(const clap_host* host) = nullptr;
    // After the last deinit, outside the entry's lock (so a concurrent init never waits on it): the
    // place to wait for the module's own threads before the host unloads it. May be NULL.
    void (*on_last_deinit)() = nullptr;
};

namespace detail {
// [thread-safe] init and deinit pair up; the module stays initialized while any init is unmatched.
bool entry_init(const char* plugin_path) noexcept;
void entry_deinit(void (*on_last_deinit)()) noexcept;
bool entry_initialized() noexcept;
const clap_plugin* create_plugin(const PluginDefinition& definition, const clap_host* host,
                                 const char* plugin_id) noexcept;
}  // namespace detail

template <const PluginDefinition& Definition>
class Entry {
    static uint32_t LOWMOSS_CLAP_ABI plugin_count(const clap_plugin_factory*) noexcept { return 1; }
    static const clap_plugin_descriptor* LOWMOSS_CLAP_ABI descriptor(const clap_plugin_factory*,
                                                                     uint32_t index) noexcept {
        return index == 0 ? Definition.descriptor : nullptr;
    }
    static const clap_plugin* LOWMOSS_CLAP_ABI create(const clap_plugin_factory*, const clap_host* host,
                                                      const char* plugin_id) noexcept {
        return detail::create_plugin(Definition, host, plugin_id);
    }
    static bool LOWMOSS_CLAP_ABI init(const char* plugin_path) noexcept {
        return detail::entry_init(plugin_path);
    }
    static void LOWMOSS_CLAP_ABI deinit() noexcept { detail::entry_deinit(Definition.on_last_deinit); }
    static const void* LOWMOSS_CLAP_ABI get_factory(const char* factory_id) noexcept {
        if (factory_id == nullptr || !detail::entry_initialized()) return nullptr;
        if (std::strcmp(factory_id, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
        return &factory;
    }

  public:
    static constexpr clap_plugin_factory factory{&plugin_count, &descriptor, &create};
    static constexpr clap_plugin_entry table{CLAP_VERSION_INIT, &init, &deinit, &get_factory};
};

}  // namespace lowmoss::clap
