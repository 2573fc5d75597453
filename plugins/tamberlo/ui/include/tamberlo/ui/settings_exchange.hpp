// The per-frame exchange of the settings with the shell: a copy in under the read lock, the whole
// record back under the write lock only in frames that changed a field.
#pragma once

#include "tamberlo/core/settings.hpp"

namespace tamberlo::ui {

// Field by field; the two floats by floating-point equality, so a NaN on either side is a change.
bool settings_differ(const Settings& before, const Settings& after) noexcept;

// `Store` is the shell's locked record: copy() under its read lock, replace() under its write lock.
// Returns whether the record was written (then the host is told that its state changed).
template <typename Store>
bool write_settings_if_changed(Store& store, const Settings& before, const Settings& working) {
    if (!settings_differ(before, working)) return false;
    store.replace(working);
    return true;
}

}  // namespace tamberlo::ui
