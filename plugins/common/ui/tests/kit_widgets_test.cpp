// Every widget of the knob, meter, label, key-lock and pitch-source files in one frame: ImGui's
// stacks stay balanced and no ImGui check fails, also with the drop-down and a tooltip open and
// with the area disabled.
#include <gtest/gtest.h>

#include "lowmoss/ui/key_lock_panel.hpp"
#include "lowmoss/ui/knob.hpp"
#include "lowmoss/ui/level_meter.hpp"
#include "lowmoss/ui/pitch_source_panel.hpp"
#include "lowmoss/ui/small_labels.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

TEST(KitWidgets, KeepImGuiBalancedEnabledAndDisabled) {
    HeadlessContext context;
    for (int key = 0; key < ImGuiKey_COUNT; ++key) context.io().KeyMap[key] = key;
    const unsigned long failures_before = imgui_check_failures();
    float knob = 40.0f, other = 3.0f;
    dsp::Pitch pitch{true, dsp::Scale::RootOnly, 40};
    dsp::PitchSource source = dsp::PitchSource::Audio;
    bool enabled = true;
    Rect knob_rect;
    const auto everything = [&](Ui& ui) {
        ui.set_enabled(enabled);
        ui.horizontal(Align::Center, [&](Ui& row) { pitch_source_panel(row, source, pitch); });
        knob_rect = rotary_knob(ui, knob, {0, 100}, 50, 60, Colour{0, 200, 255}).rect;
        captioned_knob(ui, "MIX", other, {-12, 12}, 0, " dB", 110, Colour{255, 1, 96});
        level_meter_row(ui, "INPUT", -18.0f, Colour{0, 220, 90}, 150);
        scaled_caption(ui, "CAPTION", 120);
        caption_value_pair(ui, "PEAK", "-1.0 dB", palette::text);
        ui.vertical([&](Ui& column) { key_lock_panel(column, false, pitch); });
        ui.vertical([&](Ui& column) { key_lock_panel(column, true, pitch); });
    };
    for (int i = 0; i < 3; ++i) {
        context.frame(everything);
        EXPECT_EQ(testing::unbalanced_stacks(), "");
    }
    // The drop-down open (the detail button is the row's first item), a scale's tooltip in it.
    const float button = text_size(pitch_detail_text(source, pitch), TextStyle{13}).x + 24;
    context.click({8 + button / 2, 20}, everything);
    context.frame(everything);
    ImGuiWindow* const drop_down = ImGui::GetTopMostPopupModal() != nullptr
                                       ? nullptr
                                       : ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    ASSERT_NE(drop_down, nullptr);
    const float scale_row = drop_down->Pos.y + 8 + text_size("KEY LOCK", TextStyle{11}).y + 8;
    context.move_mouse({drop_down->Pos.x + 8 + 12, scale_row + 12});
    context.frame(everything);
    context.frame(everything);
    EXPECT_EQ(testing::unbalanced_stacks(), "");
    EXPECT_EQ(probes::shown_tooltip(), "Any pitch, also between notes.");

    // Disabled: no drag, no keys (even with the focus the knob had before), no tooltip.
    context.frame(everything, 1.0f);
    context.click({700, 600}, everything);  // closes the drop-down
    context.click(knob_rect.center(), everything);
    enabled = false;
    const float before = knob;
    probes::drag(context, knob_rect.center(), {0, -50}, everything);
    context.io().KeysDown[ImGuiKey_UpArrow] = true;
    context.frame(everything);
    context.io().KeysDown[ImGuiKey_UpArrow] = false;
    context.frame(everything);
    EXPECT_EQ(testing::unbalanced_stacks(), "");
    EXPECT_FLOAT_EQ(knob, before);
    context.move_mouse({8 + button / 2, 20});
    context.frame(everything);
    context.frame(everything);
    EXPECT_FALSE(probes::shown_tooltip().has_value());
    EXPECT_EQ(imgui_check_failures(), failures_before);
}

}  // namespace
}  // namespace lowmoss::ui
