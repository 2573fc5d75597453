// The handles the editor reads every frame: the preview queues and the slot holding the ring that
// is being recorded.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"

namespace tamberlo {

class SharedState {
  public:
    explicit SharedState(std::shared_ptr<PreviewQueues> queues) noexcept
        : preview_queues(std::move(queues)) {}

    const std::shared_ptr<PreviewQueues> preview_queues;

    // [thread-safe] A second handle to the ring in the slot; empty before the first activation.
    std::shared_ptr<Ring> ring() const {
        std::lock_guard lock(ring_mutex_);
        return ring_slot_;
    }
    // [main-thread] At activation: puts `ring` into the slot and hands back the one it replaced, so
    // that the caller decides where the old ring is freed (never under this mutex).
    std::shared_ptr<Ring> exchange_ring(std::shared_ptr<Ring> ring) noexcept {
        std::lock_guard lock(ring_mutex_);
        std::swap(ring_slot_, ring);
        return ring;
    }

  private:
    mutable std::mutex ring_mutex_;
    std::shared_ptr<Ring> ring_slot_;
};

}  // namespace tamberlo
