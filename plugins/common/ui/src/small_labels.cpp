#include "lowmoss/ui/small_labels.hpp"

#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {

float scaled_caption_size(float measure) {
    return measure > 100.0f ? 14.0f : 12.0f;
}

void scaled_caption(Ui& ui, std::string_view text, float measure) {
    label(ui, text, TextStyle{scaled_caption_size(measure), palette::caption_grey, Face::Proportional});
}

void caption_value_pair(Ui& ui, std::string_view caption, std::string value, Colour colour) {
    section_caption(ui, caption);
    label(ui, value, TextStyle{13.0f, colour, Face::Monospace});
    ui.space(10.0f);
}

}  // namespace lowmoss::ui
