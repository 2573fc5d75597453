// The handles the editor reads every frame: the preview queues and the slot holding the ring that
// is being recorded.
#pragma once

#include <atomic>
#include <memory>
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
    std::shared_ptr<Ring> ring() const noexcept { return ring_slot_.load(std::memory_order_acquire); }
    // [main-thread] At activation, under the plug-in lock: puts `ring` into the slot and hands back the
    // one it replaced, so that the caller decides where the old ring is freed. An atomic slot rather
    // than a mutex: a mutex's lock may throw, and this runs where nothing may.
    std::shared_ptr<Ring> exchange_ring(std::shared_ptr<Ring> ring) noexcept {
        return ring_slot_.exchange(std::move(ring), std::memory_order_acq_rel);
    }

  private:
    std::atomic<std::shared_ptr<Ring>> ring_slot_;
};

}  // namespace tamberlo
