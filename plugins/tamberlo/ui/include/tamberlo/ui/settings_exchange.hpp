// The per-frame exchange of the settings with the shell: a copy in under the read lock, the whole
// record back under the write lock only in frames that changed a field.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "tamberlo/core/settings.hpp"

namespace tamberlo::ui {

// Field by field; the two floats by floating-point equality, so a NaN on either side is a change.
bool settings_differ(const Settings& before, const Settings& after) noexcept;

template <typename SharedMutex>
Settings read_settings(SharedMutex& mutex, const Settings& live) {
    std::shared_lock lock(mutex);
    return live;
}

// Returns whether the record was written (then the host is told that its state changed).
template <typename SharedMutex>
bool write_settings_if_changed(SharedMutex& mutex, Settings& live, const Settings& before,
                               const Settings& working) {
    if (!settings_differ(before, working)) return false;
    std::unique_lock lock(mutex);
    live = working;
    return true;
}

}  // namespace tamberlo::ui
