// The family's rotary knob for one bounded number: turned by dragging vertically (Shift for fine
// steps), reset by a double click, stepped with the arrow keys while it has keyboard focus (the
// knob takes focus when clicked; ImGui's keyboard navigation stays off). The number lives with the
// caller. Angles grow clockwise on the screen (y points down).
#pragma once

#include <string_view>

#include "imgui.h"
#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/ui.hpp"

namespace lowmoss::ui {

// Inclusive; the caller keeps start < end, both numbers.
struct KnobRange {
    float start = 0.0f;
    float end = 1.0f;
};

// Where the value stands in the range, 0 ..= 1, for drawing: outside values at the ends, and a NaN
// at the start (so it never turns into NaN geometry).
float knob_fraction(float value, KnobRange range);

// Allocates size x size, turns the value by drag, double click and arrow keys, and draws the knob
// with its value arc in colour (and a focus ring in colour while focused). Never marks the
// response as changed: compare the value before and after.
Response rotary_knob(Ui& ui, float& value, KnobRange range, float default_value, float size, Colour colour);

// rotary_knob, then a caption (14 points above a size of 100, else 12) and a drag-value number box
// over the range with the suffix after the number. Returns the knob's response.
Response captioned_knob(Ui& ui, std::string_view caption, float& value, KnobRange range, float default_value,
                        std::string_view suffix, float size, Colour colour);

// Whether ArrowUp or ArrowRight (ArrowDown or ArrowLeft) was pressed in this frame of the context,
// auto-repeat included; several presses count once.
bool knob_step_up_pressed(ImGuiContext& context);
bool knob_step_down_pressed(ImGuiContext& context);

// A disc as one untextured triangle-fan mesh (50 vertices, 48 triangles) whose colour runs from top
// at its top edge to bottom at its bottom edge.
void gradient_disc(ImDrawList& painter, ImVec2 centre, float radius, Colour top, Colour bottom);

}  // namespace lowmoss::ui
