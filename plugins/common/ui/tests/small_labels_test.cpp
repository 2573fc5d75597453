// The small label pieces: the caption size rule and the caption-value pair in columns and rows.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lowmoss/ui/small_labels.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

// A colour used only for the value text, so that `probes::drawn` can find the value's vertices by
// their exact packed colour.
constexpr Colour kValue{255, 200, 0};

TEST(SmallLabels, ScaledCaptionIs14PointsAbove100Else12) {
    HeadlessContext context;
    struct Case {
        float measure;
        float size;
    };
    // The rule is strictly greater than 100: exactly 100 gives 12 and 100.5 gives 14. NaN gives 12
    // because every comparison with NaN is false, and infinity counts as above.
    const Case cases[] = {{100.0f, 12},
                          {100.5f, 14},
                          {40.0f, 12},
                          {std::numeric_limits<float>::quiet_NaN(), 12},
                          {std::numeric_limits<float>::infinity(), 14}};
    // Each case runs a fresh frame, so the draw list read after it holds only that case's caption.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measure);
        EXPECT_FLOAT_EQ(scaled_caption_size(c.measure), c.size);
        Rect used;
        const ImDrawList* list = nullptr;
        context.frame([&](Ui& ui) {
            ui.vertical([&](Ui& column) {
                scaled_caption(column, "GAIN", c.measure);
                // The column's used rect after the caption alone, so its height is that of one
                // caption line.
                used = column.min_rect();
            });
            list = ImGui::GetWindowDrawList();
        });
        // The layout height must match the measured text at the chosen size; a caption measured at
        // one size and drawn at another would fail here or in the probe below.
        EXPECT_FLOAT_EQ(used.height(), text_size("GAIN", TextStyle{c.size}).y);
        EXPECT_EQ(probes::drawn_text(*list, Face::Proportional, c.size), "GAIN");
        EXPECT_TRUE(probes::drawn(palette::caption_grey));
    }
}

// The value is drawn twice, once below the caption in a column and once beside it in a row; a 1×1
// allocation after each pair marks where the pair ended.
TEST(SmallLabels, CaptionValuePairStacksInAColumnAndSitsSideBySideInARow) {
    HeadlessContext context;
    // These two styles only measure the expected sizes: 11 for the caption and 13 monospace for
    // the value.
    const TextStyle caption{11.0f};
    const TextStyle value{13.0f, kValue, Face::Monospace};
    for (const std::string shown : {"-6.0 dB", ""}) {
        SCOPED_TRACE(shown);
        Rect below, beside;
        const ImDrawList* list = nullptr;
        context.frame([&](Ui& ui) {
            ui.vertical([&](Ui& column) {
                caption_value_pair(column, "PEAK", shown, kValue);
                below = column.allocate({1, 1});
            });
            ui.horizontal(Align::Min, [&](Ui& row) {
                caption_value_pair(row, "PEAK", shown, kValue);
                beside = row.allocate({1, 1});
            });
            list = ImGui::GetWindowDrawList();
        });
        // The empty value still adds its (empty) label and the space of 10.
        EXPECT_FLOAT_EQ(below.top(),
                        8 + text_size("PEAK", caption).y + 8 + text_size(shown, value).y + 8 + 10);
        // The expected left is built from an 8 inset, the caption width, 10 between, the value
        // width, then 10 twice more, which includes the pair's own trailing space.
        EXPECT_NEAR(beside.left(),
                    8 + text_size("PEAK", caption).x + 10 + text_size(shown, value).x + 10 + 10,
                    1.0f);  // items start on whole points
        // The two drawings of the value read back joined by one space, because the gap between
        // them reads as one; an empty value draws nothing.
        EXPECT_EQ(probes::drawn_text(*list, Face::Monospace, 13.0f),
                  shown.empty() ? "" : shown + " " + shown);
        // The value colour appears only when there is text to draw.
        EXPECT_EQ(probes::drawn(kValue), !shown.empty());
    }
}

}  // namespace
}  // namespace lowmoss::ui
