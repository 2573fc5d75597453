// The family's number conventions (lowmoss/numeric.hpp) under the DSP library's own names, as the
// signal code and the engine built on it spell them.
#pragma once

#include "lowmoss/numeric.hpp"

namespace lowmoss::dsp {

using lowmoss::max_ignoring_nan;
using lowmoss::min_ignoring_nan;
using lowmoss::narrow_to_float;
using lowmoss::round_half_away;
using lowmoss::round_saturating_unsigned;
using lowmoss::saturating_signed;
using lowmoss::saturating_unsigned;

}  // namespace lowmoss::dsp
