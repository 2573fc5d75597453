/*
 * Debug builds only: each ThreadTag is matched against the host's thread queries, and a mismatch
 * is reported in the host's log.
 */
#include "guarded_entry.hpp"

#include <cstdio>

#ifndef NDEBUG
namespace lowmoss::clap {

namespace {

bool on_tagged_thread(const Plugin& plugin, ThreadTag tag) noexcept {
    const Host& host = plugin.host();
    switch (tag) {
        case ThreadTag::main:
            return host.is_main_thread();
        case ThreadTag::audio:
            return host.is_audio_thread();
        case ThreadTag::main_or_audio:
            return host.is_main_thread() || host.is_audio_thread();
        case ThreadTag::audio_when_active:
            // The tag resolves at call time, so the same entry is expected on the main thread
            // before activate and on the audio thread after it.
            return plugin.is_active() ? host.is_audio_thread() : host.is_main_thread();
        case ThreadTag::any:
            break;
    }
    return true;
}

}  // namespace

void check_thread(const Plugin& plugin, ThreadTag tag, const char* entry) noexcept {
    if (on_tagged_thread(plugin, tag)) return;
    // A buffer on the stack: the audio thread's entries come through here too.
    char message[160];
    // snprintf cuts an over-long entry name so the message still fits the 160 bytes.
    std::snprintf(message, sizeof message, "%s called from the wrong thread", entry);
    plugin.host().write_log(CLAP_LOG_HOST_MISBEHAVING, message);
}

}  // namespace lowmoss::clap
#endif
