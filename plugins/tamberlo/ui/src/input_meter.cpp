#include "editor_look.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {

namespace kit = lowmoss::ui;

void input_meter(Ui& ui, float level) {
    const MeterReading reading = meter_reading(level);
    kit::label(ui, reading.text,
               look::text(12.0f, reading.hot ? kit::palette::accent : kit::palette::caption_grey));
    kit::section_caption(ui, "INPUT");
}

void history_label(Ui& ui, const EngineHandles& handles) {
    if (!handles.capture_ring) return;
    const Ring& ring = *handles.capture_ring;
    kit::label(ui, history_text(ring.capacity(), ring.sample_rate()),
               look::text(12.0f, kit::palette::caption_grey));
}

}  // namespace tamberlo::ui
