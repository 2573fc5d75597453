/*
 * Builds every text the editor shows, from meter readings and the transport line to take labels,
 * capture, export and save results, and the status line that chooses between status and hint. The
 * functions only format the numbers they are given.
 */
#include "tamberlo/ui/editor_text.hpp"

#include <cmath>

#include "lowmoss/format.hpp"
#include "lowmoss/numeric.hpp"

namespace tamberlo::ui {

namespace {

std::string decimal(std::uint64_t value) {
    return lowmoss::format_padded(value, 0);
}

}  // namespace

float meter_db(float level) noexcept {
    const float floor_level = 1e-6f;
    // A NaN compares unequal to itself and is clamped like silence. Example: 0.5 gives
    // 20·log10(0.5) ≈ -6.0 dB, and anything below 1e-6 reads -120 dB.
    const float clamped = (level != level || level < floor_level) ? floor_level : level;
    return 20.0f * std::log10(clamped);
}

MeterReading meter_reading(float level) {
    const float db = meter_db(level);
    MeterReading reading;
    // Readings below -90 dB, the -120 dB floor among them, show a dash instead of a number.
    reading.text = db >= -90.0f ? lowmoss::format_fixed(db, 1) + " dB" : std::string(kEmDash);
    // Hot above -0.1 dB, that is, for levels above about 0.989.
    reading.hot = db > -0.1f;
    return reading;
}

float decayed_level(float level, float peak) noexcept {
    // Example: a peak of 1.0 followed by silence shows 1.0, 0.9, 0.81 and so on in later calls.
    const float fallen = 0.9f * level;
    return lowmoss::max_ignoring_nan(peak, fallen);
}

std::string history_text(std::uint64_t capacity, float sample_rate) {
    // Example: a capacity of 1,440,000 samples at 48000 Hz reads "30 s history".
    const float seconds = static_cast<float>(capacity) / sample_rate;
    return lowmoss::format_fixed(seconds, 0) + " s history";
}

std::string transport_text(bool known, bool has_ring, double tempo, std::uint32_t numerator,
                           std::uint32_t denominator, bool playing) {
    if (!known) {
        // Without host transport, a ring means the engine runs on the assumed 140 BPM; no ring
        // means the engine is not active.
        return has_ring ? "No host tempo yet \u00b7 140 BPM assumed" : "Audio engine inactive";
    }
    // Example: tempo 120, 4/4, playing reads "120.0 BPM · 4/4 · playing".
    std::string text = lowmoss::format_fixed(tempo, 1);
    text += " BPM \u00b7 ";
    text += decimal(numerator);
    text += '/';
    text += decimal(denominator);
    text += " \u00b7 ";
    text += playing ? "playing" : "stopped";
    return text;
}

std::string take_label(std::uint64_t number, std::uint32_t bars, double tempo) {
    std::string text = "Take ";
    text += decimal(number);
    text += " \u00b7 ";
    text += decimal(bars);
    // Singular only for exactly one bar.
    text += bars == 1 ? " bar" : " bars";
    text += " \u00b7 ";
    text += lowmoss::format_fixed(tempo, 0);
    text += " BPM";
    return text;
}

std::string capture_sentence(std::uint32_t bars, bool bar_aligned) {
    // Not bar aligned means the transport was stopped, so the sentence says the audio came at the
    // last tempo.
    if (!bar_aligned) return "Transport stopped: captured the newest audio at the last tempo.";
    return "Captured " + decimal(bars) + " bars on the bar grid.";
}

std::string export_done_text(std::uint64_t files, std::string_view folder, const std::string* warning) {
    std::string text = "Exported ";
    text += decimal(files);
    text += " files to ";
    text += folder;
    // The warning is optional; when it is given it is added in parentheses after the folder.
    if (warning != nullptr) {
        text += " (no wavetable: ";
        text += *warning;
        text += ')';
    }
    return text;
}

std::string action_failed_text(std::string_view action, std::string_view reason) {
    std::string text(action);
    text += " failed: ";
    text += reason;
    return text;
}

std::string capture_failed_text(std::string_view reason) {
    // Running out of memory gets its own fixed text instead of the generic "Capture failed: ..."
    // form.
    if (reason == kNotEnoughMemory) return std::string(kNoMemoryForCapture);
    return action_failed_text("Capture", reason);
}

std::string export_failed_text(std::string_view error) {
    return action_failed_text("Export", error);
}

std::string save_done_suffix(std::string_view path) {
    // The leading space lets the suffix be appended to a status that is already there.
    return " Saved " + std::string(path);
}

std::string save_failed_suffix(std::string_view error) {
    return " Saving the take failed: " + std::string(error);
}

std::string_view status_line_text(std::string_view status, std::string_view hint) noexcept {
    // The status shows only while the hint is still the default; a hover hint takes its place, and
    // an empty status shows the default hint.
    if (!status.empty() && hint == kDefaultHint) return status;
    return hint;
}

std::string slice_line_text(std::uint64_t position, std::string_view note, float seconds) {
    // The position arrives already counted from 1.
    std::string text = "SLICE ";
    text += decimal(position);
    text += " \u00b7 ";
    text += note;
    text += " \u00b7 ";
    text += lowmoss::format_fixed(seconds, 2);
    text += " s";
    return text;
}

}  // namespace tamberlo::ui
