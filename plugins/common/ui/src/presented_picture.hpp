// The picture the window shows, kept as the draw lists that made it. The renderer's output is a
// function of those lists, the target size and a fixed clear colour and font texture, so a frame
// whose lists match the shown ones byte for byte would draw the same pixels: it is neither
// rasterized nor swapped. Under a software renderer that is nearly all the cost of an idle window.
#pragma once

#include <cstdint>
#include <vector>

#include "imgui.h"

namespace lowmoss::ui {

class PresentedPicture {
  public:
    // True when `data` drawn into a target of `width` x `height` pixels is the picture shown now.
    // Either way it is held as the candidate that `presented` makes the shown one.
    bool matches(const ImDrawData& data, std::uint32_t width, std::uint32_t height);
    // The candidate of the last `matches` is on screen now.
    void presented() noexcept;
    // What is on screen is unknown (exposed, resized, a failed frame): the next frame is drawn.
    void forget() noexcept { known_ = false; }

  private:
    std::vector<unsigned char> shown_;
    std::vector<unsigned char> candidate_;
    bool known_ = false;
};

}  // namespace lowmoss::ui
