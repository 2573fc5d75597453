// One-point lines on the pixel grid. ImGui's AddLine runs half a point off the coordinates it is
// given, so a line meant for one row of pixels lands between two and is feathered over both at
// half strength. These fill the whole physical pixels of the row or column that holds the
// coordinate instead: one pixel at scale 1, the nearest whole number of pixels at other scales.
#pragma once

#include "imgui.h"

namespace lowmoss::ui {

// The row of pixels that holds y, from left to right.
void horizontal_hairline(ImDrawList& painter, float left, float right, float y, ImU32 colour);
// The column of pixels that holds x, from top to bottom.
void vertical_hairline(ImDrawList& painter, float x, float top, float bottom, ImU32 colour);

}  // namespace lowmoss::ui
