// The host side of a window test: "clap.gui", "clap.timer-support" and "clap.posix-fd-support"
// offered on a FakeHost, a top-level X window to embed into, a screenshot of it and a PNG writer.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/result.hpp"

namespace lowmoss::ui::testing {

class GuiHost {
  public:
    explicit GuiHost(clap::host::FakeHost& host);
    ~GuiHost();
    GuiHost(const GuiHost&) = delete;
    GuiHost& operator=(const GuiHost&) = delete;

    // Runs every registered timer of the plug-in `ticks` times, waiting `period` between rounds,
    // and its fds when readable.
    void pump(const clap_plugin* plugin, int ticks,
              std::chrono::milliseconds period = std::chrono::milliseconds(15));

    std::map<clap_id, uint32_t> timers;  // id -> period in ms
    std::vector<int> fds;
    std::vector<std::pair<uint32_t, uint32_t>> resize_requests;
    bool accept_resize = true;

  private:
    static GuiHost* from(const clap_host* host);
    clap::host::FakeHost& host_;
    clap_id next_timer_ = 1;
    friend struct GuiHostTables;
};

// A mapped top-level window of the test's own, the parent the editor embeds into.
class ParentWindow {
  public:
    ParentWindow(uint32_t width, uint32_t height);
    ~ParentWindow();
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;

    bool ok() const noexcept { return display_ != nullptr && window_ != 0; }
    unsigned long id() const noexcept { return window_; }
    // Puts the window above the others (a screenshot shows only what is not covered).
    void raise();
    // Destroys the window now (before the editor's child, as a host may do).
    void destroy();

    struct Image {
        uint32_t width = 0, height = 0;
        std::vector<std::uint8_t> rgb;  // rows top to bottom
        std::array<std::uint8_t, 3> at(uint32_t x, uint32_t y) const {
            const size_t i = (static_cast<size_t>(y) * width + x) * 3;
            return {rgb[i], rgb[i + 1], rgb[i + 2]};
        }
    };
    // What the X server shows in the window, the embedded child included.
    Result<Image> capture() const;

  private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
};

// An 8-bit RGB PNG (stored deflate blocks: no compression library needed).
Result<void> write_png(const std::filesystem::path& path, const ParentWindow::Image& image);

}  // namespace lowmoss::ui::testing
