#include "tamberlo/core/player.hpp"

namespace tamberlo {

PreviewQueues::~PreviewQueues() {
    PreviewBuffer* buffer = nullptr;
    while (commands_.try_pop(buffer)) delete buffer;
    drain_returned();
}

std::size_t PreviewQueues::drain_returned() noexcept {
    std::size_t freed = 0;
    PreviewBuffer* buffer = nullptr;
    while (returned_.pop(buffer)) {
        delete buffer;
        ++freed;
    }
    return freed;
}

void PreviewQueues::play(std::unique_ptr<PreviewBuffer> buffer) noexcept {
    drain_returned();
    PreviewBuffer* command = buffer.release();
    // Four pending: the oldest makes room. A push can also fail for the moment in which the audio
    // thread has taken a command but not yet released its cell; rather than wait for it, a few
    // tries are made and then this command is dropped (never the case while the audio thread runs
    // freely).
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (commands_.try_push(command)) return;
        PreviewBuffer* oldest = nullptr;
        if (commands_.try_pop(oldest)) delete oldest;
    }
    delete command;
}

void PreviewQueues::stop() noexcept {
    play(nullptr);
}

void PreviewVoice::give_back(PreviewQueues& queues, PreviewBuffer* buffer) noexcept {
    if (buffer == nullptr) return;
    if (!queues.give_back(buffer)) {
        // Unreachable while the editor drains before every push (at most 5 of the 16 places are
        // used). Should it happen, the buffer waits here for a retry; a second one would be left
        // unfreed, which is safe, where freeing it on the audio thread is not.
        if (unreturned == nullptr) unreturned = buffer;
    }
}

void PreviewVoice::apply_commands(PreviewQueues& queues) noexcept {
    if (unreturned != nullptr && queues.give_back(unreturned)) unreturned = nullptr;
    PreviewBuffer* command = nullptr;
    while (queues.pop_command(command)) {
        give_back(queues, current);
        current = command;
        position = 0;
    }
}

void PreviewVoice::finish(PreviewQueues& queues) noexcept {
    give_back(queues, current);
    current = nullptr;
}

void PreviewVoice::stop(PreviewQueues& queues) noexcept {
    finish(queues);
    position = 0;
}

void PreviewVoice::release() noexcept {
    delete current;
    current = nullptr;
    delete unreturned;
    unreturned = nullptr;
    position = 0;
}

}  // namespace tamberlo
