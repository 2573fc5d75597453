#include "support/find_text.hpp"

#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "lowmoss/ui/theme.hpp"

namespace tamberlo::ui::testing {

namespace {

std::vector<const ImFontGlyph*> visible_glyphs(std::string_view text, ImFont* font) {
    std::vector<const ImFontGlyph*> glyphs;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        if (c == 0) break;
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        if (glyph != nullptr && glyph->Visible) glyphs.push_back(glyph);
    }
    return glyphs;
}

bool same_uv(const ImVec2& a, float u, float v) {
    return a.x == u && a.y == v;
}

}  // namespace

lowmoss::ui::TextStyle style(float size, lowmoss::ui::Face face) {
    lowmoss::ui::TextStyle s;
    s.size = size;
    s.face = face;
    return s;
}

std::optional<lowmoss::ui::Rect> find_text(std::string_view text, const lowmoss::ui::TextStyle& style) {
    ImFont* font = lowmoss::ui::font(style.face, style.size);
    const auto glyphs = visible_glyphs(text, font);
    const ImDrawData* data = ImGui::GetDrawData();
    if (glyphs.empty() || data == nullptr) return std::nullopt;
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const ImDrawVert* v = list->VtxBuffer.Data;
        const int count = list->VtxBuffer.Size;
        // Glyphs are quads of four vertices: top-left first, bottom-right third.
        for (int start = 0; start + 4 * static_cast<int>(glyphs.size()) <= count; ++start) {
            bool match = true;
            for (std::size_t g = 0; g < glyphs.size() && match; ++g) {
                const ImDrawVert* q = v + start + 4 * g;
                match = same_uv(q[0].uv, glyphs[g]->U0, glyphs[g]->V0) &&
                        same_uv(q[2].uv, glyphs[g]->U1, glyphs[g]->V1);
            }
            if (!match) continue;
            const ImDrawVert* first = v + start;
            const ImDrawVert* last = v + start + 4 * (glyphs.size() - 1);
            return lowmoss::ui::Rect{first[0].pos, last[2].pos};
        }
    }
    return std::nullopt;
}

}  // namespace tamberlo::ui::testing
