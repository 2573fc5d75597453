/*
 * Rejects a pitch whose note lies outside kLowestNote to kHighestNote inclusive.
 */
#include "lowmoss/dsp/pitch.hpp"

namespace lowmoss::dsp {

lowmoss::Result<void> Pitch::validate() const {
    if (note < kLowestNote || note > kHighestNote) return lowmoss::make_error("Note out of range");
    return {};
}

}  // namespace lowmoss::dsp
