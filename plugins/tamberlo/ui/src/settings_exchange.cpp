#include "tamberlo/ui/settings_exchange.hpp"

namespace tamberlo::ui {

bool settings_differ(const Settings& before, const Settings& after) noexcept {
    // The record's equality goes field by field with the floats compared by ==, so a NaN on either
    // side is a change, and the key compares absent/present, then root and mode.
    return !(before == after);
}

}  // namespace tamberlo::ui
