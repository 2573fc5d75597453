/*
 * Draws the header's input-level readout and the length of history the capture ring holds, both
 * read from the engine's ring.
 */
#include <algorithm>

#include "editor_look.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

void input_meter(Ui& ui, float level) {
    const MeterReading reading = meter_reading(level);
    const kit::TextStyle style =
        look::text(12.0f, reading.hot ? kit::palette::accent : kit::palette::caption_grey);
    // As wide as the widest reading, so that the caption beside it stays where it is.
    const float width = std::max(kit::value_text_width(meter_reading(1.0e-4f).text, style),
                                 kit::text_size(reading.text, style).x);
    kit::fixed_width_label(ui, reading.text, width, style, kit::Anchor::RightTop);
    kit::section_caption(ui, "INPUT");
}

void history_label(Ui& ui, const EngineHandles& handles) {
    // With no ring, no history label is drawn.
    if (!handles.capture_ring) return;
    const Ring& ring = *handles.capture_ring;
    kit::label(ui, history_text(ring.capacity(), ring.sample_rate()),
               look::text(12.0f, kit::palette::caption_grey));
}

}  // namespace tamberlo::ui
