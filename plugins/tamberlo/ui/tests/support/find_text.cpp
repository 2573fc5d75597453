/*
 * Finds painted text by matching glyph texture coordinates in the last frame's draw data. For each
 * loaded font it collects the text's visible glyphs, then scans each draw list's vertices from
 * every start index, testing each font's glyph sequence as consecutive four-vertex quads.
 * find_texts returns one rectangle per match, and find_text returns the first of them. With no
 * draw data, or when no font has a visible glyph for the text, nothing is found.
 */
#include "support/find_text.hpp"

#include <vector>

#include "imgui.h"
#include "imgui_internal.h"

namespace tamberlo::ui::testing {

namespace {

std::vector<const ImFontGlyph*> visible_glyphs(std::string_view text, ImFont* font) {
    std::vector<const ImFontGlyph*> glyphs;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    while (at < end) {
        unsigned int c = 0;
        at += ImTextCharFromUtf8(&c, at, end);
        // A decoded zero, such as an embedded NUL, ends the scan, so later characters are ignored.
        if (c == 0) break;
        const ImFontGlyph* glyph = font->FindGlyph(static_cast<ImWchar>(c));
        // Invisible glyphs such as spaces emit no quad and are dropped. A text made only of them
        // yields an empty list.
        if (glyph != nullptr && glyph->Visible) glyphs.push_back(glyph);
    }
    return glyphs;
}

bool same_uv(const ImVec2& a, float u, float v) {
    return a.x == u && a.y == v;
}

// Whether the quads from `at` on are the glyphs of `glyphs`, one quad of four vertices each:
// top-left first, bottom-right third.
bool glyphs_at(const ImDrawVert* at, const std::vector<const ImFontGlyph*>& glyphs) {
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        // Glyph g's quad starts 4*g vertices after `at`. Only the top-left (q[0]) and bottom-right
        // (q[2]) UVs are compared.
        const ImDrawVert* q = at + 4 * g;
        if (!same_uv(q[0].uv, glyphs[g]->U0, glyphs[g]->V0) ||
            !same_uv(q[2].uv, glyphs[g]->U1, glyphs[g]->V1))
            return false;
    }
    return true;
}

}  // namespace

std::vector<lowmoss::ui::Rect> find_texts(std::string_view text) {
    std::vector<lowmoss::ui::Rect> found;
    const ImDrawData* data = ImGui::GetDrawData();
    if (data == nullptr) return found;
    // Every baked font has glyphs of its own in the atlas: the text's glyphs in each of them.
    std::vector<std::vector<const ImFontGlyph*>> fonts;
    for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
        auto glyphs = visible_glyphs(text, font);
        if (!glyphs.empty()) fonts.push_back(std::move(glyphs));
    }
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const ImDrawVert* v = list->VtxBuffer.Data;
        const int count = list->VtxBuffer.Size;
        // The start index advances one vertex at a time rather than four, so a match can begin at
        // any offset.
        for (int start = 0; start < count; ++start) {
            for (const auto& glyphs : fonts) {
                // This bounds check runs before any vertex is read. For 3 glyphs in a list of 10
                // vertices, start + 12 > 10 skips every start.
                if (start + 4 * static_cast<int>(glyphs.size()) > count || !glyphs_at(v + start, glyphs))
                    continue;
                const ImDrawVert* last = v + start + 4 * (glyphs.size() - 1);
                // The rectangle spans from the first quad's top-left vertex to the last quad's
                // bottom-right vertex.
                found.push_back(lowmoss::ui::Rect{v[start].pos, last[2].pos});
                // The first font that matches at this start is counted once and the others are not
                // tried.
                break;
            }
        }
    }
    return found;
}

std::optional<lowmoss::ui::Rect> find_text(std::string_view text) {
    const std::vector<lowmoss::ui::Rect> found = find_texts(text);
    if (found.empty()) return std::nullopt;
    return found.front();
}

}  // namespace tamberlo::ui::testing
