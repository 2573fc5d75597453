#include "hover_tooltip.hpp"

namespace lowmoss::ui {

void hover_tooltip(const Response& item, std::string_view text) {
    if (!item.hovered || !item.enabled) return;
    ImGui::BeginTooltip();
    // About 35 characters of body text a line, as ImGui's own help markers wrap.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 35.0f);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
}

}  // namespace lowmoss::ui
