// What the kit's widget tests read back from a headless frame: the text ImGui itself rendered
// (tooltips, number boxes) and the vertices the frame drew in a given colour.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "lowmoss/ui/central_panel.hpp"
#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/theme.hpp"

namespace lowmoss::ui::probes {

// One frame of content in the central panel; returns the text ImGui rendered through its own text
// calls in the central window in that frame (number boxes; the kit's labels paint their glyphs
// directly and do not show here, and ImGui ends a log with the window it began in).
inline std::string logged_frame(testing::HeadlessContext& context, const std::function<void(Ui&)>& content) {
    std::string text;
    context.frame([&](Ui& ui) {
        ImGui::LogToBuffer();
        content(ui);
        text = ImGui::GetCurrentContext()->LogBuffer.c_str();
        ImGui::LogFinish();
    });
    return text;
}

// Reads back the text of a draw list drawn in one font at one size: a glyph quad's texture
// coordinates name its glyph, and a gap between glyphs (a space, the gap to the next label, or a new
// line, as wrapped text breaks at spaces) reads as one space.
inline std::string drawn_text(const ImDrawList& list, const ImFont& font, float size) {
    const float scale = size / font.FontSize;
    std::string text;
    bool first = true;
    float pen = 0.0f, line_y = 0.0f;
    const ImFontGlyph* space = font.FindGlyphNoFallback(' ');
    for (int i = 0; i + 3 < list.VtxBuffer.Size; ++i) {
        const ImDrawVert& a = list.VtxBuffer[i];
        const ImDrawVert& b = list.VtxBuffer[i + 1];
        const ImFontGlyph* glyph = nullptr;
        for (const ImFontGlyph& g : font.Glyphs)
            if (g.Visible && g.U0 == a.uv.x && g.V0 == a.uv.y && g.U1 == b.uv.x && g.V0 == b.uv.y) glyph = &g;
        if (glyph == nullptr) continue;
        const float origin = a.pos.x - glyph->X0 * scale;
        const float top = a.pos.y - glyph->Y0 * scale;
        if (!first) {
            if (std::abs(top - line_y) > font.FontSize * 0.5f) {
                text += ' ';
            } else if (space != nullptr && origin - pen > space->AdvanceX * scale * 0.5f) {
                text += ' ';  // a space, or the gap to the next label
            }
        }
        first = false;
        line_y = top;
        pen = origin + glyph->AdvanceX * scale;
        ImWchar c = static_cast<ImWchar>(glyph->Codepoint);
        char utf8[5] = {};
        ImTextStrToUtf8(utf8, sizeof utf8, &c, &c + 1);
        text += utf8;
        i += 3;
    }
    return text;
}

// The text a draw list holds in one of the kit's faces and sizes (labels of that face and size, in
// the order drawn).
inline std::string drawn_text(const ImDrawList& list, Face face, float size) {
    return drawn_text(list, *font(face, size), size);
}

// The text of the tooltip shown in the last frame, or nothing when none was shown.
inline std::optional<std::string> shown_tooltip() {
    ImGuiWindow* const window = ImGui::FindWindowByName("##Tooltip_00");
    if (window == nullptr || !window->Active) return std::nullopt;
    const ImFont& font = *ImGui::GetIO().FontDefault;
    return drawn_text(*window->DrawList, font, font.FontSize);
}

// The positions of every vertex of the last rendered frame drawn in this colour.
inline std::vector<ImVec2> vertices_of(Colour colour) {
    std::vector<ImVec2> found;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
            if (v.col == colour.packed()) found.push_back(v.pos);
    return found;
}

inline bool drawn(Colour colour) {
    return !vertices_of(colour).empty();
}

// The bounding box of the vertices of a colour (min > max when none).
inline Rect extent_of(Colour colour) {
    Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const ImVec2 p : vertices_of(colour)) {
        r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
        r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
    }
    return r;
}

// Whether any vertex of the last frame has a coordinate that is not a number.
inline bool any_nan_vertex() {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n)
        for (const ImDrawVert& v : data->CmdLists[n]->VtxBuffer)
            if (v.pos.x != v.pos.x || v.pos.y != v.pos.y) return true;
    return false;
}

// Press in one frame, move in the next (held), release in a third; content runs in every frame.
inline void drag(testing::HeadlessContext& context, ImVec2 from, ImVec2 by,
                 const std::function<void(Ui&)>& content) {
    context.move_mouse(from);
    context.frame(content);
    context.set_button(0, true);
    context.frame(content);
    context.move_mouse({from.x + by.x, from.y + by.y});
    context.frame(content);
    context.set_button(0, false);
    context.frame(content);
}

}  // namespace lowmoss::ui::probes
