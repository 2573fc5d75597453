// The family's key lock: scales around a root and the snapping of a fractional MIDI note to them.
#pragma once

#include <cstdint>
#include <span>

namespace lowmoss::dsp {

enum class Scale : std::uint8_t {
    Off = 0,    // every note, no snapping
    Minor = 1,  // natural minor
    Major = 2,
    RootOnly = 3,  // the root in any octave
};

// Pitch classes above the root; empty for Off.
std::span<const std::int32_t> scale_intervals(Scale scale) noexcept;

// The note of `scale` around `root` (only root mod 12 counts) nearest to the MIDI note `x`; ties go to
// the lower note. Off returns x unchanged, every other scale a whole number. NaN is read as note 0 and
// values beyond the 32-bit integer range saturate there (so +inf gives a note near 2^31).
float quantize(Scale scale, std::uint8_t root, float x) noexcept;

}  // namespace lowmoss::dsp
