// Follows the note of a mono bass signal one sample at a time, for pitch-following effects. The note
// comes from the audio (YIN on a low-passed, decimated window behind a level gate), from MIDI notes
// (last-note priority) or is a fixed note that the audio only starts and stops. Every decision is made
// one analysis window late: events take effect `latency()` samples after they happen, when the window
// holds the audio that follows them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "lowmoss/dsp/biquad.hpp"
#include "lowmoss/dsp/scale.hpp"
#include "lowmoss/dsp/yin.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::dsp {

// Given at construction, kept unchanged.
struct TrackerConfig {
    float min_freq = 0.0f;       // lowest frequency sought, Hz; sizes the analysis window
    float max_freq = 0.0f;       // highest frequency sought, Hz
    float lowpass_freq = 0.0f;   // cutoff of the two input low-pass sections, Hz
    float analysis_rate = 0.0f;  // wanted rate of the decimated analysis signal, Hz
};

enum class PitchSource : std::uint8_t {
    Audio = 0,      // detect from the audio
    Midi = 1,       // MIDI notes
    FixedNote = 2,  // the settings' note, started and stopped by the audio
};

struct TrackerSettings {
    float threshold_db = -42.0f;  // level gate, dBFS
    std::uint8_t note = 29;       // the fixed note, and the key lock's root (its pitch class)
    Scale scale = Scale::Off;     // key lock
    PitchSource source = PitchSource::Audio;
    bool bends = false;  // follow bends instead of holding each note until a new one is clear

    bool operator==(const TrackerSettings&) const = default;
};

enum class TrackerEventKind : std::uint8_t { GateOpen = 0, GateClose = 1, NoteOn = 2, NoteOff = 3 };

struct TrackerEvent {
    std::uint64_t time = 0;  // sample count when it happened
    TrackerEventKind kind = TrackerEventKind::GateClose;
    std::uint8_t note = 0;  // NoteOn and NoteOff
};

// The values a configuration derives at construction.
struct TrackerTiming {
    std::uint64_t decimation = 0;    // D: input samples per analysis sample
    float analysis_rate = 0.0f;      // R = sample rate / D
    std::uint64_t max_lag = 0;       // L: the longest period sought, in analysis samples
    std::uint64_t window = 0;        // N = 2L + 3 analysis samples
    std::uint64_t latency = 0;       // N x D input samples
    std::uint64_t hop = 0;           // H: analysis samples between analyses (5 ms)
    std::uint32_t confirm_note = 0;  // c40: analyses that accept a new note
    std::uint32_t confirm_down = 0;  // c80: ... an octave drop
    std::uint32_t confirm_up = 0;    // c200: ... an octave rise
    std::uint32_t miss_limit = 0;    // quiet analyses that end a note
    std::uint64_t hold = 0;          // input samples the gate stays open below its threshold (20 ms)
    float release = 0.0f;            // envelope release coefficient per sample (about 30 ms)
};

class NoteTracker {
  public:
    // Refuses configurations that cannot size a window: a sample rate, analysis rate or minimum frequency
    // that is not a positive finite number, or a latency beyond kMaxLatency samples.
    static lowmoss::Result<NoteTracker> create(float sample_rate, const TrackerConfig& config);

    static constexpr std::uint64_t kMaxLatency = std::uint64_t{1} << 24;  // about 6 minutes at 48 kHz
    static constexpr std::size_t kQueueSize = 64;
    static constexpr std::size_t kHeldNotes = 16;

    // Replaces the settings. A new source first clears the misses, the held notes, the event queue, the
    // candidate and the note switches (the gate, the notes and the confidence stay).
    void set_settings(const TrackerSettings& settings) noexcept;

    // One input sample. `note` receives the note whenever the tracker changes or moves it; `starts` counts
    // note starts. Never allocates.
    void process(float x, float& note, std::uint64_t& starts) noexcept;

    // Queue a MIDI note (limited to 127) at the current sample count; acted on only with source Midi.
    void note_on(std::uint8_t note) noexcept;
    void note_off(std::uint8_t note) noexcept;

    // Clears the signal state; keeps the settings, the derived values, the window's write position, the
    // sample count, the queue's read position, the notes and the confidence.
    void reset() noexcept;

    std::uint64_t latency() const noexcept { return timing_.latency; }
    bool active() const noexcept { return active_; }
    bool confident() const noexcept { return confident_; }
    const TrackerSettings& settings() const noexcept { return settings_; }
    const TrackerTiming& timing() const noexcept { return timing_; }
    bool gate_open() const noexcept { return gate_open_; }
    float confidence() const noexcept { return confidence_; }
    std::uint64_t sample_count() const noexcept { return sample_count_; }
    std::size_t queued_events() const noexcept { return queue_count_; }

  private:
    enum class Outcome : std::uint8_t { Pitched, Unclear, Quiet };
    struct Analysis {
        Outcome outcome = Outcome::Quiet;
        float note = 0.0f;
    };
    struct Candidate {
        bool pending = false;
        float note = 0.0f;
        float lowest = 0.0f;
        float highest = 0.0f;
        std::uint32_t count = 0;
    };
    struct Cells {
        float& note;
        std::uint64_t& starts;
    };

    NoteTracker(float sample_rate, const TrackerConfig& config, const TrackerTiming& timing);

    Analysis analyze() noexcept;
    void apply_hop(const Analysis& a, Cells cells) noexcept;
    void apply_event(const TrackerEvent& e, Cells cells) noexcept;
    void follow(float v, Cells cells) noexcept;
    void start(float v, Cells cells) noexcept;
    void update_confidence(float c) noexcept;
    void hold_unpitched() noexcept;
    void queue(TrackerEventKind kind, std::uint8_t note) noexcept;
    void clear_note_state() noexcept;
    bool take_held(std::uint8_t note) noexcept;

    TrackerConfig config_{};
    TrackerTiming timing_{};
    TrackerSettings settings_{};

    std::vector<float> ring_;    // the decimated signal, N values
    std::vector<float> window_;  // the ring laid out oldest first for an analysis
    std::uint64_t write_pos_ = 0;
    std::uint64_t phase_ = 0;
    YinDetector yin_;

    std::array<Biquad, 2> input_{};

    std::uint64_t hop_counter_ = 0;
    std::uint64_t sample_count_ = 0;
    std::uint64_t hold_counter_ = 0;

    float envelope_ = 0.0f;
    bool gate_open_ = false;

    std::array<TrackerEvent, kQueueSize> queue_{};
    std::size_t queue_read_ = 0;
    std::size_t queue_count_ = 0;

    std::array<std::uint8_t, kHeldNotes> held_{};
    std::size_t held_count_ = 0;

    Candidate candidate_{};

    float current_ = 0.0f;
    float smoothed_ = 0.0f;
    float confidence_ = 0.0f;
    std::uint32_t misses_ = 0;
    bool active_ = false;
    bool unpitched_ = false;
    bool onset_pending_ = false;
    bool confident_ = false;
};

// A tracker with a zeroed delay line of latency + 1 stereo frames, for callers that delay their audio
// by the tracker's latency.
struct DelayedTracker {
    NoteTracker tracker;
    std::vector<std::array<float, 2>> delay;
    std::uint64_t write_pos = 0;

    static lowmoss::Result<DelayedTracker> create(float sample_rate, const TrackerConfig& config);
    // Resets the tracker and zeroes the delay line; the write position stays.
    void reset() noexcept;
};

}  // namespace lowmoss::dsp
