// The shared DSP library's root: pitch detection and note names.
#pragma once

#include "lowmoss/dsp/note_names.hpp"
#include "lowmoss/dsp/yin.hpp"
