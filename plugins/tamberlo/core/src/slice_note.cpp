#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>

#include "lowmoss/numeric.hpp"
#include "mono_mix.hpp"
#include "note_windows.hpp"
#include "tamberlo/core/take.hpp"

namespace tamberlo {

namespace {

constexpr float kMinHz = 35.0f;
constexpr float kMaxHz = 1000.0f;
constexpr float kClearEnough = 0.7f;

}  // namespace

NoteWindows note_windows(std::size_t samples, std::size_t buffer_length, float sample_rate) noexcept {
    using lowmoss::saturating_unsigned;
    NoteWindows w;
    const std::size_t analysis = buffer_length >= 1 ? 2 * buffer_length - 2 : 0;
    const std::size_t length = std::min(samples, analysis);
    // Four milliseconds at the least: shorter windows cannot hold a bass period.
    const std::size_t shortest = 4 * saturating_unsigned<std::size_t>(sample_rate / 1000.0f);
    if (length < shortest) return w;
    w.length = length;
    w.skip = std::min(samples - length, samples / 5);
    w.rest = samples - length - w.skip;
    const std::size_t step = std::max<std::size_t>(1, length / 2);
    w.count = std::min(kMaxNoteWindows, w.rest / step + 1);
    return w;
}

std::optional<std::uint8_t> vote_note(std::span<float> notes, std::size_t windows) noexcept {
    if (notes.empty()) return std::nullopt;
    // Total order, so that even a stray NaN cannot break the sort.
    std::sort(notes.begin(), notes.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    const float median = lowmoss::round_half_away(notes[notes.size() / 2]);
    std::size_t agree = 0;
    for (const float note : notes) {
        if (std::fabs(note - median) < 0.5f) ++agree;
    }
    if (5 * agree < 3 * windows) return std::nullopt;
    if (!(median >= 0.0f && median <= 127.0f)) return std::nullopt;
    return lowmoss::saturating_unsigned<std::uint8_t>(median);
}

namespace {

// The note over the windows of a slice; window_at(k) hands out the mono samples of window k.
template <class WindowAt>
std::optional<std::uint8_t> note_of_windows(lowmoss::dsp::YinDetector& detector, const NoteWindows& windows,
                                            float sample_rate, const WindowAt& window_at) {
    float notes[kMaxNoteWindows];
    std::size_t kept = 0;
    for (std::size_t k = 0; k < windows.count; ++k) {
        const auto estimate = detector.detect(window_at(k), sample_rate, kMinHz, kMaxHz);
        if (!estimate || !(estimate->clarity > kClearEnough)) continue;
        const float hz = lowmoss::max_ignoring_nan(estimate->frequency, 0.001f);
        notes[kept++] = 12.0f * std::log2(hz / 440.0f) + 69.0f;
    }
    return vote_note(std::span<float>(notes, kept), windows.count);
}

}  // namespace

std::optional<std::uint8_t> slice_note(lowmoss::dsp::YinDetector& detector, std::span<const float> mono,
                                       float sample_rate) {
    const NoteWindows windows = note_windows(mono.size(), detector.buffer().size(), sample_rate);
    return note_of_windows(detector, windows, sample_rate,
                           [&](std::size_t k) { return mono.subspan(windows.start(k), windows.length); });
}

std::optional<std::uint8_t> stereo_slice_note(lowmoss::dsp::YinDetector& detector, const float* interleaved,
                                              std::size_t frames, float sample_rate,
                                              std::span<float> mix) noexcept {
    // Only the analysis windows are mixed to mono, one at a time: a slice's note reads at most 12
    // windows, however long the slice (a take of one slice is megabytes of mono).
    const NoteWindows windows = note_windows(frames, detector.buffer().size(), sample_rate);
    return note_of_windows(detector, windows, sample_rate, [&](std::size_t k) {
        const std::span<float> window = mix.first(windows.length);
        mix_to_mono(interleaved + 2 * windows.start(k), window);
        return std::span<const float>(window);
    });
}

}  // namespace tamberlo
