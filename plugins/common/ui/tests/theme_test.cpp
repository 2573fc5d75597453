// The theme on a headless ImGui context: idempotence, glyph sources, the style it installs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "font_data.hpp"
#include "imgui.h"
#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/theme.hpp"

namespace lowmoss::ui {
namespace {

// A one-face atlas of the given bytes (copied by ImGui), to compare glyphs against.
class SingleFace {
  public:
    // Builds a private atlas that borrows the bytes, so they are never freed by it; the const_cast
    // only satisfies ImGui's non-const parameter. The theme's own glyph ranges keep its coverage
    // the same as the themed faces'.
    SingleFace(std::span<const std::uint8_t> bytes, float size) {
        ImFontConfig config;
        config.FontDataOwnedByAtlas = false;
        config.OversampleH = 2;
        font_ =
            atlas_.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()),
                                        static_cast<int>(bytes.size()), size, &config, glyph_ranges().data());
        atlas_.Build();
    }
    // Gives null for a missing character instead of the fallback glyph, so the tests can tell
    // absence apart from a substitute.
    const ImFontGlyph* glyph(ImWchar c) const { return font_->FindGlyphNoFallback(c); }

  private:
    // Owns the glyphs; `font_` points into this atlas and is valid only while the object lives.
    ImFontAtlas atlas_;
    ImFont* font_ = nullptr;
};

// The headless context has already applied the theme once, so two more applications must leave
// style, font count and glyph count as they were.
TEST(Theme, AppliedTwiceGivesTheSameStyleAndFonts) {
    testing::HeadlessContext ui;
    ImGuiContext& context = ui.context();
    const ImGuiStyle first = ImGui::GetStyle();
    // Compares every colour bytewise but only a chosen set of sizes and roundings.
    const auto same_style = [](const ImGuiStyle& a, const ImGuiStyle& b) {
        return std::memcmp(a.Colors, b.Colors, sizeof a.Colors) == 0 && a.ItemSpacing.x == b.ItemSpacing.x &&
               a.ItemSpacing.y == b.ItemSpacing.y && a.FramePadding.x == b.FramePadding.x &&
               a.FramePadding.y == b.FramePadding.y && a.FrameRounding == b.FrameRounding &&
               a.WindowRounding == b.WindowRounding && a.PopupRounding == b.PopupRounding &&
               a.FrameBorderSize == b.FrameBorderSize && a.WindowPadding.x == b.WindowPadding.x;
    };
    const int fonts = ImGui::GetIO().Fonts->Fonts.Size;
    const int glyphs = font(Face::Medium, 26.0f)->Glyphs.Size;
    apply_theme(context);
    apply_theme(context);
    // Makes this context current again before reading, so the checks read its style whatever
    // context `apply_theme` left current.
    ImGui::SetCurrentContext(&context);
    EXPECT_TRUE(same_style(first, ImGui::GetStyle()));
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, fonts);  // the families are replaced, not extended
    EXPECT_EQ(font(Face::Medium, 26.0f)->Glyphs.Size, glyphs);
    // The default font stays the 16-point proportional face after reapplying.
    EXPECT_EQ(ImGui::GetIO().FontDefault, font(Face::Proportional, 16.0f));
}

// An item spacing of 10 by 8 is the gap the label layout tests add between items.
TEST(Theme, StyleCarriesTheFamilyValues) {
    testing::HeadlessContext ui;
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.ItemSpacing.x, 10.0f);
    EXPECT_EQ(style.ItemSpacing.y, 8.0f);
    EXPECT_EQ(style.FrameRounding, 3.0f);
    // Packing to U32 lets each slot be compared with the palette's `packed()` form exactly.
    const auto colour = [&](ImGuiCol slot) { return ImGui::ColorConvertFloat4ToU32(style.Colors[slot]); };
    EXPECT_EQ(colour(ImGuiCol_Text), palette::text.packed());
    EXPECT_EQ(colour(ImGuiCol_WindowBg), palette::panel_fill.packed());
    EXPECT_EQ(colour(ImGuiCol_PopupBg), palette::window_fill.packed());
    EXPECT_EQ(colour(ImGuiCol_Button), palette::raised_fill.packed());
    EXPECT_EQ(colour(ImGuiCol_ButtonHovered), palette::raised_fill_hovered.packed());
    EXPECT_EQ(colour(ImGuiCol_ButtonActive), palette::pressed_fill.packed());
    EXPECT_EQ(colour(ImGuiCol_Header), palette::accent_background.packed());
    EXPECT_EQ(colour(ImGuiCol_TextSelectedBg), palette::accent_background.packed());
    EXPECT_EQ(colour(ImGuiCol_Border), palette::border.packed());
}

// Each size is baked at size times scale and then shrunk by FontGlobalScale. At scale 2 a 16-point
// face is baked at 32 pixels and drawn at 32 × 0.5 = 16.
TEST(Theme, EverySizeIsBakedAtTheWindowScale) {
    for (const float scale : {1.0f, 2.0f}) {
        testing::HeadlessContext ui({1040, 680}, scale);
        for (const float size : kBakedTextSizes) {
            EXPECT_FLOAT_EQ(font(Face::Proportional, size)->FontSize, size * scale);
            EXPECT_FLOAT_EQ(font(Face::Medium, size)->FontSize, size * scale);
        }
        EXPECT_FLOAT_EQ(ImGui::GetIO().FontGlobalScale, 1.0f / scale);
        // Medium must be a separate font, not an alias of the proportional one at the same size.
        EXPECT_NE(font(Face::Medium, 26.0f), font(Face::Proportional, 26.0f));
    }
}

// Where a glyph came from is judged by its advance, matched against two single-face atlases built
// at the same size.
TEST(Theme, PunctuationComesFromRobotoAndThePlaySignFromTheFallback) {
    testing::HeadlessContext ui;
    const float size = 16.0f;
    const SingleFace roboto(font_data::roboto_condensed_regular(), size);
    const SingleFace fallback(font_data::fallback_face(), size);
    const ImFont* themed = font(Face::Proportional, size);
    for (const ImWchar c : {ImWchar(0x2014), ImWchar(0x2026), ImWchar(0x00B7), ImWchar(0x2212)}) {
        SCOPED_TRACE(std::to_string(c));
        // Roboto must have the character, or the equality below would prove nothing.
        ASSERT_NE(roboto.glyph(c), nullptr);
        const ImFontGlyph* glyph = themed->FindGlyphNoFallback(c);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->AdvanceX, roboto.glyph(c)->AdvanceX);
        // The fallback face draws it differently, so the comparison tells the faces apart.
        ASSERT_NE(fallback.glyph(c), nullptr);
        EXPECT_NE(glyph->AdvanceX, fallback.glyph(c)->AdvanceX);
    }
    const ImWchar play = 0x25B6;
    // Roboto lacks the play sign, so a themed glyph for it can only have come from the fallback,
    // in both faces.
    EXPECT_EQ(roboto.glyph(play), nullptr);
    for (const Face face : {Face::Proportional, Face::Medium}) {
        const ImFontGlyph* glyph = font(face, size)->FindGlyphNoFallback(play);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(glyph->AdvanceX, fallback.glyph(play)->AdvanceX);
    }
}

// Every character the proportional face can draw must exist in the monospace face with the same
// advance as '0', at several window scales.
TEST(Theme, TheMonospaceFaceDrawsEveryCharacterOfTheKitInItsCell) {
    for (const float scale : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        testing::HeadlessContext ui({1040, 680}, scale);
        const ImFont* monospace = font(Face::Monospace, 12.0f);
        const ImFont* proportional = font(Face::Proportional, 12.0f);
        ASSERT_NE(monospace, proportional);
        // ImGui's own face (7 pixels wide at 13) for Latin-1, "−" and "∞" merged in, same cell.
        const ImFontGlyph* zero = monospace->FindGlyphNoFallback('0');
        ASSERT_NE(zero, nullptr);
        // At scale 1.5 the expected advance is 7 × 1.5 = 10.5.
        EXPECT_FLOAT_EQ(zero->AdvanceX, 7.0f * scale);
        const std::span<const ImWchar> ranges = glyph_ranges();
        // Ranges are inclusive first–last pairs ending in a zero, hence the step of two.
        for (size_t r = 0; ranges[r] != 0; r += 2) {
            for (unsigned c = ranges[r]; c <= ranges[r + 1]; ++c) {
                // Characters that the proportional face does not have either are not required
                // here.
                if (proportional->FindGlyphNoFallback(static_cast<ImWchar>(c)) == nullptr) continue;
                SCOPED_TRACE(c);
                const ImFontGlyph* glyph = monospace->FindGlyphNoFallback(static_cast<ImWchar>(c));
                ASSERT_NE(glyph, nullptr);
                EXPECT_FLOAT_EQ(glyph->AdvanceX, zero->AdvanceX);
            }
        }
    }
}

// Only the configs whose data pointer is one of the library's four font arrays are counted and
// checked.
TEST(Theme, FontBytesStayOwnedByTheLibrary) {
    testing::HeadlessContext ui;
    // Borrowed in place: not copied per window, and never freed by the atlas when a window closes.
    const void* ours[] = {font_data::roboto_condensed_regular().data(),
                          font_data::roboto_condensed_medium().data(), font_data::fallback_face().data(),
                          font_data::monospace_fallback_face().data()};
    int borrowed = 0;
    for (const ImFontConfig& config : ImGui::GetIO().Fonts->ConfigData) {
        if (std::find(std::begin(ours), std::end(ours), config.FontData) == std::end(ours)) continue;
        ++borrowed;
        EXPECT_FALSE(config.FontDataOwnedByAtlas);
    }
    // Four borrowed configs for each baked size and two besides; with three sizes that would be
    // 14.
    EXPECT_EQ(borrowed, 4 * static_cast<int>(std::size(kBakedTextSizes)) + 2);
}

}  // namespace
}  // namespace lowmoss::ui
