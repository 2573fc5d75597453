// The pitch-source panel and the pitch status text on a headless context: the detail button's
// drop-down, the source choices, the texts and tooltips.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lowmoss/ui/pitch_source_panel.hpp"
#include "widget_probes.hpp"

namespace lowmoss::ui {
namespace {

using dsp::Pitch;
using dsp::PitchSource;
using dsp::Scale;
using testing::HeadlessContext;

// Each case checks both the detail button's label and the status line for one source and pitch.
// The note names follow from the numbers. For example, 36 is 3 × 12 + 0, which gives C in octave 3
// − 1 = 2. Likewise 255 is 21 × 12 + 3, which gives D# in octave 20, and 250 keeps only its pitch
// class, A#.
TEST(PitchTexts, StatusAndDetailButton) {
    struct Case {
        PitchSource source;
        Pitch pitch;
        const char* detail;
        const char* status;
    };
    // MIDI shows no detail text whatever the pitch, and a fixed note names only its note. Audio
    // names a key only when the scale is not Off; otherwise the first field of the pitch chooses
    // between "KEY OFF" and "BENDS".
    const Case cases[] = {
        {PitchSource::Midi, {}, "", "following MIDI"},
        {PitchSource::Midi, {true, Scale::Major, 38}, "", "following MIDI"},
        {PitchSource::FixedNote, {false, Scale::Off, 36}, "C2", "fixed on C2"},
        {PitchSource::FixedNote, {true, Scale::Minor, 255}, "D#20", "fixed on D#20"},
        {PitchSource::Audio, {false, Scale::Off, 29}, "KEY OFF", "detecting pitch"},
        {PitchSource::Audio, {true, Scale::Off, 29}, "BENDS", "detecting pitch"},
        {PitchSource::Audio, {false, Scale::Major, 38}, "D MAJ", "detecting pitch, key D major"},
        {PitchSource::Audio, {true, Scale::Minor, 28}, "E MIN", "detecting pitch, key E minor"},
        {PitchSource::Audio, {false, Scale::RootOnly, 69}, "A ROOT", "detecting pitch, key A root only"},
        {PitchSource::Audio, {false, Scale::Minor, 250}, "A# MIN", "detecting pitch, key A# minor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pitch_detail_text(c.source, c.pitch), c.detail);
        EXPECT_EQ(pitch_status_text(c.source, c.pitch), c.status);
    }
}

// Each frame draws the panel inside one row, left to right or right to left. It records the
// drop-down's id and the window's draw list, so the helpers can inspect what that frame drew.
struct SourcePanel : ::testing::Test {
    void frame(float dt = 1.0f / 60.0f) {
        context.frame(
            [&](Ui& ui) {
                const auto panel = [&](Ui& row) {
                    // This is the id that open() and drop_down() look for: "pitch-detail" hashed
                    // with the row's id as the seed, taken afresh every frame.
                    popup = ImHashStr("pitch-detail", 0, row.id());
                    pitch_source_panel(row, source, pitch);
                };
                if (right_to_left) {
                    ui.right_to_left(Align::Center, panel);
                } else {
                    ui.horizontal(Align::Center, panel);
                }
                // The list is taken after the panel has drawn, so row_text() sees this frame's
                // labels.
                list = ImGui::GetWindowDrawList();
            },
            dt);
    }
    // The pointer is moved far away, and two frames are run, so that hover from earlier steps has
    // worn off before a test begins.
    void settle() {
        context.move_mouse({900, 600});
        frame();
        frame();
    }
    // The press and the release go in separate frames, because ImGui reads a click from the button
    // state changing between frames.
    void press(ImVec2 at) {
        context.move_mouse(at);
        context.set_button(0, true);
        frame();
    }
    void release() {
        context.set_button(0, false);
        frame();
    }
    void click(ImVec2 at) {
        press(at);
        release();
        frame(1.0f);  // no double click with the next one
    }
    // This tells only whether ImGui holds the popup as open. The drop-down window itself is drawn
    // from the next frame, which is why the tests run frame() before drop_down_drawn().
    bool open() const { return ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None); }
    ImGuiWindow* drop_down() const {
        char name[20];
        // ImGui names a popup window "##Popup_" followed by its id in eight hex digits. That is 16
        // characters plus the terminator, within the 20 reserved.
        std::snprintf(name, sizeof name, "##Popup_%08x", popup);
        return ImGui::FindWindowByName(name);
    }
    bool drop_down_drawn() const { return drop_down() != nullptr && drop_down()->Active; }
    // The 24 is 12 points of padding on each side of the 13-point label. The right-to-left test
    // relies on the same 12.
    float button_width() const { return text_size(pitch_detail_text(source, pitch), TextStyle{13}).x + 24; }
    ImVec2 button() const { return {8 + button_width() / 2, 8 + 12}; }
    // Centre of the choice NOTE (0), MIDI (1) or AUDIO (2) in a left-to-right row.
    ImVec2 choice(int index) const {
        // With MIDI there is no detail button, so NOTE starts at the window's left padding.
        // Otherwise the choices start after the button and a 10-point gap.
        float x = 8 + (source == PitchSource::Midi ? 0 : button_width() + 10);
        const char* labels[] = {"NOTE", "MIDI", "AUDIO"};
        // Each earlier choice adds its label, its 24 of padding and a 10-point gap. The final + 12
        // lands at the start of the wanted label, inside its padding.
        for (int i = 0; i < index; ++i) x += text_size(labels[i], TextStyle{13}).x + 24 + 10;
        return {x + 12, 8 + 12};
    }
    // Two frames are run so that the hover from the move is seen before the tooltip is read.
    std::optional<std::string> tooltip_at(ImVec2 at) {
        context.move_mouse(at);
        frame();
        frame();
        return probes::shown_tooltip();
    }
    // The labels are at 13 points; the caption "PITCH FROM" is at 11 and so stays out of this
    // text.
    std::string row_text() const { return probes::drawn_text(*list, Face::Proportional, 13.0f); }

    HeadlessContext context;
    PitchSource source = PitchSource::Audio;
    Pitch pitch;
    bool right_to_left = false;
    ImGuiID popup = 0;
    const ImDrawList* list = nullptr;
};

TEST_F(SourcePanel, TheDetailButtonTogglesTheDropDown) {
    settle();
    EXPECT_EQ(row_text(), "KEY OFF NOTE MIDI AUDIO");
    EXPECT_EQ(probes::drawn_text(*list, Face::Proportional, 11.0f), "PITCH FROM");
    EXPECT_FALSE(open());
    click(button());
    EXPECT_TRUE(open());
    frame();
    EXPECT_TRUE(drop_down_drawn());

    // A click on the button while it is open closes it at the press; the release does not reopen it.
    press(button());
    EXPECT_FALSE(open());
    release();
    EXPECT_FALSE(open());
    frame();
    EXPECT_FALSE(open());
    EXPECT_FALSE(drop_down_drawn());

    frame(1.0f);  // a quick second press would be a double click, and its release no click
    click(button());
    EXPECT_TRUE(open());
    click({700, 500});  // outside the drop-down
    EXPECT_FALSE(open());
}

TEST_F(SourcePanel, TheDropDownSitsBelowTheButtonAndHoldsTheKeyLockPanel) {
    pitch.scale = Scale::Minor;
    pitch.note = 28;
    settle();
    click(button());
    frame();
    ImGuiWindow* const window = drop_down();
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.x, 8);
    // The drop-down opens just below the button's bottom edge at 8 + 25, within 8 points.
    EXPECT_GT(window->Pos.y, 8 + 25);
    EXPECT_LT(window->Pos.y, 8 + 25 + 8);
    EXPECT_GE(window->Size.x, 220 + 2 * ImGui::GetStyle().WindowPadding.x);
    EXPECT_EQ(probes::drawn_text(*window->DrawList, Face::Proportional, 11.0f), "KEY LOCK ROOT");

    // A click inside edits the record and keeps the drop-down open: "major" in the scale row.
    const ImVec2 content{window->Pos.x + 8, window->Pos.y + 8};
    const float minor_width = text_size("minor", TextStyle{12}).x + 24;
    const float off_width = text_size("off", TextStyle{12}).x + 24;
    // The scale row lies under the "KEY LOCK" caption and an 8-point gap. Its choices run off,
    // minor, major, so the click below lands 12 points into the third one.
    const float scale_row = content.y + text_size("KEY LOCK", TextStyle{11}).y + 8;
    click({content.x + off_width + 10 + minor_width + 10 + 12, scale_row + 12});
    EXPECT_EQ(pitch.scale, Scale::Major);
    EXPECT_TRUE(open());
    frame();
    EXPECT_EQ(row_text(), "E MAJ NOTE MIDI AUDIO");
}

TEST_F(SourcePanel, AFixedNoteDropDownHoldsTheGridWithTheStepper) {
    source = PitchSource::FixedNote;
    pitch.note = 36;
    settle();
    EXPECT_EQ(row_text(), "C2 NOTE MIDI AUDIO");
    click(button());
    frame();
    ImGuiWindow* const window = drop_down();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(probes::drawn_text(*window->DrawList, Face::Proportional, 11.0f), "OCTAVE");
    // F# in the second row of the grid.
    click({window->Pos.x + 8 + 15, window->Pos.y + 8 + 30 + 11});
    EXPECT_EQ(pitch.note, 42);
    EXPECT_TRUE(open());
}

TEST_F(SourcePanel, MidiHasNoButtonAndNoDropDownWhateverItsOpenState) {
    settle();
    click(button());
    ASSERT_TRUE(open());
    source = PitchSource::Midi;
    // The popup stays open in ImGui's state; two frames give a drop-down drawn at the switch the
    // chance to turn inactive.
    frame();
    frame();
    EXPECT_FALSE(drop_down_drawn());
    EXPECT_EQ(row_text(), "NOTE MIDI AUDIO");
    EXPECT_EQ(pitch_status_text(source, pitch), "following MIDI");
}

TEST_F(SourcePanel, AChoiceSetsTheSourceAndTheButtonFollowsFromTheNextFrame) {
    pitch.note = 36;
    settle();
    // A press and release without frame(1.0f), so the change happens in the release frame itself.
    press(choice(0));
    release();
    EXPECT_EQ(source, PitchSource::FixedNote);
    EXPECT_EQ(row_text(), "KEY OFF NOTE MIDI AUDIO");  // drawn from the source at entry
    frame(1.0f);
    EXPECT_EQ(row_text(), "C2 NOTE MIDI AUDIO");
    click(choice(1));
    EXPECT_EQ(source, PitchSource::Midi);
    click(choice(2));
    EXPECT_EQ(source, PitchSource::Audio);
}

TEST_F(SourcePanel, Tooltips) {
    settle();
    EXPECT_EQ(tooltip_at(button()), "Key lock and Follow bends for detection.");
    EXPECT_EQ(tooltip_at(choice(0)),
              "You set the note; the audio only starts and stops it. Nothing is detected.");
    EXPECT_EQ(
        tooltip_at(choice(1)),
        "Notes from MIDI input. In FL, set the channel's MIDI output port and this effect's input port to "
        "the same number.");
    EXPECT_EQ(
        tooltip_at(choice(2)),
        "Detect the pitch from the audio. When detection is unsure, tracked processing steps back instead "
        "of guessing.");
    source = PitchSource::FixedNote;
    // A fixed note gives the same button a different tooltip, and an empty spot gives none.
    EXPECT_EQ(tooltip_at(button()),
              "The note this plugin follows. Nothing is detected: set the drop's root.");
    EXPECT_EQ(tooltip_at({900, 600}), std::nullopt);
}

TEST_F(SourcePanel, RightToLeftPutsTheCaptionAtTheLeftAndKeepsTheDropDownOnTheDisplay) {
    right_to_left = true;
    settle();
    const Rect caption = probes::extent_of(palette::caption_grey);
    const Rect accent = probes::extent_of(palette::accent);  // the button's text and the selected choice
    EXPECT_LT(caption.max.x, accent.min.x);
    EXPECT_NEAR(accent.max.x, 1040 - 8 - 12, 2.0f);  // the button's text, inside its padding
    // Right to left, the row ends at the display's right padding, 1040 − 8, with the button
    // rightmost.
    click({1040 - 8 - button_width() / 2, 8 + 12});
    ASSERT_TRUE(open());
    frame();
    frame();
    ImGuiWindow* const window = drop_down();
    ASSERT_NE(window, nullptr);
    // The drop-down is moved to fit within the 1040-point display rather than hanging past its
    // right edge.
    EXPECT_LE(window->Pos.x + window->Size.x, 1040.0f);
    EXPECT_TRUE(drop_down_drawn());
}

}  // namespace
}  // namespace lowmoss::ui
