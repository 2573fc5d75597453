// The rotary knob on a headless context: drag, double click and arrow keys injected through io,
// and the geometry it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lowmoss/ui/knob.hpp"
#include "lowmoss/ui/small_labels.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

constexpr Colour kArc{0, 200, 255};
constexpr Colour kTrack{70, 74, 82};
constexpr float kSize = 100.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One knob of size 100 at the top left of the central area (8, 8), over 0 ..= 100, default 25.
struct KnobFixture : ::testing::Test {
    KnobFixture() {
        for (int key = 0; key < ImGuiKey_COUNT; ++key) context.io().KeyMap[key] = key;
    }
    void frame(float dt = 1.0f / 60.0f) { context.frame(content, dt); }
    void press_keys(std::initializer_list<ImGuiKey> keys, bool shift = false) {
        for (const ImGuiKey key : keys) context.io().KeysDown[key] = true;
        context.io().KeyShift = shift;
        frame();
        for (const ImGuiKey key : keys) context.io().KeysDown[key] = false;
        context.io().KeyShift = false;
        frame();
    }
    void focus() { context.click(centre, content); }

    HeadlessContext context;
    float value = 50.0f;
    KnobRange range{0.0f, 100.0f};
    Response response;
    std::function<void(Ui&)> content = [this](Ui& ui) {
        response = rotary_knob(ui, value, range, 25.0f, kSize, kArc);
    };
    const ImVec2 centre{8 + kSize / 2, 8 + kSize / 2};
};

TEST_F(KnobFixture, DraggingTurnsTheValueWithShiftTenTimesFiner) {
    struct Case {
        float start;
        float dy;
        bool shift;
        float expected;
    };
    const Case cases[] = {
        {50, -18, false, 60},    // 180 points sweep the whole range: 18 up is a tenth
        {50, 18, false, 40},     // downwards lowers it
        {50, -18, true, 51},     // Shift: 1,800 points for the range
        {50, -200, false, 100},  // clamped to the end
        {50, 200, false, 0},     // and to the start
        {150, 9, false, 100},    // a value above the range is clamped at once
        {-20, -9, false, 0},     // and one below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " dy " << c.dy << " shift " << c.shift);
        value = c.start;
        context.io().KeyShift = c.shift;
        probes::drag(context, centre, {0, c.dy}, content);
        context.io().KeyShift = false;
        EXPECT_NEAR(value, c.expected, 1e-3f);
        frame(1.0f);  // no double click with the next case
    }
}

TEST_F(KnobFixture, ADragGivesTheKnobKeyboardFocusWithoutImGuiNavigation) {
    frame();
    probes::drag(context, centre, {0, -18}, content);
    EXPECT_TRUE(response.has_focus);
    EXPECT_EQ(context.io().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard, 0);
}

TEST_F(KnobFixture, DoubleClickRestoresTheDefault) {
    frame();
    context.click(centre, content);
    EXPECT_FLOAT_EQ(value, 50.0f);  // a single click changes nothing
    context.click(centre, content);
    EXPECT_FLOAT_EQ(value, 25.0f);
}

TEST_F(KnobFixture, ArrowKeysStepOnlyWhileFocused) {
    frame();
    press_keys({ImGuiKey_UpArrow});
    EXPECT_FLOAT_EQ(value, 50.0f);  // no focus yet

    focus();
    ASSERT_TRUE(response.has_focus);
    struct Case {
        std::initializer_list<ImGuiKey> keys;
        bool shift;
        float start;
        float expected;
    };
    const Case cases[] = {
        {{ImGuiKey_UpArrow}, false, 50, 51},
        {{ImGuiKey_RightArrow}, false, 50, 51},
        {{ImGuiKey_DownArrow}, false, 50, 49},
        {{ImGuiKey_LeftArrow}, false, 50, 49},
        {{ImGuiKey_UpArrow}, true, 50, 50.1f},
        {{ImGuiKey_DownArrow}, true, 50, 49.9f},
        {{ImGuiKey_UpArrow, ImGuiKey_RightArrow}, false, 50, 51},  // both in one frame: one step
        {{ImGuiKey_UpArrow, ImGuiKey_DownArrow}, false, 50, 50},   // up, then down
        {{ImGuiKey_UpArrow, ImGuiKey_DownArrow}, false, 100, 99},  // the end cut the step up
        {{ImGuiKey_UpArrow}, false, 99.5f, 100},
        {{ImGuiKey_UpArrow}, false, 130, 100},  // from above the end lands on the end
        {{ImGuiKey_DownArrow}, false, -7, 0},   // from below the start on the start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.start << " shift " << c.shift);
        value = c.start;
        press_keys(c.keys, c.shift);
        EXPECT_NEAR(value, c.expected, 1e-4f);
    }
}

TEST_F(KnobFixture, AHeldKeyRepeatsButSeveralRepeatsInOneFrameCountOnce) {
    frame();
    focus();
    context.io().KeysDown[ImGuiKey_UpArrow] = true;
    frame();
    EXPECT_FLOAT_EQ(value, 51.0f);
    frame(2.0f);  // dozens of repeat intervals in one frame
    EXPECT_FLOAT_EQ(value, 52.0f);
    context.io().KeysDown[ImGuiKey_UpArrow] = false;
    frame();
    EXPECT_FLOAT_EQ(value, 52.0f);
}

TEST_F(KnobFixture, FocusMovesToAnotherClickedWidgetAndTheRingGoesWithIt) {
    bool check = false;
    value = 0.0f;  // no value arc: the knob's colour is its focus ring alone
    content = [&](Ui& ui) {
        response = rotary_knob(ui, value, range, 25.0f, kSize, kArc);
        checkbox(ui, "other", check);
    };
    frame();
    EXPECT_FALSE(probes::drawn(kArc));
    focus();
    EXPECT_TRUE(probes::drawn(kArc));
    context.click({20, 8 + kSize + 8 + 8}, content);  // the check box under the knob
    ASSERT_TRUE(check);
    EXPECT_FALSE(response.has_focus);
    EXPECT_FALSE(probes::drawn(kArc));
    press_keys({ImGuiKey_UpArrow});
    EXPECT_FLOAT_EQ(value, 0.0f);
}

// The direction from the knob's centre to the middle of its pointer line (the only thing drawn in
// the text colour here).
ImVec2 pointer_direction(ImVec2 centre) {
    const auto points = probes::vertices_of(palette::text);
    ImVec2 sum{0, 0};
    for (const ImVec2 p : points) sum = {sum.x + p.x, sum.y + p.y};
    // ImGui draws lines through pixel centres, half a point right of and below their ends.
    const ImVec2 mid{sum.x / points.size() - 0.5f - centre.x, sum.y / points.size() - 0.5f - centre.y};
    const float length = std::sqrt(mid.x * mid.x + mid.y * mid.y);
    return {mid.x / length, mid.y / length};
}

TEST_F(KnobFixture, TheValueSetsTheArcAndThePointerAndANaNDrawsAsTheStart) {
    struct Case {
        float value;
        float angle;  // of the pointer
        bool arc;
        float arc_right;  // how far right of the centre the arc reaches, at least / at most
    };
    const float r = 0.46f * kSize - 1.5f;
    const Case cases[] = {
        {0, 2.356194f, false, 0},    {0.05f, 2.356194f, false, 0},  // below a fraction of 0.001: no arc
        {kNaN, 2.356194f, false, 0}, {-50, 2.356194f, false, 0},
        {50, 4.712389f, true, 3},   // half: up to the top
        {100, 7.068583f, true, r},  // the whole 270 degrees, pointing to the lower right
        {500, 7.068583f, true, r},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "value " << c.value);
        value = c.value;
        frame();
        EXPECT_FALSE(probes::any_nan_vertex());
        const ImVec2 dir = pointer_direction(centre);
        EXPECT_NEAR(dir.x, std::cos(c.angle), 0.02f);
        EXPECT_NEAR(dir.y, std::sin(c.angle), 0.02f);
        EXPECT_TRUE(probes::drawn(kTrack));
        EXPECT_EQ(probes::drawn(kArc), c.arc);
        if (c.arc && c.arc_right > 3) {
            EXPECT_GT(probes::extent_of(kArc).max.x, centre.x + c.arc_right - 2);
        } else if (c.arc) {
            EXPECT_LT(probes::extent_of(kArc).max.x, centre.x + c.arc_right);
        }
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));  // drawn as the start, not changed
        }
    }
}

TEST_F(KnobFixture, ATransparentColourDrawsNoArc) {
    content = [this](Ui& ui) { rotary_knob(ui, value, range, 25.0f, kSize, Colour{0, 200, 255, 0}); };
    frame();
    EXPECT_FALSE(probes::drawn(Colour{0, 200, 255, 0}));
}

TEST(KnobFraction, ClampsAndReadsNaNAsTheStart) {
    const KnobRange range{-10, 10};
    EXPECT_FLOAT_EQ(knob_fraction(0, range), 0.5f);
    EXPECT_FLOAT_EQ(knob_fraction(-10, range), 0.0f);
    EXPECT_FLOAT_EQ(knob_fraction(-11, range), 0.0f);
    EXPECT_FLOAT_EQ(knob_fraction(11, range), 1.0f);
    EXPECT_FLOAT_EQ(knob_fraction(kNaN, range), 0.0f);
    EXPECT_FLOAT_EQ(knob_fraction(std::numeric_limits<float>::infinity(), range), 1.0f);
}

TEST(GradientDisc, IsOneFanOfFiftyVerticesShadedFromTopToBottom) {
    HeadlessContext context;
    context.frame([](Ui& ui) {
        ImDrawList& painter = ui.painter();
        const int vertices = painter.VtxBuffer.Size;
        const int indices = painter.IdxBuffer.Size;
        gradient_disc(painter, {100, 100}, 20, Colour{100, 0, 7}, Colour{0, 200, 8});
        ASSERT_EQ(painter.VtxBuffer.Size - vertices, 50);
        ASSERT_EQ(painter.IdxBuffer.Size - indices, 144);
        const ImDrawVert* v = painter.VtxBuffer.Data + vertices;
        EXPECT_EQ(v[0].col, (Colour{50, 100, 8}.packed()));  // f = 0.5; 7.5 rounds away from zero
        EXPECT_FLOAT_EQ(v[1].pos.x, 120);
        EXPECT_NEAR(v[49].pos.x, 120, 1e-3f);  // closes the circle
        EXPECT_NEAR(v[49].pos.y, 100, 1e-3f);
        EXPECT_EQ(v[1 + 36].col, (Colour{100, 0, 7}.packed()));  // the top, θ = 3π/2
        EXPECT_EQ(v[1 + 12].col, (Colour{0, 200, 8}.packed()));  // the bottom, θ = π/2
        const ImDrawIdx* i = painter.IdxBuffer.Data + indices;
        const ImDrawIdx base = i[0];
        for (int k = 1; k <= 48; ++k) {
            EXPECT_EQ(i[(k - 1) * 3], base);
            EXPECT_EQ(i[(k - 1) * 3 + 1], base + k);
            EXPECT_EQ(i[(k - 1) * 3 + 2], base + k + 1);
        }
    });
}

TEST(CaptionedKnob, TheNumberBoxClampsTheValueAndShowsTheSuffixLiterally) {
    HeadlessContext context;
    float value = 150.0f;
    Response knob;
    const auto content = [&](Ui& ui) {
        knob = captioned_knob(ui, "DRIVE", value, {0, 100}, 25, " %", 120, kArc);
    };
    context.frame(content);
    EXPECT_FLOAT_EQ(value, 100.0f);
    const std::string text = probes::logged_frame(context, content);
    EXPECT_NE(text.find("100.000 %"), std::string::npos) << text;
    EXPECT_FLOAT_EQ(knob.rect.width(), 120.0f);  // the knob's response, not the box's
}

}  // namespace
}  // namespace lowmoss::ui
