// The capture ring: the newest input frames and a history of the host transport, written by the
// audio thread (through RingWriter) and read lock-free by the editor.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lowmoss/result.hpp"

namespace tamberlo {

// One reading of the host transport. A block without tempo or song position has no reading at all
// (an empty optional), never a third play state.
struct TransportState {
    double tempo = 0.0;  // beats per minute
    double beat = 0.0;   // song position in quarter-note beats
    std::uint32_t numerator = 4;
    std::uint32_t denominator = 4;
    bool playing = false;

    // Quarter-note beats per bar: max(numerator, 1) * 4 / max(denominator, 1) (6/8 gives 3).
    double beats_per_bar() const noexcept;

    bool operator==(const TransportState&) const = default;
};

// A reading stamped with the ring frame at which it was taken.
struct TransportEntry {
    std::uint64_t frame = 0;
    TransportState state;

    bool operator==(const TransportEntry&) const = default;
};

class Ring {
  public:
    static constexpr std::size_t history_slots = 512;
    // Readers see fewer entries than there are slots, so a slot being refilled is never handed out.
    static constexpr std::size_t history_visible = 504;

    // A ring of ceil(seconds * sample_rate) frames (at least 1), all zero. Every page of it is written
    // here, on the calling thread, so the audio thread never takes a first-touch page fault. Fails
    // with a text when the size cannot be represented or the memory cannot be had.
    static lowmoss::Result<std::shared_ptr<Ring>> create(float sample_rate, float seconds);

    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;

    // [thread-safe] The published write position: frames written since the ring was made.
    std::uint64_t written() const noexcept { return written_.load(std::memory_order_acquire); }

    // [thread-safe] Frames [start, end) interleaved left, right, or one of the texts
    // "Capture range is not recorded yet.", "Capture is longer than the recording buffer.",
    // "Capture was overwritten while copying. Try again." (also when the block being written at the
    // time of the copy overwrote any of the copied cells).
    lowmoss::Result<std::vector<float>> copy_range(std::uint64_t start, std::uint64_t end) const;

    // [thread-safe] The newest transport entries, oldest first, at most `newest` and at most
    // history_visible of them.
    std::vector<TransportEntry> transport_history(std::size_t newest = history_visible) const;

    // [thread-safe] Entries ever appended.
    std::uint64_t history_count() const noexcept { return history_count_.load(std::memory_order_acquire); }

    std::uint64_t capacity() const noexcept { return capacity_; }
    float sample_rate() const noexcept { return sample_rate_; }

    // [main-thread] The largest absolute input sample published since the last call; resets it to +0.0.
    float take_peak() noexcept;

  private:
    struct FreeCells {
        void operator()(std::atomic<std::uint64_t>* cells) const noexcept;
    };
    using Cells = std::unique_ptr<std::atomic<std::uint64_t>[], FreeCells>;

    Ring(Cells cells, std::uint64_t capacity, float sample_rate) noexcept;

    friend struct RingWriter;

    // One word per frame: the bits of the left sample in the low half, of the right in the high half
    // (one store per frame, and a frame is never torn).
    Cells samples_;
    std::array<std::atomic<std::uint64_t>, history_slots * 4> history_;
    std::uint64_t capacity_;
    float sample_rate_;

    // Writer-owned counters, apart from the read-only fields above.
    alignas(64) std::atomic<std::uint64_t> written_{0};
    std::atomic<std::uint64_t> history_count_{0};
    // How far the writer may be writing (a frame count >= written_), announced before the cells it
    // covers: the copy guard that lets a reader notice cells overwritten while it copied.
    std::atomic<std::uint64_t> writing_until_{0};
    std::atomic<std::uint32_t> peak_{0};
};

// The audio thread's side of the ring. Per block, in this order: record_transport (not bypassed),
// write_frames with the block's frames (not bypassed), publish (always). `position` changes only
// through write_frames and reset.
struct RingWriter {
    std::uint64_t position = 0;          // frames written into the current ring
    std::uint64_t since_entry = 0;       // frames since the last history entry
    std::uint64_t last_entry_frame = 0;  // position when the last entry was appended
    std::optional<TransportState> last;  // state of the last appended entry
    float block_peak = 0.0f;             // largest absolute sample of the current block
    std::uint64_t slot = 0;              // position mod capacity, kept so that no block divides

    // [audio-thread] Appends a history entry when the reading changed or half a second has passed;
    // an absent or unusable reading (tempo not above 1, non-finite tempo or beat) appends nothing.
    void record_transport(Ring& ring, const std::optional<TransportState>& state) noexcept;

    // [audio-thread] Records the frames (left[i], right[i]), i < frames, unchanged (NaN included) and
    // raises the block peak by their magnitudes, NaN ignored; a mono block gives its one channel twice.
    // With a preview (interleaved left, right, one pair per frame), each recorded frame then gets the
    // preview frame added in place: both channels, or the mean of the two for a mono block. One pass
    // over the block, after announcing how far it will write (the copy guard). The shell calls it once
    // per block, or twice where a preview ends inside the block; any split works the same.
    void write_frames(Ring& ring, float* left, float* right, std::uint64_t frames,
                      const float* preview = nullptr) noexcept;

    // [audio-thread] Publishes the write position and raises the ring's peak; also while bypassed.
    void publish(Ring& ring) noexcept;

    // Back to a fresh ring: position, since_entry, block_peak and slot 0, no last reading.
    void reset() noexcept;

    // What a write pass does to the channels besides recording them.
    enum class Pass { record, add_stereo, add_mono };

  private:
    template <Pass P>
    void write_run(Ring& ring, float* left, float* right, const float* preview,
                   std::uint64_t frames) noexcept;

    // Whether a playing transport still follows the course of the last entry; a stopped one always does.
    bool on_course(const Ring& ring, const TransportState& now) const noexcept;
};

}  // namespace tamberlo
