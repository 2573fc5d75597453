// Rendering a slice into a buffer the caller keeps: an export renders slice after slice into one
// buffer, so its memory is allocated and touched once instead of once per slice.
#pragma once

#include <vector>

#include "tamberlo/core/take.hpp"

namespace tamberlo {

// Replaces the contents of `out` with `take.render_slice(slice, settings)`, bit for bit. Its capacity
// is kept and grown only when the slice needs more.
void render_slice_into(const Take& take, const Slice& slice, const Settings& settings,
                       std::vector<float>& out);

}  // namespace tamberlo
