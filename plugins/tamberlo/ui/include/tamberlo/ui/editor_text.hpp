// The editor's fixed texts and the small formatting rules behind its labels. Pure functions, so
// every text the user reads can be checked without a window. Numbers go through std::to_chars
// (lowmoss::format_fixed), never printf, which would follow the host's locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tamberlo::ui {

// Shown in the status line while nothing else is to be said (78 bytes).
inline constexpr std::string_view kDefaultHint =
    "Play your bass, press Capture, then drag the exported files from FL's browser.";

inline constexpr std::string_view kCaptureHint =
    "Grab the newest complete bars. While stopped, grabs the newest audio instead.";
inline constexpr std::string_view kWaveformHint =
    "Click a slice to hear it. Double-click to add a cut, right-click to remove the nearest.";
inline constexpr std::string_view kSensitivityHint = "Higher finds quieter hits.";
inline constexpr std::string_view kDeclickHint = "Fade at both ends of every slice, so cuts never click.";
inline constexpr std::string_view kTrimHint = "Remove silence before the first sound of a slice.";
inline constexpr std::string_view kNormalizeHint = "Peak every slice at \u22120.3 dBFS.";
inline constexpr std::string_view kWavetableHint =
    "Also write wavetable.wav from the selected slice: 2048-sample frames for Serum or Vital.";
inline constexpr std::string_view kKeepTakesHint =
    "Save every capture's loop to the takes folder at once, so a reload or crash loses nothing.";
inline constexpr std::string_view kKeyHint =
    "The song's key: slice names use its spelling, such as Eb instead of D#.";
inline constexpr std::string_view kFolderHint =
    "Add this folder to FL's browser once; exports then appear there for dragging.";

inline constexpr std::string_view kEmptyWaveformText =
    "Play the part you want to resample, then press CAPTURE";
inline constexpr std::string_view kNoTakesText = "Nothing captured yet.";
inline constexpr std::string_view kNoSliceText = "No slice selected";
inline constexpr std::string_view kExportingText = "Exporting\u2026";
inline constexpr std::string_view kNoKeyEntry = "No key (sharps)";
inline constexpr std::string_view kEmDash = "\u2014";
inline constexpr std::string_view kMiddleDot = "\u00b7";

// The INPUT meter: dB = 20 log10(max(level, 1e-6)) in 32-bit float, a NaN level reading as 1e-6.
float meter_db(float level) noexcept;
struct MeterReading {
    std::string text;  // "{:.1} dB", or an em dash below -90 dB
    bool hot = false;  // above -0.1 dB: drawn in the accent
};
MeterReading meter_reading(float level);

// One frame of the meter's fall: max(peak, 0.9 x level) in 32-bit float, a NaN side yielding the other.
float decayed_level(float level, float peak) noexcept;

// "{:.0} s history" for a ring of `capacity` frames at `sample_rate`.
std::string history_text(std::uint64_t capacity, float sample_rate);

// The capture panel's transport line. `known` is false while no transport reading was ever seen.
std::string transport_text(bool known, bool has_ring, double tempo, std::uint32_t numerator,
                           std::uint32_t denominator, bool playing);

// "Take {} · {} bar{} · {:.0} BPM".
std::string take_label(std::uint64_t number, std::uint32_t bars, double tempo);

// The status after a successful capture.
std::string capture_sentence(std::uint32_t bars, bool bar_aligned);

// Why a click's work failed when it threw: memory running out, or anything else.
inline constexpr std::string_view kNotEnoughMemory = "Not enough memory.";
inline constexpr std::string_view kUnexpectedFailure = "Unexpected error.";
// As the capture engine says it when the copy out of the ring finds no memory.
inline constexpr std::string_view kNoMemoryForCapture = "Not enough memory for the capture.";

// "{action} failed: {reason}", for a click whose work threw.
std::string action_failed_text(std::string_view action, std::string_view reason);
// A capture that threw before its take was in the list: without memory the engine's own sentence.
std::string capture_failed_text(std::string_view reason);

// The outcome lines of the two background jobs.
std::string export_done_text(std::uint64_t files, std::string_view folder, const std::string* warning);
std::string export_failed_text(std::string_view error);
std::string save_done_suffix(std::string_view path);
std::string save_failed_suffix(std::string_view error);

// What the status line shows: the status while no control is hovered (the hint is the default), else the
// hint.
std::string_view status_line_text(std::string_view status, std::string_view hint) noexcept;

// "SLICE {} · {} · {:.2} s": `position` counts from 1, `note` is the spelled note or "no clear note".
std::string slice_line_text(std::uint64_t position, std::string_view note, float seconds);

}  // namespace tamberlo::ui
