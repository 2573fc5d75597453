// How every C entry point of the framework reaches its plug-in: one checked way from the host's
// pointer to our object, the entry's thread tag checked in debug builds, and no exception past the C
// boundary. The core table, the framework's extensions and "clap.gui" all come through here.
#pragma once

#include <cstdint>
#include <utility>

#include "lowmoss/clap/plugin.hpp"

namespace lowmoss::clap {

// The threads an entry may be called on, as the ABI tags them.
enum class ThreadTag : std::uint8_t {
    main,               // [main-thread]
    audio,              // [audio-thread]
    main_or_audio,      // [main-thread, audio-thread]
    audio_when_active,  // [active ? audio-thread : main-thread]
    any,                // [thread-safe]
};

// [thread-safe] Debug builds tell the host through its log when it calls `entry` from a thread that
// the tag rules out; the call is served all the same. Release builds trust the host, and the check
// costs nothing there: every audio block passes through it.
#ifdef NDEBUG
inline void check_thread(const Plugin&, ThreadTag, const char*) noexcept {}
#else
void check_thread(const Plugin& plugin, ThreadTag tag, const char* entry) noexcept;
#endif

// Runs `body` on our object when the pointer is one of ours; `failure` for any other pointer and
// when the body throws.
template <typename Result, typename Body>
Result guarded_entry(const clap_plugin* plugin, ThreadTag tag, const char* entry, Result failure,
                     Body&& body) noexcept {
    Plugin* self = Plugin::from(plugin);
    if (self == nullptr) return failure;
    check_thread(*self, tag, entry);
    try {
        return std::forward<Body>(body)(*self);
    } catch (...) {
        return failure;
    }
}

// The same for an entry that returns nothing.
template <typename Body>
void guarded_entry(const clap_plugin* plugin, ThreadTag tag, const char* entry, Body&& body) noexcept {
    Plugin* self = Plugin::from(plugin);
    if (self == nullptr) return;
    check_thread(*self, tag, entry);
    try {
        std::forward<Body>(body)(*self);
    } catch (...) {
    }
}

}  // namespace lowmoss::clap
