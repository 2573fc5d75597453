// The level meter: its texts and fill fractions, and what a frame draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lowmoss/ui/level_meter.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr Colour kFill{0, 220, 90};

struct Level {
    float level;
    const char* text;
    float fraction;
};
const Level kLevels[] = {
    {-60.0f, "\u2212\u221E", 0.0f},
    {-75.0f, "\u2212\u221E", 0.0f},
    {-kInf, "\u2212\u221E", 0.0f},
    {kNaN, "\u2212\u221E", 0.0f},  // read as -∞, never "NaN dB"
    {-59.96f, "-60.0 dB", 0.04f / 60.0f},
    {-30.0f, "-30.0 dB", 0.5f},
    {-12.34f, "-12.3 dB", 47.66f / 60.0f},
    {-12.25f, "-12.2 dB", 47.75f / 60.0f},  // an exact tie goes to the even neighbour
    {-0.04f, "-0.0 dB", 59.96f / 60.0f},
    {0.0f, "0.0 dB", 1.0f},
    {3.5f, "3.5 dB", 1.0f},  // above full scale: a full bar, still the value
};

TEST(LevelMeter, TextsAndFillFractions) {
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(meter_level_text(l.level), l.text);
        EXPECT_NEAR(meter_fill_fraction(l.level), l.fraction, 1e-6f);
    }
}

TEST(LevelMeter, DrawsTheFillAcrossItsFractionOfTheBarAndTheValueText) {
    HeadlessContext context;
    constexpr float kWidth = 200.0f;
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.text);
        const ImDrawList* list = nullptr;
        context.frame([&](Ui& ui) {
            level_meter_row(ui, "INPUT", l.level, kFill, kWidth);
            list = ImGui::GetWindowDrawList();
        });
        EXPECT_FALSE(probes::any_nan_vertex());
        const float filled = probes::drawn(kFill) ? probes::extent_of(kFill).width() : 0.0f;
        EXPECT_NEAR(filled, kWidth * l.fraction, 1.5f);
        // The bar: its well and border exactly width x 10, after the 70-point caption box and a gap.
        const Rect well = probes::extent_of(palette::deepest_background);
        EXPECT_NEAR(well.left(), 8 + 70 + 10, 1.0f);
        EXPECT_NEAR(well.width(), kWidth, 1.5f);  // the anti-aliased fill's inner edge lies 0.5 inside
        EXPECT_NEAR(well.height(), 10.0f, 1.5f);
        // In the monospace face, "−∞" too (never "??" for glyphs the face lacks).
        EXPECT_EQ(probes::drawn_text(*list, Face::Monospace, 12.0f), l.text);
        EXPECT_EQ(probes::drawn_text(*list, Face::Proportional, 11.0f), "INPUT");
    }
}

TEST(LevelMeter, AZeroWidthBarStillTakesItsPlaceInTheRow) {
    HeadlessContext context;
    const auto row_width = [&](float width) {
        float used = 0;
        context.frame([&](Ui& ui) {
            level_meter_row(ui, "INPUT", -30.0f, kFill, width);
            used = ui.min_rect().width();
        });
        return used;
    };
    const float text = text_size("-30.0 dB", TextStyle{12.0f, palette::text, Face::Monospace}).x;
    EXPECT_FLOAT_EQ(row_width(0.0f), 70 + 10 + 0 + 10 + text);
    EXPECT_FALSE(probes::drawn(kFill));
    EXPECT_FALSE(probes::drawn(palette::deepest_background));
    EXPECT_FLOAT_EQ(row_width(120.0f), 70 + 10 + 120 + 10 + text);
}

}  // namespace
}  // namespace lowmoss::ui
