// Preview buffers travel from the editor to the audio thread and back through two bounded lock-free
// queues, so the audio thread never allocates or frees one.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include <boost/lockfree/spsc_queue.hpp>

#include "tamberlo/core/bounded_queue.hpp"

namespace tamberlo {

// One rendered slice for audition: interleaved stereo floats, never changed after construction.
class PreviewBuffer {
  public:
    explicit PreviewBuffer(std::vector<float> samples) noexcept : samples_(std::move(samples)) {}
    std::span<const float> samples() const noexcept { return samples_; }

  private:
    std::vector<float> samples_;
};

struct PreviewVoice;

// The queues carry raw owning pointers (lock-free queues take trivially copyable elements only).
// Whoever pops a pointer owns it; a null command means stop. Buffers are freed only off the audio
// thread: on the editor's side in play, stop, drain_returned and the destructor, and by
// PreviewVoice::release when the voice is destroyed.
class PreviewQueues {
  public:
    static constexpr std::size_t command_capacity = 4;
    static constexpr std::size_t returned_capacity = 16;

    PreviewQueues() = default;
    ~PreviewQueues();
    PreviewQueues(const PreviewQueues&) = delete;
    PreviewQueues& operator=(const PreviewQueues&) = delete;

    // [main-thread] Frees the returned buffers, then queues `buffer`; with four commands pending the
    // oldest is taken out and freed to make room. A null buffer queues a stop.
    void play(std::unique_ptr<PreviewBuffer> buffer) noexcept;
    // [main-thread] Queues the stop command the same way.
    void stop() noexcept;
    // [main-thread] Frees every buffer the audio thread has finished with; returns how many.
    std::size_t drain_returned() noexcept;

  private:
    friend struct PreviewVoice;

    // [audio-thread] One pending command, if any; `command` may be null (stop).
    bool pop_command(PreviewBuffer*& command) noexcept { return commands_.try_pop(command); }
    // [audio-thread] Hands a finished buffer back; false only if the return queue is full.
    bool give_back(PreviewBuffer* buffer) noexcept { return returned_.push(buffer); }

    // Multi-consumer: the displacing push on the editor's side pops too.
    BoundedQueue<PreviewBuffer*, command_capacity> commands_;
    boost::lockfree::spsc_queue<PreviewBuffer*, boost::lockfree::capacity<returned_capacity>> returned_;
};

// The audio thread's current preview and read position (in samples, 2 per frame).
struct PreviewVoice {
    PreviewBuffer* current = nullptr;  // owned; handed back through the return queue, never freed here
    std::size_t position = 0;
    // A finished buffer that the return queue had no room for (its size bound excludes this); kept
    // and offered again rather than freed on the audio thread.
    PreviewBuffer* unreturned = nullptr;

    PreviewVoice() = default;
    ~PreviewVoice() { release(); }
    PreviewVoice(const PreviewVoice&) = delete;
    PreviewVoice& operator=(const PreviewVoice&) = delete;

    // [audio-thread] Applies every pending command in order; only the last one is heard, the
    // buffers it displaces go back at once.
    void apply_commands(PreviewQueues& queues) noexcept;
    // [audio-thread] The next `frames` frames of the preview: calls `use` once with the frames the
    // current buffer still holds, at most `frames` of them, interleaved (left, right), then moves past
    // them. A buffer that ends within `frames` frames is finished after `use` has run: the frame that
    // finds the end adds nothing and an odd last sample is never played. No buffer: `use` never runs.
    template <typename Use>
    void next_frames(PreviewQueues& queues, std::size_t frames, Use&& use) noexcept;
    // [audio-thread] Hands the current buffer back; nothing plays until the next command.
    void finish(PreviewQueues& queues) noexcept;
    // [audio-thread] From reset: hands the current buffer back, as a finished one goes, and rewinds.
    void stop(PreviewQueues& queues) noexcept;
    // [main-thread] From the destructor: frees the current buffer here and rewinds; never on the
    // audio thread.
    void release() noexcept;

  private:
    void give_back(PreviewQueues& queues, PreviewBuffer* buffer) noexcept;
};

// Inline: the shell mixes what `use` gets in a loop of its own, one call per block.
template <typename Use>
void PreviewVoice::next_frames(PreviewQueues& queues, std::size_t frames, Use&& use) noexcept {
    if (current == nullptr || frames == 0) return;
    const std::span<const float> samples = current->samples();
    // Whole frames left: those with both samples inside the buffer.
    const std::size_t held = position < samples.size() ? (samples.size() - position) / 2 : 0;
    const std::size_t run = std::min(frames, held);
    if (run > 0) use(samples.subspan(position, 2 * run));
    position += 2 * run;
    // Only now: once handed back, the buffer belongs to the editor, which may free it at once.
    if (run < frames) finish(queues);
}

}  // namespace tamberlo
