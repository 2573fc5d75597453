/*
 * Counts the host's nested entry init and deinit calls under one mutex, runs a callback when the
 * count falls back to zero, and creates a plug-in only while the entry is initialized and the
 * requested id matches the definition's descriptor.
 */
#include "lowmoss/clap/entry.hpp"

#include <cstring>
#include <mutex>

#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap::detail {

namespace {
// A function-local static, built on its first call, which C++ makes thread-safe.
std::mutex& entry_mutex() {
    static std::mutex mutex;
    return mutex;
}
uint32_t init_count = 0;  // guarded by entry_mutex()
}  // namespace

bool entry_init(const char* plugin_path) noexcept {
    (void)plugin_path;
    try {
        std::lock_guard lock(entry_mutex());
        // The count is refused rather than wrapped, since a wrap to zero would read as not
        // initialized.
        if (init_count == UINT32_MAX) return false;
        ++init_count;
        return true;
    } catch (...) {
        return false;
    }
}

void entry_deinit(void (*on_last_deinit)()) noexcept {
    bool last = false;
    try {
        std::lock_guard lock(entry_mutex());
        if (init_count == 0) return;  // a deinit without init is ignored
        --init_count;
        last = init_count == 0;
    } catch (...) {
        return;
    }
    // The callback runs after the lock is released, so it may call back into these functions
    // without taking the non-recursive mutex twice.
    if (last && on_last_deinit != nullptr) {
        try {
            on_last_deinit();
        } catch (...) {
        }
    }
}

bool entry_initialized() noexcept {
    try {
        std::lock_guard lock(entry_mutex());
        return init_count > 0;
    } catch (...) {
        return false;
    }
}

const clap_plugin* create_plugin(const PluginDefinition& definition, const clap_host* host,
                                 const char* plugin_id) noexcept {
    if (!entry_initialized() || host == nullptr || plugin_id == nullptr) return nullptr;
    if (definition.descriptor == nullptr || definition.create == nullptr) return nullptr;
    if (!clap_version_is_compatible(host->clap_version)) return nullptr;
    // Any other id is not this definition's, so no plug-in is built.
    if (definition.descriptor->id == nullptr || std::strcmp(plugin_id, definition.descriptor->id) != 0)
        return nullptr;
    try {
        Plugin* plugin = definition.create(host);
        // A create that gives NULL gives the host NULL.
        return plugin != nullptr ? plugin->clap() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace lowmoss::clap::detail
