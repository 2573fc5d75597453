#include "lowmoss/ui/theme.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "font_data.hpp"
#include "lowmoss/ui/palette.hpp"

namespace lowmoss::ui {
namespace {

constexpr ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF,  // Basic Latin and Latin-1 (with "·")
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x2027,  // General punctuation: dashes, quotes, "…"
    0x2212, 0x2212,  // minus sign
    0x221E, 0x221E,  // infinity
    0x25B6, 0x25B6,  // play triangle
    0,
};

constexpr int kSizeCount = static_cast<int>(std::size(kBakedTextSizes));
constexpr float kMonospaceSize = 13.0f;
// ProggyClean's cell: 7 pixels wide at 13 pixels, at every size.
float monospace_cell(float pixels) {
    return pixels * 7.0f / 13.0f;
}
// Marks the atlas as ours, so font() can trust the order of its fonts.
constexpr const char* kFirstFontName = "lowmoss regular 11";

float window_scale() {
    const float scale = ImGui::GetIO().DisplayFramebufferScale.x;
    return std::isfinite(scale) && scale >= 0.5f && scale <= 8.0f ? scale : 1.0f;
}

// Adds a face on our static bytes without a copy. ImGui 1.86 copies font data that the atlas does
// not own, so the face is added as owned (no copy) and then marked as not owned (never freed).
void add_borrowed(ImFontAtlas& atlas, std::span<const std::uint8_t> bytes, float pixels,
                  ImFontConfig config) {
    config.FontData = const_cast<std::uint8_t*>(bytes.data());  // ImGui never writes font data
    config.FontDataSize = static_cast<int>(bytes.size());
    config.FontDataOwnedByAtlas = true;
    config.SizePixels = pixels;
    config.GlyphRanges = kGlyphRanges;
    atlas.AddFont(&config);
    atlas.ConfigData.back().FontDataOwnedByAtlas = false;
}

void add_face(ImFontAtlas& atlas, std::span<const std::uint8_t> face, const char* key, float size,
              float scale) {
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    std::snprintf(config.Name, sizeof config.Name, "lowmoss %s %g", key, static_cast<double>(size));
    add_borrowed(atlas, face, size * scale, config);

    ImFontConfig fallback;
    fallback.MergeMode = true;  // only glyphs the Roboto face lacks are taken from it
    fallback.OversampleH = 2;
    fallback.OversampleV = 1;
    add_borrowed(atlas, font_data::fallback_face(), size * scale, fallback);
}

// ImGui's own monospace face (ProggyClean) has Basic Latin and Latin-1 only: the kit's other
// characters ("−∞" of the level meter, dashes...) come from DejaVu Sans Mono, the few that face
// lacks from the kit's fallback face, all held to ProggyClean's cell width so that the text stays
// monospace.
void add_monospace(ImFontAtlas& atlas, float scale) {
    const float pixels = kMonospaceSize * scale;
    ImFontConfig monospace;
    monospace.SizePixels = pixels;
    atlas.AddFontDefault(&monospace);

    ImFontConfig fallback;
    fallback.MergeMode = true;
    fallback.OversampleH = 2;
    fallback.OversampleV = 1;
    fallback.GlyphMinAdvanceX = fallback.GlyphMaxAdvanceX = monospace_cell(pixels);
    add_borrowed(atlas, font_data::monospace_fallback_face(), pixels, fallback);
    add_borrowed(atlas, font_data::fallback_face(), pixels, fallback);
}

void install_fonts(ImGuiIO& io) {
    const float scale = window_scale();
    ImFontAtlas& atlas = *io.Fonts;
    atlas.Clear();
    for (const float size : kBakedTextSizes)
        add_face(atlas, font_data::roboto_condensed_regular(), "regular", size, scale);
    for (const float size : kBakedTextSizes)
        add_face(atlas, font_data::roboto_condensed_medium(), "medium", size, scale);
    add_monospace(atlas, scale);
    atlas.Build();
    io.FontGlobalScale = 1.0f / scale;
    io.FontDefault = font(Face::Proportional, kBodyTextSize);
}

// Fills one ImGui colour from a palette entry.
void set(ImGuiStyle& style, ImGuiCol slot, Colour colour) {
    style.Colors[slot] = colour.vec4();
}

ImGuiStyle family_style() {
    ImGuiStyle style;  // the toolkit's sizes
    ImGui::StyleColorsDark(&style);

    // Text without a colour of its own, in every widget state.
    set(style, ImGuiCol_Text, palette::text);
    // Panel fill behind the whole editor, window fill for pop-ups and hover texts.
    set(style, ImGuiCol_WindowBg, palette::panel_fill);
    set(style, ImGuiCol_ChildBg, palette::panel_fill.with_alpha(0));
    set(style, ImGuiCol_PopupBg, palette::window_fill);
    set(style, ImGuiCol_Border, palette::border);
    set(style, ImGuiCol_BorderShadow, palette::border.with_alpha(0));
    // Widget states: inactive, hovered, active; both of the toolkit's fills get the same colour.
    set(style, ImGuiCol_FrameBg, palette::raised_fill);
    set(style, ImGuiCol_FrameBgHovered, palette::raised_fill_hovered);
    set(style, ImGuiCol_FrameBgActive, palette::pressed_fill);
    set(style, ImGuiCol_Button, palette::raised_fill);
    set(style, ImGuiCol_ButtonHovered, palette::raised_fill_hovered);
    set(style, ImGuiCol_ButtonActive, palette::pressed_fill);
    set(style, ImGuiCol_Header, palette::accent_background);  // selected selectable labels
    set(style, ImGuiCol_HeaderHovered, palette::raised_fill_hovered);
    set(style, ImGuiCol_HeaderActive, palette::pressed_fill);
    set(style, ImGuiCol_CheckMark, palette::text);
    set(style, ImGuiCol_SliderGrab, palette::raised_fill_hovered);
    set(style, ImGuiCol_SliderGrabActive, palette::accent);
    set(style, ImGuiCol_TextSelectedBg, palette::accent_background);
    // Labels, separators and frames that take no input.
    set(style, ImGuiCol_Separator, palette::border);
    set(style, ImGuiCol_SeparatorHovered, palette::hover_border);
    set(style, ImGuiCol_SeparatorActive, palette::accent);
    set(style, ImGuiCol_ResizeGrip, palette::border);
    set(style, ImGuiCol_ResizeGripHovered, palette::hover_border);
    set(style, ImGuiCol_ResizeGripActive, palette::accent);
    set(style, ImGuiCol_TableRowBgAlt, palette::window_fill);  // the faint background
    set(style, ImGuiCol_NavHighlight, palette::accent);

    style.FrameRounding = 3.0f;
    style.GrabRounding = 3.0f;
    style.ChildRounding = 3.0f;
    style.PopupRounding = 6.0f;
    style.WindowRounding = 6.0f;
    style.FrameBorderSize = 1.0f;
    style.PopupBorderSize = 1.0f;
    style.WindowBorderSize = 1.0f;
    style.ItemSpacing = kItemSpacing;
    // The button padding applies to buttons and selectable labels only (the kit's widgets push it);
    // every other frame keeps the toolkit's padding.
    return style;
}

}  // namespace

std::span<const ImWchar> glyph_ranges() {
    return kGlyphRanges;
}

void apply_theme(ImGuiContext& context) {
    ImGuiContext* const previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(&context);
    install_fonts(ImGui::GetIO());
    ImGui::GetStyle() = family_style();
    ImGui::SetCurrentContext(previous);
}

ImFont* font(Face face, float size) {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    const int expected = 2 * kSizeCount + 1;
    if (atlas.Fonts.Size != expected || atlas.Fonts[0]->ConfigData == nullptr ||
        std::string_view(atlas.Fonts[0]->ConfigData->Name) != kFirstFontName)
        return ImGui::GetFont();
    if (face == Face::Monospace) return atlas.Fonts[2 * kSizeCount];
    int best = 0;
    for (int i = 1; i < kSizeCount; ++i)
        if (std::fabs(kBakedTextSizes[i] - size) < std::fabs(kBakedTextSizes[best] - size)) best = i;
    return atlas.Fonts[(face == Face::Medium ? kSizeCount : 0) + best];
}

}  // namespace lowmoss::ui
