// The key-lock panel, the root-note grid and the octave stepper, clicked on a headless context.
#include <gtest/gtest.h>

#include <string>

#include "lowmoss/ui/key_lock_panel.hpp"
#include "lowmoss/ui/widgets.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using dsp::Pitch;
using dsp::Scale;
using testing::HeadlessContext;

// Read together, the grid rows show that root_note_for keeps the note's octave, swaps in the pitch
// class and clamps to 12..72: 23 is B0, so class 0 gives 12, while 5 and 255 clamp to 12 and 72.
TEST(KeyLockArithmetic, GridAndStepperStayInIntegers) {
    struct Grid {
        int note, pitch_class, expected;
    };
    const Grid grid[] = {
        {12, 6, 18},  {60, 11, 71}, {72, 0, 72}, {72, 11, 72},
        {23, 0, 12},  {5, 3, 12},   {0, 0, 12},  {255, 5, 72},  // 8-bit sums would wrap to 1 and give 12
        {250, 0, 72},
    };
    for (const Grid& g : grid)
        EXPECT_EQ(root_note_for(static_cast<std::uint8_t>(g.note), g.pitch_class), g.expected)
            << g.note << " " << g.pitch_class;

    struct Step {
        int note, down, up, octave;
    };
    // Octave n spans 12(n+1) to 12(n+1)+11, so octave_number(0) is -1. A step that would leave
    // 12..72 leaves the note as it is: 72 cannot go up, 61 + 12 = 73 stays 61, and 23 - 12 = 11
    // stays 23.
    const Step steps[] = {
        {72, 60, 72, 5},     {23, 23, 35, 0}, {24, 12, 36, 1},     {12, 12, 24, 0}, {60, 48, 72, 4},
        {61, 49, 61, 4},     {0, 0, 12, -1},  {250, 238, 250, 19},  // 8-bit 250 + 12 would wrap to 6
        {255, 243, 255, 20},
    };
    for (const Step& s : steps) {
        const auto note = static_cast<std::uint8_t>(s.note);
        EXPECT_EQ(octave_down(note), s.down) << s.note;
        EXPECT_EQ(octave_up(note), s.up) << s.note;
        EXPECT_EQ(octave_number(note), s.octave) << s.note;
    }
    // The name comes from the note mod 12: 18 % 12 = 6 is F#, and 255 % 12 = 3 is D#.
    EXPECT_EQ(pitch_class_name(18), "F#");
    EXPECT_EQ(pitch_class_name(255), "D#");
}

// The panel at the top left of the central area; positions follow its layout.
struct PanelFixture : ::testing::Test {
    // after is the top of a 1x1 allocation made past the panel, so it measures the panel's height.
    // The draw list is kept so probes can read the text drawn in this frame.
    void frame() {
        context.frame([&](Ui& ui) {
            key_lock_panel(ui, fixed, pitch);
            after = ui.allocate({1, 1}).top();
            list = ImGui::GetWindowDrawList();
        });
    }
    // The mouse goes far outside the panel first, so no hover or tooltip leaks into the next
    // measurement.
    void settle() {
        context.move_mouse({1000, 600});
        frame();
        frame();  // rows centre their items in the height of the previous frame
    }
    // The press frame and the release frame (the click's).
    void press_and_release(ImVec2 at) {
        context.move_mouse(at);
        context.set_button(0, true);
        frame();
        context.set_button(0, false);
        frame();
    }
    // The empty frame of one second keeps two clicks in a row from counting as a double click. The
    // last frame draws the state the click changed.
    void click(ImVec2 at) {
        press_and_release(at);
        context.frame([](Ui&) {}, 1.0f);  // no double click with the next one
        frame();
    }
    std::optional<std::string> tooltip_at(ImVec2 at) {
        context.move_mouse(at);
        frame();
        frame();  // a tooltip sizes itself in its first frame and is drawn whole from the second
        return probes::shown_tooltip();
    }
    // Centre of the grid's button of a pitch class, with the grid's first row at top.
    static ImVec2 note_button(int pitch_class, float top) {
        // The grid has six columns 40 px apart and rows 30 px apart, from x = 8, and the offsets
        // reach a button's centre. Pitch class 9 gives column 3 and row 1: x = 8 + 120 + 15 = 143,
        // y = top + 30 + 11.
        return {8 + 40.0f * (pitch_class % 6) + 15, top + 30.0f * (pitch_class / 6) + 11};
    }
    float scale_row_top() const { return 8 + text_size("KEY LOCK", TextStyle{11}).y + 8; }
    ImVec2 scale_choice(int index) const {
        float x = 8;
        const char* labels[] = {"off", "minor", "major", "root only"};
        // Each earlier label moves the next choice by its text width, 24 of padding and a 10 px
        // gap.
        for (int i = 0; i < index; ++i) x += text_size(labels[i], TextStyle{12}).x + 24 + 10;
        return {x + 12, scale_row_top() + 12};
    }
    // The scale row is 24 high, then come a gap, the ROOT caption and a gap before the grid.
    float grid_top() const { return scale_row_top() + 24 + 8 + 4 + text_size("ROOT", TextStyle{11}).y + 8; }
    std::string captions() const { return probes::drawn_text(*list, Face::Proportional, 11.0f); }

    HeadlessContext context;
    Pitch pitch;
    bool fixed = false;
    float after = 0;
    const ImDrawList* list = nullptr;
};

TEST_F(PanelFixture, FixedNoteShowsOnlyTheGridAndTheOctaveRow) {
    fixed = true;
    pitch.note = 12;
    settle();
    EXPECT_EQ(captions(), "OCTAVE");
    // The expected height is a margin, two 22 px grid rows, the 28 px octave row, and an 8 px gap
    // after each.
    EXPECT_FLOAT_EQ(after, 8 + 22 + 8 + 22 + 8 + 28 + 8);
    click(note_button(6, 8));
    EXPECT_EQ(pitch.note, 18);  // F#0
    EXPECT_EQ(pitch.scale, Scale::Off);
    EXPECT_FALSE(pitch.bends);
}

TEST_F(PanelFixture, NoteButtonsKeepTheOctaveExceptAtTheEdges) {
    fixed = true;
    struct Case {
        int note, pitch_class, expected;
    };
    // 71 is B4, so class 0 stays in octave 4 and gives 60. The result for 200 lies above C5 and is
    // clamped to 72.
    const Case cases[] = {{12, 6, 18}, {60, 11, 71}, {72, 0, 72}, {72, 11, 72}, {71, 0, 60}, {200, 2, 72}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.note << " " << c.pitch_class);
        pitch.note = static_cast<std::uint8_t>(c.note);
        settle();
        click(note_button(c.pitch_class, 8));
        EXPECT_EQ(pitch.note, c.expected);
    }
}

TEST_F(PanelFixture, TheOctaveStepperStopsAtC0AndC5) {
    fixed = true;
    // The octave row sits below the two grid rows, and row + 14 is the middle of its 28 px height.
    const float row = 8 + 22 + 8 + 22 + 8;
    const auto button_width = [](const char* text) { return text_size(text, TextStyle{}).x + 24; };
    const auto minus = [&] {
        return ImVec2{8 + text_size("OCTAVE", TextStyle{11}).x + 10 + button_width("\u2212") / 2, row + 14};
    };
    // Plus is placed after minus and after the octave number, so its x depends on the width of
    // that number: "15" is wider than "5".
    const auto plus = [&] {
        const std::string octave = std::to_string(octave_number(pitch.note));
        const float at = 8 + text_size("OCTAVE", TextStyle{11}).x + 10 + button_width("\u2212") + 10 +
                         text_size(octave, TextStyle{13, palette::text, Face::Monospace}).x + 10;
        return ImVec2{at + button_width("+") / 2, row + 14};
    };
    struct Case {
        int note;
        bool up;
        int expected;
        const char* octave;  // shown before the click
        const char* name;
    };
    // Up from 200 leaves the note unchanged, as 200 already lies above C5.
    const Case cases[] = {
        {72, true, 72, "5", "C5"}, {72, false, 60, "5", "C5"}, {23, false, 23, "0", "B0"},
        {23, true, 35, "0", "B0"}, {12, true, 24, "0", "C0"},  {200, true, 200, "15", "G#15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        pitch.note = static_cast<std::uint8_t>(c.note);
        settle();
        EXPECT_EQ(probes::drawn_text(*list, Face::Monospace, 13.0f), c.octave);
        const std::string names = probes::drawn_text(*list, Face::Proportional, 16.0f);
        // The note's name is the last word of the 16 px text.
        EXPECT_EQ(names.substr(names.rfind(' ') + 1), c.name);
        click(c.up ? plus() : minus());
        EXPECT_EQ(pitch.note, c.expected);
    }
}

TEST_F(PanelFixture, ChoosingAScaleShowsOrHidesTheRootGridInTheSameFrame) {
    settle();
    EXPECT_EQ(captions(), "KEY LOCK");
    const float without_grid = after;
    // The click lands on the release frame: that frame already lays out the grid.
    press_and_release(scale_choice(1));
    EXPECT_EQ(pitch.scale, Scale::Minor);
    // Choosing a scale adds the ROOT caption and two grid rows to the height.
    EXPECT_FLOAT_EQ(after, without_grid + 4 + text_size("ROOT", TextStyle{11}).y + 8 + 22 + 8 + 22 + 8);
    EXPECT_EQ(captions(), "KEY LOCK ROOT");

    // This pause keeps the next press from joining the earlier click into a double click.
    context.frame([](Ui&) {}, 1.0f);
    press_and_release(scale_choice(0));
    EXPECT_EQ(pitch.scale, Scale::Off);
    EXPECT_FLOAT_EQ(after, without_grid);

    for (const int choice : {2, 3}) {
        click(scale_choice(choice));
        EXPECT_EQ(pitch.scale, choice == 2 ? Scale::Major : Scale::RootOnly);
    }
}

TEST_F(PanelFixture, TheRootGridSetsTheKeysRoot) {
    pitch.scale = Scale::Minor;
    pitch.note = 29;  // F1
    settle();
    // F1 is 29, in octave 1 (24..35), so class 9 gives 24 + 9 = 33.
    click(note_button(9, grid_top()));
    EXPECT_EQ(pitch.note, 33);  // A1
}

TEST_F(PanelFixture, TooltipsOfTheScalesAndOfFollowBends) {
    pitch.scale = Scale::Major;
    settle();
    const char* texts[] = {"Any pitch, also between notes.", "Only notes of the natural minor scale.",
                           "Only notes of the major scale.", "Only the root: detection picks the octave."};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tooltip_at(scale_choice(i)), texts[i]);
    // The follow-bends control lies 6 px below the gap after the second grid row.
    const float bends_top = grid_top() + 22 + 8 + 22 + 8 + 6;
    EXPECT_EQ(
        tooltip_at({20, bends_top + 8}),
        "Retune on every bend and switch notes within 10 ms. Fast, but it flickers on growls. Off holds "
        "each note until a new one is clear.");
    EXPECT_EQ(tooltip_at({1000, 600}), std::nullopt);
    click({20, bends_top + 8});
    EXPECT_TRUE(pitch.bends);
}

}  // namespace
}  // namespace lowmoss::ui
