// How slice_note spreads its analysis windows over a slice and votes on their estimates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "lowmoss/dsp/yin.hpp"

namespace tamberlo {

inline constexpr std::size_t kMaxNoteWindows = 12;

struct NoteWindows {
    std::size_t length = 0;  // samples per window; 0 when the slice is too short to analyse
    std::size_t skip = 0;    // samples passed over at the start (the attack)
    std::size_t rest = 0;    // room left after the first window
    std::size_t count = 0;   // number of windows, 0 to 12

    std::size_t start(std::size_t k) const noexcept {
        return count > 1 ? skip + k * rest / (count - 1) : skip;
    }
};

// Windows for a slice of `samples` samples, analysed by a detector whose work buffer holds
// `buffer_length` cells, at `sample_rate`.
NoteWindows note_windows(std::size_t samples, std::size_t buffer_length, float sample_rate) noexcept;

// The note of a slice of `frames` interleaved stereo frames, as slice_note finds it in their mono mix.
// Each window is mixed into `mix`, which holds at least the longest window of the detector.
std::optional<std::uint8_t> stereo_slice_note(lowmoss::dsp::YinDetector& detector, const float* interleaved,
                                              std::size_t frames, float sample_rate,
                                              std::span<float> mix) noexcept;

// The analysis windows of the longest slices for a detector with `buffer_length` cells.
inline std::size_t longest_note_window(std::size_t buffer_length, float sample_rate) noexcept {
    return note_windows(SIZE_MAX, buffer_length, sample_rate).length;
}

// The vote over the clear estimates (fractional MIDI notes; reordered in place) of `windows` windows:
// the rounded upper median when at least 60 % of all windows lie within half a semitone of it.
std::optional<std::uint8_t> vote_note(std::span<float> notes, std::size_t windows) noexcept;

}  // namespace tamberlo
