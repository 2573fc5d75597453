// The kit's pieces and the adapter on a headless ImGui context, with input injected through io.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "lowmoss/ui/central_panel.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

// Index-order list of the colours of every vertex the frame drew.
std::vector<ImU32> drawn_colours() {
    // Walks each command list's index buffer rather than its vertex buffer, so a shared vertex
    // appears once per use and the order is the order triangles were submitted. Tests compare
    // positions in this list to tell what was painted beneath what. It must run after a frame has
    // been rendered, since it reads that frame's draw data.
    std::vector<ImU32> colours;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawIdx index : list->IdxBuffer) colours.push_back(list->VtxBuffer[index].col);
    }
    return colours;
}

// Returns colours.size() when the colour is absent, because std::find then yields end. For {a, b,
// c}, b gives 1 and an unknown colour gives 3, so callers compare the result with size() before
// using it as a position.
size_t first_of(const std::vector<ImU32>& colours, Colour colour) {
    return static_cast<size_t>(std::find(colours.begin(), colours.end(), colour.packed()) - colours.begin());
}

// Draws every piece of the kit in one frame, covering header rows with and without a switch, an
// empty and a nested panel, and a combo box. It checks that ImGui's stacks end balanced and that
// no ImGui check fails.
TEST(Kit, EveryPieceKeepsImGuiBalanced) {
    HeadlessContext context;
    // Counts failures relative to this starting value, so checks that failed before this test
    // don't count against it.
    const unsigned long failures_before = imgui_check_failures();
    bool advanced = false;
    bool check = true;
    float value = 50.0f;
    std::string text = "folder";
    const auto everything = [&](Ui& ui) {
        panel_background(ui);
        header_row(ui, "TAMBERLO", "RESAMPLER", &advanced, [&](Ui& right) {
            label(right, "—", TextStyle{12.0f});
            section_caption(right, "INPUT");
        });
        // A null mode pointer and an empty right-end callback give the header without its switch.
        header_row(ui, "TAMBERLO", "RESAMPLER", nullptr, [](Ui&) {});
        panel(ui, [&](Ui& content) {
            content.set_width(content.available_width());
            content.horizontal(Align::Center, [&](Ui& row) {
                section_caption(row, "BARS");
                selectable_label(row, "16", true, TextStyle{13.0f});
                row.separator(6.0f);
                button(row, "CAPTURE",
                       ButtonStyle{TextStyle{17.0f, palette::text, Face::Medium},
                                   Colour{150, 0, 56},
                                   palette::accent,
                                   {130, 34}});
                row.right_to_left(Align::Center, [](Ui& end) { label(end, "72 s history"); });
            });
        });
        panel(ui, [](Ui&) {});
        ui.horizontal(Align::Min, [&](Ui& row) {
            panel(row, [&](Ui& column) {
                column.set_width(190);
                column.set_min_height(300);
                panel(column, [](Ui& inner) { label(inner, "nested"); });
            });
            checkbox(row, "Export", check);
            slider(row, value, 0, 100, SliderStyle{100, 0, " %"});
            text_box(row, text, 420);
            ComboBox box(row, "song-key", "KEY —", 130, TextStyle{13.0f});
            box.list([](Ui& list) { selectable_label(list, "C minor", false); });
        });
        mode_toggle_row(ui, advanced);
        ui.separator(6.0f);
    };
    // Balance is checked after each of the three frames, not only the last.
    for (int i = 0; i < 3; ++i) {
        context.frame(everything);
        EXPECT_EQ(testing::unbalanced_stacks(), "");
    }
    // Open the combo box and draw its list as well.
    context.move_mouse({0, 0});
    context.frame(everything);
    // Counts failures over every frame drawn above, the one with the list open included.
    EXPECT_EQ(imgui_check_failures(), failures_before);
}

TEST(Kit, GradientRectHasItsCornersInOrder) {
    HeadlessContext context;
    context.raw_frame([] {
        const Colour top{1, 2, 3}, bottom{4, 5, 6};
        // For the rectangle from (10,20) to (110,70), vertex 0 is the top-left, 1 the top-right, 2
        // the bottom-right and 3 the bottom-left.
        const GradientMesh mesh = gradient_rect({{10, 20}, {110, 70}}, top, bottom);
        EXPECT_EQ(mesh.vertices[0].pos.x, 10);
        EXPECT_EQ(mesh.vertices[0].pos.y, 20);
        EXPECT_EQ(mesh.vertices[1].pos.x, 110);
        EXPECT_EQ(mesh.vertices[2].pos.y, 70);
        EXPECT_EQ(mesh.vertices[3].pos.x, 10);
        EXPECT_EQ(mesh.vertices[0].colour, top.packed());
        EXPECT_EQ(mesh.vertices[1].colour, top.packed());
        EXPECT_EQ(mesh.vertices[2].colour, bottom.packed());
        EXPECT_EQ(mesh.vertices[3].colour, bottom.packed());
        // Two triangles, 0-1-2 and 0-2-3, share the diagonal 0-2. The top colour sits on 0 and 1
        // and the bottom colour on 2 and 3, so the blend runs vertically.
        EXPECT_EQ(mesh.indices, (std::array<std::uint32_t, 6>{0, 1, 2, 0, 2, 3}));
        // Every vertex samples the atlas's white pixel, so the texture leaves the vertex colours
        // unchanged. This check needs the context's shared data, which is why it runs inside
        // raw_frame.
        const ImVec2 white = ImGui::GetDrawListSharedData()->TexUvWhitePixel;
        for (const auto& v : mesh.vertices) EXPECT_TRUE(v.uv.x == white.x && v.uv.y == white.y);
    });
}

TEST(Kit, PanelPaintsItsGradientBeneathTheContentAndTheHighlightAbove) {
    HeadlessContext context;
    Rect outer;
    // Drawn twice; the checks read the second frame's draw data and rectangle.
    for (int i = 0; i < 2; ++i) {
        context.frame([&](Ui& ui) {
            panel(ui, [](Ui& content) { label(content, "CONTENT", TextStyle{16.0f, Colour{1, 2, 3}}); });
            outer = ui.min_rect();
        });
    }
    const auto colours = drawn_colours();
    const size_t gradient = first_of(colours, palette::panel_gradient_top);
    const size_t text = first_of(colours, Colour{1, 2, 3});
    const size_t highlight = first_of(colours, Colour{255, 255, 255, 16});
    // Asserts rather than expects, so a missing colour, whose index equals size(), stops the test
    // before the order comparisons.
    ASSERT_LT(gradient, colours.size());
    ASSERT_LT(text, colours.size());
    ASSERT_LT(highlight, colours.size());
    // Index order is paint order: gradient first, then the text, then the translucent white
    // highlight on top.
    EXPECT_LT(gradient, text);
    EXPECT_LT(text, highlight);
    const ImVec2 label_size = text_size("CONTENT", TextStyle{16.0f});
    // The panel adds 28 points to the content's size in each direction, the same 28 an empty panel
    // measures.
    EXPECT_FLOAT_EQ(outer.width(), label_size.x + 28.0f);
    EXPECT_FLOAT_EQ(outer.height(), label_size.y + 28.0f);
}

TEST(Kit, AnEmptyPanelStillDrawsItsFrame) {
    HeadlessContext context;
    Rect outer;
    context.frame([&](Ui& ui) {
        panel(ui, [](Ui&) {});
        outer = ui.min_rect();
    });
    EXPECT_FLOAT_EQ(outer.width(), 28.0f);
    EXPECT_FLOAT_EQ(outer.height(), 28.0f);
    const auto colours = drawn_colours();
    EXPECT_LT(first_of(colours, palette::panel_gradient_top), colours.size());
    EXPECT_LT(first_of(colours, palette::border), colours.size());
    EXPECT_LT(first_of(colours, Colour{255, 255, 255, 16}), colours.size());
}

TEST(Kit, HeaderWithoutSwitchPutsTheRightEndAfterTheSubtitle) {
    HeadlessContext context;
    const auto right_edge_start = [&](bool* mode) {
        float start = 0;
        // The right end's start is read from the second frame.
        for (int i = 0; i < 2; ++i)
            context.frame([&](Ui& ui) {
                header_row(ui, "TAMBERLO", "RESAMPLER", mode,
                           [&](Ui& right) { start = right.max_rect().min.x; });
            });
        return start;
    };
    const float name = text_size("TAMBERLO", TextStyle{26.0f, palette::text, Face::Medium}).x;
    const float subtitle = text_size("RESAMPLER", TextStyle{12.0f}).x;
    // The expected start sums the central margin, the fixed gaps and the name and subtitle widths
    // at their styles. The 1-point tolerance absorbs rounding.
    const float expected = kCentralMargin + 4 + 10 + name + 10 + subtitle + 10;
    EXPECT_NEAR(right_edge_start(nullptr), expected, 1.0f);
    bool advanced = false;
    // With a switch, the right end begins more than 14 points further right.
    EXPECT_GT(right_edge_start(&advanced), expected + 14.0f);
}

TEST(Kit, ModeToggleFollowsClicks) {
    HeadlessContext context;
    bool advanced = true;
    std::vector<bool> seen_advanced_selected;
    const auto toggle = [&](Ui& ui) { mode_toggle_row(ui, advanced); };
    // Two frames lay the toggle out before any click arrives.
    context.frame(toggle);
    context.frame(toggle);
    const float main_width = text_size("MAIN", TextStyle{12.0f}).x + 24;
    // The first segment spans 8 to 8 + main_width (text plus 24); the click lands at its middle,
    // 10 points below y = 8.
    const ImVec2 on_main{8 + main_width * 0.5f, 8 + 10};
    context.click(on_main, toggle);
    EXPECT_FALSE(advanced);
    context.click(on_main, toggle);  // already selected: nothing changes
    EXPECT_FALSE(advanced);
    // This lands 20 points into the segment that follows MAIN after a 10-point gap.
    context.click({8 + main_width + 10 + 20, 8 + 10}, toggle);
    EXPECT_TRUE(advanced);
}

TEST(Kit, ASelectableLabelOfAnExactSizeKeepsItWhateverItsText) {
    HeadlessContext context;
    const ImVec2 cell{30, 22};
    for (const char* text : {"C#", "W"}) {  // wider and narrower than the cell with the padding
        SCOPED_TRACE(text);
        Rect rect;
        const auto content = [&](Ui& ui) {
            ui.horizontal(Align::Center, [&](Ui& row) {
                // The ExactSize overload fixes the rectangle at the cell, whether the text is
                // wider or narrower.
                rect = selectable_label(row, ExactSize{cell}, text, true, TextStyle{16}).rect;
            });
        };
        context.frame(content);
        EXPECT_FLOAT_EQ(rect.width(), cell.x);
        EXPECT_FLOAT_EQ(rect.height(), cell.y);
        // Selected at rest: the selection fill on exactly the cell (its anti-aliased edge's opaque
        // vertices lie half a point inside), its border in the accent.
        const std::vector<ImU32> colours = drawn_colours();
        const Rect fill = probes::extent_of(palette::accent_background);
        EXPECT_NEAR(fill.min.x, rect.min.x + 0.5f, 0.01f);
        EXPECT_NEAR(fill.max.x, rect.max.x - 0.5f, 0.01f);
        EXPECT_LT(first_of(colours, palette::accent), colours.size());
        // Hovered, selected still: the frame grows by a point, as every selectable label's does.
        context.move_mouse(rect.center());
        context.frame(content);
        // Hovered, the fill starts one point further left: rect.min.x - 1, plus the half-point
        // anti-aliasing inset.
        EXPECT_NEAR(probes::extent_of(palette::accent_background).min.x, rect.min.x - 1 + 0.5f, 0.01f);
        // Moving the pointer away lets the next text start unhovered.
        context.move_mouse({-100, -100});
    }
}

TEST(Adapter, RowsCentreTheirItemsAndRightToLeftStartsAtTheRightEdge) {
    HeadlessContext context;
    Rect small, tall, first_right, second_right;
    // Layout is read from the third frame.
    for (int i = 0; i < 3; ++i) {
        context.frame([&](Ui& ui) {
            ui.horizontal(Align::Center, [&](Ui& row) {
                tall = row.allocate({20, 40});
                small = row.allocate({20, 10});
                row.right_to_left(Align::Center, [&](Ui& end) {
                    first_right = end.allocate({30, 10});
                    second_right = end.allocate({30, 10});
                });
            });
        });
    }
    // Centre alignment gives the 40-point and 10-point items the same vertical centre.
    EXPECT_FLOAT_EQ(small.center().y, tall.center().y);
    // Items in a row are 10 points apart.
    EXPECT_FLOAT_EQ(small.min.x, tall.max.x + 10);
    // The first right-to-left item ends 8 points short of x = 1040, and the next is placed to its
    // left, again 10 points away.
    EXPECT_FLOAT_EQ(first_right.max.x, 1040 - 8);
    EXPECT_FLOAT_EQ(second_right.max.x, first_right.min.x - 10);
}

// Press and release at one spot over a sensing rectangle, frame by frame.
struct ClickRecorder {
    Sense sense = Sense::ClickAndDrag;
    int clicks = 0, double_clicks = 0, secondary = 0, drags = 0, drag_starts = 0, drag_stops = 0;
    void operator()(Ui& ui) {
        // The 200 by 100 area holds the point (50,50) the tests click at.
        const Response r = ui.allocate_exact({200, 100}, sense);
        // Each bool adds 0 or 1 per frame, so the counters total the events over every frame
        // drawn.
        clicks += r.clicked;
        double_clicks += r.double_clicked;
        secondary += r.secondary_clicked;
        drags += r.dragged;
        drag_starts += r.drag_started;
        drag_stops += r.drag_stopped;
    }
};

// Two quick clicks are two clicks for every item but one that reads double-clicks: there the
// second press is the double-click and its release no click (ImGui alone would report one).
TEST(Adapter, OnlyDoubleClickItemsTakeTheSecondClickAsADoubleClick) {
    const struct {
        Sense sense;
        int clicks_after_two;
    } cases[] = {{Sense::Click, 2}, {Sense::ClickAndDrag, 2}, {Sense::DoubleClick, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sense));
        // A fresh context per case keeps the click timing of one case from reaching the next.
        HeadlessContext context;
        ClickRecorder recorder;
        recorder.sense = c.sense;
        const auto frame = [&](Ui& ui) { recorder(ui); };
        context.frame(frame);
        context.click({50, 50}, frame);
        EXPECT_EQ(recorder.clicks, 1);
        context.click({50, 50}, frame);
        EXPECT_EQ(recorder.double_clicks, 1);
        EXPECT_EQ(recorder.clicks, c.clicks_after_two);
        // Later, a plain click again.
        context.frame(frame, 1.0f);
        context.click({50, 50}, frame);
        EXPECT_EQ(recorder.clicks, c.clicks_after_two + 1);
        EXPECT_EQ(recorder.double_clicks, 1);
    }
}

TEST(Adapter, SecondaryClicksAndDragsAreTheirOwn) {
    HeadlessContext context;
    ClickRecorder recorder;
    const auto frame = [&](Ui& ui) { recorder(ui); };
    context.frame(frame);
    // Button index 1 is the secondary button.
    context.click({50, 50}, frame, 1);
    EXPECT_EQ(recorder.secondary, 1);
    EXPECT_EQ(recorder.clicks, 0);

    // The button is pressed at x = 50, moved to 80, then to 90, and released. That gives one drag
    // start, two frames counted as dragged and one drag stop.
    context.move_mouse({50, 50});
    context.set_button(0, true);
    context.frame(frame);
    context.move_mouse({80, 50});
    context.frame(frame);
    context.move_mouse({90, 50});
    context.frame(frame);
    context.set_button(0, false);
    context.frame(frame);
    EXPECT_EQ(recorder.drag_starts, 1);
    EXPECT_EQ(recorder.drags, 2);
    EXPECT_EQ(recorder.drag_stops, 1);
    EXPECT_EQ(recorder.clicks, 0);  // a drag is no click
}

TEST(Adapter, DisabledItemsReportHoverButNoClick) {
    HeadlessContext context;
    Response seen;
    const auto frame = [&](Ui& ui) {
        // The area is disabled before the button is laid out, so the button is disabled from the
        // first frame.
        ui.set_enabled(false);
        seen = button(ui, "CAPTURE");
    };
    // The first frame places the button, so the next frame can report the pointer at (20,20) as
    // over it.
    context.frame(frame);
    context.move_mouse({20, 20});
    context.frame(frame);
    EXPECT_TRUE(seen.hovered);
    context.click({20, 20}, frame);
    EXPECT_FALSE(seen.clicked);
}

TEST(Adapter, TextIsNeverAFormatNorAnId) {
    HeadlessContext context;
    context.raw_frame([] {
        const TextStyle style;
        // "##" and the text after it still count towards the width, so the whole string is
        // measured.
        EXPECT_GT(text_size("a##b", style).x, text_size("a", style).x);
        // The percent sequences are measured as literal characters, each adding width.
        EXPECT_GT(text_size("%s%s%n", style).x, text_size("%s", style).x);
    });
    context.frame([](Ui& ui) {
        // Percent signs in a label's text still give it a visible width.
        const Response r = label(ui, "100% %s%n");
        EXPECT_GT(r.rect.width(), 0);
    });
}

}  // namespace
}  // namespace lowmoss::ui
