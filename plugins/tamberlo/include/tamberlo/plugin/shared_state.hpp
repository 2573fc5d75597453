// The handles the editor reads every frame: the preview queues and the slot holding the ring that
// is being recorded.
#pragma once

#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"

namespace tamberlo {

class SharedState {
  public:
    explicit SharedState(std::shared_ptr<PreviewQueues> queues) noexcept
        : preview_queues(std::move(queues)) {}

    const std::shared_ptr<PreviewQueues> preview_queues;

    // [thread-safe] A second handle to the ring in the slot; empty before the first activation, and
    // empty when the mutex cannot be taken (the frame then runs without a ring).
    std::shared_ptr<Ring> ring() const noexcept {
        try {
            std::lock_guard lock(ring_mutex_);
            return ring_slot_;
        } catch (const std::system_error&) {
            return {};
        }
    }
    // [main-thread] At activation, under the plug-in lock: puts `ring` into the slot and hands back the
    // one it replaced, so that the caller decides where the old ring is freed (never under this
    // mutex). When the mutex cannot be taken the slot stays as it was and `ring` comes back: the
    // activation goes on, and the editor keeps reading the ring it had.
    std::shared_ptr<Ring> exchange_ring(std::shared_ptr<Ring> ring) noexcept {
        try {
            std::lock_guard lock(ring_mutex_);
            std::swap(ring_slot_, ring);
        } catch (const std::system_error&) {
        }
        return ring;
    }

  private:
    mutable std::mutex ring_mutex_;
    std::shared_ptr<Ring> ring_slot_;
};

}  // namespace tamberlo
