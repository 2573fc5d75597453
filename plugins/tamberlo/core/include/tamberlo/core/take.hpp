// A captured take: the stereo clip cut out of the capture ring, its tempo map, its cuts and slices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/result.hpp"
#include "tamberlo/core/settings.hpp"

namespace tamberlo {

class Ring;

// Ties a take's frames to beats: from `frame` (fractional, relative to the unrounded take start) on,
// the music runs at `bpm`; `beat` counts quarter notes from the take's first beat.
struct TempoPoint {
    double frame = 0.0;
    double beat = 0.0;
    double bpm = 0.0;
    bool operator==(const TempoPoint&) const = default;
};

// One slice of a take: frames [start, end), its note when the pitch is clear, and whether export writes
// it. (`export` is a C++ keyword, hence the underscore.)
struct Slice {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::optional<std::uint8_t> note;
    bool export_ = true;
    bool operator==(const Slice&) const = default;
};

inline constexpr std::size_t kOverviewColumns = 2048;

class NoteThreadPool;

// How many threads the slice notes of one rebuild run on; every count gives the same notes. The
// default, 0, uses up to one thread per processor thread (at most 8) where each gets enough work to
// be worth starting, and leaves a short job on the calling thread. A count from 1 to 8 runs exactly
// that many (one per slice at most), for tests and benchmarks. With a pool the threads are the pool's;
// without one they are started for the rebuild and joined before it returns.
struct NoteThreads {
    std::size_t count = 0;
    NoteThreadPool* pool = nullptr;
};

// A plain value: it owns every array, and a copy is a deep copy. Fields are read directly; they change
// only through create, reslice and the two cut edits, which keep the invariants (boundaries strictly
// ascending from 0 to the frame count, one slice per pair of neighbouring boundaries, 2048 overview
// columns); reslice and the cut edits leave the take as it was when they throw (memory running out).
struct Take {
    std::vector<float> samples;  // interleaved stereo
    std::vector<TempoPoint> tempo_map;
    std::vector<std::uint64_t> boundaries;
    std::vector<Slice> slices;
    std::vector<std::pair<float, float>> overview;  // (min, max) of the mono mix per column
    float sample_rate = 0.0f;
    std::uint32_t bars = 0;
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    bool bar_aligned = false;

    // Builds a take over the whole clip: a numerator or denominator of 0 becomes 1, the overview is built,
    // the boundaries are [0, frame count] and the one slice over them gets its note.
    static Take create(std::vector<float> samples, float sample_rate, std::uint32_t bars,
                       std::uint32_t numerator, std::uint32_t denominator, std::vector<TempoPoint> tempo_map,
                       bool bar_aligned);

    // An independent deep copy, for handing a take to a worker thread (equal to the original).
    Take clone() const;

    // Field by field (a NaN sample never equals itself).
    bool operator==(const Take&) const = default;

    std::uint64_t frame_count() const noexcept { return samples.size() / 2; }

    // (left + right) * 0.5 per frame of [start, end), in 32-bit float. The range is clamped to the take.
    std::vector<float> mono(std::uint64_t start, std::uint64_t end) const;

    // The 2048 (min, max) columns of the mono mix; both start at 0, NaN samples are skipped.
    std::vector<std::pair<float, float>> build_overview() const;

    // Rebuilds `slices` from `boundaries`: every note is detected anew, the export flag carries over from
    // the old slice with the same start (new slices are exported). The detections may run on worker
    // threads, all joined before it returns.
    void rebuild_slices(NoteThreads threads = {});

    double beats_per_bar() const noexcept;
    double total_beats() const noexcept;
    // The first tempo point's bpm, 140 without a map.
    double tempo() const noexcept;
    // Fractional frame of a beat through the tempo map, not clamped to the take.
    double beat_to_frame(double beat) const noexcept;
    // Index of the slice holding `frame`, if any.
    std::optional<std::size_t> slice_at(std::uint64_t frame) const noexcept;

    // Recomputes the boundaries from the settings (grid by `division`, or transients by `sensitivity`)
    // and rebuilds the slices.
    void reslice(const Settings& settings, NoteThreads threads = {});
    // Inserts a cut at `frame` unless it lies at either end or within 5 ms of a cut; true if inserted.
    bool add_boundary(std::uint64_t frame, NoteThreads threads = {});
    // Removes the interior cut nearest to `frame` (the earlier of two equally near); true if removed.
    bool remove_boundary(std::uint64_t frame, NoteThreads threads = {});

    // The slice's frames with leading silence trimmed (`trim`), faded at both ends (`declick` ms) and
    // peak-normalized to -0.3 dBFS (`normalize`), interleaved stereo. A slice reaching past the take is
    // cut at its end.
    std::vector<float> render_slice(const Slice& slice, const Settings& settings) const;
};

// The MIDI note of a mono slice when at least 60 % of up to 12 analysis windows agree on a clear pitch
// (35 to 1000 Hz) within half a semitone; nothing otherwise.
std::optional<std::uint8_t> slice_note(lowmoss::dsp::YinDetector& detector, std::span<const float> mono,
                                       float sample_rate);

// Cuts the last `bars` complete bars out of the ring on the host's bar grid, or the newest audio at the
// last tempo (140 BPM 4/4 without any) while the host is not playing. Fails with a sentence for the user.
lowmoss::Result<Take> capture(const Ring& ring, std::uint32_t bars);

// The user-facing texts of a capture that cannot be made.
inline constexpr const char* kNotEnoughAudio = "Not enough audio recorded yet. Play the section first.";
inline constexpr const char* kTooLongForRing = "Too long for the recording buffer. Capture fewer bars.";

}  // namespace tamberlo
