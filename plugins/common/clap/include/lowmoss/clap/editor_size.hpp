// The editor window's size record, shared between the plug-in's state and the editor: the current
// size in logical pixels and the size that the window's resize corner asks for.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace lowmoss::clap {

struct WindowSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const WindowSize&) const = default;
};

// [thread-safe] Each size is one atomic word, so a reader never sees a width without its height.
class EditorSize {
  public:
    explicit EditorSize(WindowSize initial) noexcept : current_(pack(initial)) {}

    WindowSize current() const noexcept { return unpack(current_.load(std::memory_order_acquire)); }
    void set_current(WindowSize size) noexcept { current_.store(pack(size), std::memory_order_release); }

    // What the resize corner asked for last, until it is taken.
    std::optional<WindowSize> requested() const noexcept {
        const uint64_t word = requested_.load(std::memory_order_acquire);
        if (word == kNone) return std::nullopt;
        return unpack(word);
    }
    void request(WindowSize size) noexcept { requested_.store(pack(size), std::memory_order_release); }
    std::optional<WindowSize> take_request() noexcept {
        const uint64_t word = requested_.exchange(kNone, std::memory_order_acq_rel);
        if (word == kNone) return std::nullopt;
        return unpack(word);
    }

  private:
    static constexpr uint64_t kNone = UINT64_MAX;  // no request: not a size anyone can ask for
    static constexpr uint64_t pack(WindowSize size) noexcept {
        return (uint64_t(size.width) << 32) | uint64_t(size.height);
    }
    static constexpr WindowSize unpack(uint64_t word) noexcept {
        return WindowSize{uint32_t(word >> 32), uint32_t(word & 0xffffffffu)};
    }

    std::atomic<uint64_t> current_;
    std::atomic<uint64_t> requested_{kNone};
};

}  // namespace lowmoss::clap
