// The knob, meter, labels, key-lock panel and pitch-source row in a real X window (Xvfb with
// Mesa's software GL in CI): a small gallery drawn by the ImGui editor adapter into a parent window
// of the test's, checked at the knob's arc and the meter's fill, and kept as a PNG.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/key_lock_panel.hpp"
#include "lowmoss/ui/knob.hpp"
#include "lowmoss/ui/level_meter.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/pitch_source_panel.hpp"
#include "lowmoss/ui/small_labels.hpp"
#include "lowmoss/ui/testing/window_host.hpp"
#include "lowmoss/ui/theme.hpp"

namespace lowmoss::ui {
namespace {

using clap::WindowSize;
using testing::ParentWindow;

constexpr WindowSize kGallerySize{640, 420};
constexpr Colour kArc{0, 200, 255};
constexpr Colour kFill{0, 220, 90};
constexpr Colour kTrack{70, 74, 82};

// What the gallery drew where, written by its frames.
struct Gallery {
    float knob_value = 75.0f;
    dsp::Pitch pitch{false, dsp::Scale::Minor, 28};
    dsp::PitchSource source = dsp::PitchSource::Audio;
    Rect knob;
    ImVec2 input_row, output_row;
    int frames = 0;

    void draw(Ui& ui) {
        panel_background(ui);
        ui.horizontal(Align::Min, [&](Ui& row) {
            row.vertical([&](Ui& column) {
                knob = captioned_knob(column, "DRIVE", knob_value, {0, 100}, 50, " %", 100, kArc).rect;
            });
            row.vertical([&](Ui& column) {
                input_row = column.available_rect().min;
                level_meter_row(column, "INPUT", -30.0f, kFill, 200);
                output_row = column.available_rect().min;
                level_meter_row(column, "OUTPUT", -60.0f, kFill, 200);
                caption_value_pair(column, "PEAK", "-6.0 dB", palette::text);
                scaled_caption(column, "small caption", 40);
                key_lock_panel(column, false, pitch);
            });
        });
        ui.horizontal(Align::Center, [&](Ui& row) { pitch_source_panel(row, source, pitch); });
        ++frames;
    }
};

bool near(std::array<std::uint8_t, 3> got, Colour want, int tolerance) {
    return std::abs(got[0] - want.r) <= tolerance && std::abs(got[1] - want.g) <= tolerance &&
           std::abs(got[2] - want.b) <= tolerance;
}

std::string describe(std::array<std::uint8_t, 3> c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

std::array<std::uint8_t, 3> pixel(const ParentWindow::Image& image, float x, float y) {
    return image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

TEST(KitWidgetsWindow, GalleryShowsTheKnobArcAndTheMeterFill) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
    auto gallery = std::make_shared<Gallery>();
    auto size = std::make_shared<clap::EditorSize>(kGallerySize);
    std::unique_ptr<clap::Editor> editor = make_imgui_editor(
        size, [](ImGuiContext& context) { apply_theme(context); },
        [gallery](Frame& frame) {
            frame.resizable_window(kGallerySize, [&](Ui& ui) { gallery->draw(ui); });
            frame.request_repaint_after(std::chrono::milliseconds(10));
        },
        kGallerySize);
    ParentWindow parent(kGallerySize.width, kGallerySize.height);
    ASSERT_TRUE(parent.ok());
    const Result<void> opened = editor->open({CLAP_WINDOW_API_X11, parent.id()}, kGallerySize, 1.0);
    ASSERT_TRUE(opened.ok()) << opened.message();
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        editor->tick();
    }
    ASSERT_GE(gallery->frames, 3);
    Result<ParentWindow::Image> image = parent.capture();
    ASSERT_TRUE(image.ok()) << image.message();

    const std::filesystem::path dir = std::filesystem::path(LOWMOSS_BINARY_DIR) / "artifacts";
    std::filesystem::create_directories(dir);
    const std::filesystem::path png = dir / "kit_widgets_window.png";
    ASSERT_TRUE(write_png(png, *image).ok());
    std::cout << "screenshot: " << png.string() << "\n";

    // The knob at 75 %: the value arc runs from the lower left through the top to the upper right;
    // its right end (at 0 degrees) is the bare track. Probes on the arc's radius, at pixel centres.
    const ImVec2 c = gallery->knob.center();
    const float arc = 0.46f * gallery->knob.width() - 1.5f;
    const auto left = pixel(*image, c.x - arc, c.y);
    const auto top = pixel(*image, c.x, c.y - arc);
    const auto right = pixel(*image, c.x + arc, c.y);
    EXPECT_TRUE(near(left, kArc, 2)) << describe(left);
    EXPECT_TRUE(near(top, kArc, 2)) << describe(top);
    EXPECT_TRUE(near(right, kTrack, 2)) << describe(right);
    // The pointer line, in the text colour, inside the cap towards the upper right.
    const float a = 2.356194f + 0.75f * 4.712389f;
    const float rc = 0.74f * (0.46f * gallery->knob.width() - 7.0f);
    const auto pointer =
        pixel(*image, c.x + 0.7f * rc * std::cos(a) + 0.5f, c.y + 0.7f * rc * std::sin(a) + 0.5f);
    EXPECT_TRUE(near(pointer, palette::text, 40)) << describe(pointer);

    // INPUT at -30 dB: the bar (after the 70-point caption box and a gap) is filled over its left half.
    // The bar's middle: rows are a frame high (22 points) and centre the 10-point bar.
    const float bar_left = gallery->input_row.x + 80;
    const float bar_middle = gallery->input_row.y + 11;
    const auto filled = pixel(*image, bar_left + 50, bar_middle);
    const auto empty = pixel(*image, bar_left + 150, bar_middle);
    EXPECT_TRUE(near(filled, kFill, 2)) << describe(filled);
    EXPECT_TRUE(near(empty, palette::deepest_background, 2)) << describe(empty);
    // OUTPUT at -60 dB: empty from its left edge on.
    const auto silent = pixel(*image, bar_left + 3, gallery->output_row.y + 11);
    EXPECT_TRUE(near(silent, palette::deepest_background, 2)) << describe(silent);

    editor->close();
}

}  // namespace
}  // namespace lowmoss::ui
