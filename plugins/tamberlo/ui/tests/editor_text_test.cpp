/*
 * Tests the pure text and number rules behind the editor's labels, with no window involved. The
 * meter turns a linear level into dB text plus a "hot" flag, and decays from frame to frame.
 * Seconds, tempos and durations are rounded half to even. The status line prefers a hover hint
 * over the status. Job outcomes become sentences, or suffixes that are appended to the status.
 */
#include "tamberlo/ui/editor_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tamberlo::ui {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(EditorText, DefaultHintIsTheGreeting) {
    EXPECT_EQ(kDefaultHint, "Play your bass, press Capture, then drag the exported files from FL's browser.");
    // A length of 78 bytes for 78 characters shows every character is a single-byte ASCII one.
    EXPECT_EQ(kDefaultHint.size(), 78u);  // ASCII throughout: the apostrophe is not a typographic one
}

// The smallest float level whose dB value is still exactly -90 or above.
float lowest_level_shown() {
    // Steps down one float at a time while meter_db still reads −90 or above, then steps back up
    // one, giving the smallest level that shows a number; this requires the starting level itself
    // to read at or above −90.
    float level = 3.2e-5f;
    while (meter_db(level) >= -90.0f) level = std::nextafter(level, 0.0f);
    return std::nextafter(level, 1.0f);
}

// A level is "hot" only above −0.1 dB. A level that is zero, negative, NaN or reads below −90
// shows an em dash, and infinity shows "inf dB".
TEST(EditorText, MeterTable) {
    const float lowest = lowest_level_shown();
    ASSERT_EQ(meter_db(lowest), -90.0f) << "a level of exactly -90 dB exists in 32-bit float";
    struct Case {
        float level;
        const char* text;
        bool hot;
    };
    const Case cases[] = {
        {0.0f, "\u2014", false},     {1.0f, "0.0 dB", true},
        {kNaN, "\u2014", false},  // NaN counts as 1e-6: -120 dB
        {-1.0f, "\u2014", false},    {0.5f, "-6.0 dB", false},
        {0.988f, "-0.1 dB", false},  // -0.105 dB: not above -0.1
        {0.989f, "-0.1 dB", true},   // -0.096 dB: above -0.1, the accent
        {2.0f, "6.0 dB", true},      {kInf, "inf dB", true},
        {lowest, "-90.0 dB", false}, {std::nextafter(lowest, 0.0f), "\u2014", false},
    };
    for (const Case& c : cases) {
        const MeterReading reading = meter_reading(c.level);
        EXPECT_EQ(reading.text, c.text) << "level " << c.level;
        EXPECT_EQ(reading.hot, c.hot) << "level " << c.level;
    }
}

// decayed_level returns the larger of level × 0.9 and the new peak, ignoring a NaN peak. With
// level 1 and peak 0.95, 0.9 loses to 0.95; a NaN level gives the peak instead.
TEST(EditorText, MeterFallsByNinePercentAndNeverTakesNaN) {
    struct Case {
        float level, peak, expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f, 0.9f},                        // silence: the level falls
        {1.0f, 0.95f, 0.95f},                      // a louder peak wins
        {0.0f, 0.25f, 0.25f}, {1.0f, kNaN, 0.9f},  // a NaN peak never enters
        {kNaN, 0.5f, 0.5f},                        // a NaN level yields the peak
        {kNaN, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        const float got = decayed_level(c.level, c.peak);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, c.expected) << c.level << " " << c.peak;
        }
    }
    float level = 1.0f;
    for (int frame = 0; frame < 3; ++frame) level = decayed_level(level, kNaN);
    // Three silent frames multiply in float one at a time, so the expected value is built in the
    // same order rather than as 0.729.
    EXPECT_EQ(level, 0.9f * (0.9f * (0.9f * 1.0f)));
}

// Frames divided by the rate give the seconds shown, and a half second rounds to the even
// neighbour: 145 / 2 = 72.5 shows 72, while 147 / 2 = 73.5 shows 74.
TEST(EditorText, HistoryLabelRoundsTiesToEven) {
    EXPECT_EQ(history_text(72u * 48000u, 48000.0f), "72 s history");
    EXPECT_EQ(history_text(3174912u, 44100.0f), "72 s history");  // ceil(72 x 44100)
    EXPECT_EQ(history_text(145, 2.0f), "72 s history");           // 72.5 goes to the even 72
    EXPECT_EQ(history_text(147, 2.0f), "74 s history");           // 73.5 goes to 74
}

// The tempo has one decimal, rounded half to even: 92.25 shows 92.2 and 92.75 shows 92.8.
TEST(EditorText, TransportLine) {
    EXPECT_EQ(transport_text(false, true, 0, 0, 0, false), "No host tempo yet \u00b7 140 BPM assumed");
    EXPECT_EQ(transport_text(false, false, 0, 0, 0, false), "Audio engine inactive");
    EXPECT_EQ(transport_text(true, true, 128.0, 4, 4, true), "128.0 BPM \u00b7 4/4 \u00b7 playing");
    EXPECT_EQ(transport_text(true, false, 92.25, 6, 8, false), "92.2 BPM \u00b7 6/8 \u00b7 stopped");
    EXPECT_EQ(transport_text(true, true, 92.75, 7, 8, true), "92.8 BPM \u00b7 7/8 \u00b7 playing");
}

// Whole BPM, rounded half to even: 120.5 becomes 120, but 120.50001 lies above the tie and becomes
// 121.
TEST(EditorText, TakeLabels) {
    struct Case {
        std::uint64_t number;
        std::uint32_t bars;
        double tempo;
        const char* label;
    };
    const Case cases[] = {
        {1, 1, 120.0, "Take 1 \u00b7 1 bar \u00b7 120 BPM"},
        {2, 2, 127.5, "Take 2 \u00b7 2 bars \u00b7 128 BPM"},
        {3, 4, 120.5, "Take 3 \u00b7 4 bars \u00b7 120 BPM"},  // ties to even
        {12, 16, 120.50001, "Take 12 \u00b7 16 bars \u00b7 121 BPM"},
        {9, 8, 139.4, "Take 9 \u00b7 8 bars \u00b7 139 BPM"},
    };
    for (const Case& c : cases) EXPECT_EQ(take_label(c.number, c.bars, c.tempo), c.label);
}

// The plural "bars" is kept even for one bar; a stopped transport gets its own sentence with no
// count.
TEST(EditorText, CaptureSentenceSaysBarsForEveryCount) {
    EXPECT_EQ(capture_sentence(1, true), "Captured 1 bars on the bar grid.");
    EXPECT_EQ(capture_sentence(16, true), "Captured 16 bars on the bar grid.");
    EXPECT_EQ(capture_sentence(4, false), "Transport stopped: captured the newest audio at the last tempo.");
}

TEST(EditorText, JobOutcomes) {
    const std::string warning = "no slice selected";
    EXPECT_EQ(export_done_text(3, "/tmp/x", nullptr), "Exported 3 files to /tmp/x");
    EXPECT_EQ(export_done_text(1, "/tmp/x", &warning),
              "Exported 1 files to /tmp/x (no wavetable: no slice selected)");
    EXPECT_EQ(export_failed_text("Permission denied"), "Export failed: Permission denied");
    EXPECT_EQ(save_done_suffix("/t/a.wav"), " Saved /t/a.wav");
    EXPECT_EQ(save_failed_suffix("No space left"), " Saving the take failed: No space left");
}

// Any hint other than the default hides the status; the default hint gives way to a non-empty
// status.
TEST(EditorText, StatusLineShowsTheHoverTextOverTheStatus) {
    struct Case {
        std::string_view status, hint, shown;
    };
    const Case cases[] = {
        {"", kDefaultHint, kDefaultHint},  // nothing to say: the greeting
        {"Captured 4 bars on the bar grid.", kDefaultHint, "Captured 4 bars on the bar grid."},
        {"Captured 4 bars on the bar grid.", kCaptureHint, kCaptureHint},  // hovered
        {"", kFolderHint, kFolderHint},
    };
    for (const Case& c : cases) EXPECT_EQ(status_line_text(c.status, c.hint), c.shown);
}

// The duration has two decimals, rounded half to even: 0.125 shows 0.12.
TEST(EditorText, SelectedSliceLine) {
    EXPECT_EQ(slice_line_text(1, "Eb2", 22050.0f / 44100.0f), "SLICE 1 \u00b7 Eb2 \u00b7 0.50 s");
    EXPECT_EQ(slice_line_text(12, "no clear note", 0.125f), "SLICE 12 \u00b7 no clear note \u00b7 0.12 s");
}

}  // namespace
}  // namespace tamberlo::ui
