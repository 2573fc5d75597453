// The editor window's size record, shared between the plug-in's state and the editor: the current
// size in logical pixels and the size that the window's resize corner asks for.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

namespace lowmoss::clap {

struct WindowSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// [thread-safe] The current size is one atomic word, so a reader never sees a width without its height.
class EditorSize {
  public:
    explicit EditorSize(WindowSize initial) noexcept : current_(pack(initial)) {}

    WindowSize current() const noexcept { return unpack(current_.load(std::memory_order_acquire)); }
    void set_current(WindowSize size) noexcept { current_.store(pack(size), std::memory_order_release); }

    // [main-thread] What the resize corner asked for last, until it is taken. Asked rarely, so a
    // small lock guards it and every size, however large, can be asked for.
    std::optional<WindowSize> requested() const noexcept {
        std::lock_guard lock(request_mutex_);
        return requested_;
    }
    void request(WindowSize size) noexcept {
        std::lock_guard lock(request_mutex_);
        requested_ = size;
    }
    std::optional<WindowSize> take_request() noexcept {
        std::lock_guard lock(request_mutex_);
        return std::exchange(requested_, std::nullopt);
    }

  private:
    static constexpr uint64_t pack(WindowSize size) noexcept {
        return (uint64_t(size.width) << 32) | uint64_t(size.height);
    }
    static constexpr WindowSize unpack(uint64_t word) noexcept {
        return WindowSize{uint32_t(word >> 32), uint32_t(word & 0xffffffffu)};
    }

    std::atomic<uint64_t> current_;
    mutable std::mutex request_mutex_;
    std::optional<WindowSize> requested_;
};

}  // namespace lowmoss::clap
