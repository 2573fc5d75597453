// Small synthetic takes for the editor's tests: a bass-like tone cut on a known tempo map.
#pragma once

#include <cstdint>

#include "tamberlo/core/take.hpp"

namespace tamberlo::ui::testing {

// `bars` bars of 4/4 at `bpm`, 44100 Hz stereo: a 55 Hz tone with a fresh attack on every beat.
Take make_take(std::uint32_t bars = 1, double bpm = 120.0, bool bar_aligned = true);

}  // namespace tamberlo::ui::testing
