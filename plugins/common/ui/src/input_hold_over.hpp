// ImGui 1.86 samples the state of mouse buttons and keys once a frame: a press and its release
// applied between the same two frames would never be seen. A window shell asks before it applies
// each event: the first change of a button or key in a frame goes in, a second one waits for the
// next frame, with every event queued after it so that their order is kept. Each key event carries
// the modifiers held with it, so a chord whose key goes down and up between two frames still
// reaches ImGui as that chord: Ctrl is down in the frame that sees the key down.
#pragma once

#include <bitset>

#include "imgui.h"

namespace lowmoss::ui {

// The modifiers held at a key event (the modifier key's own event included).
struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool super = false;
};

class InputHoldOver {
  public:
    // Mouse buttons by ImGui's index (0 left, 1 right, 2 middle...); keys by io.KeysDown index.
    static constexpr int kButtons = IM_ARRAYSIZE(ImGuiIO::MouseDown);
    static constexpr int kKeys = IM_ARRAYSIZE(ImGuiIO::KeysDown);

    // A new frame: every button and key may change once again.
    void next_frame() noexcept {
        buttons_.reset();
        keys_.reset();
    }
    // True when a press or release of the button may be applied in this frame (and is counted);
    // false: hold it, and everything after it, for the next frame. Unknown indices always pass.
    bool admit_button(int button) noexcept { return admit(buttons_, button); }
    bool admit_key(int key) noexcept { return admit(keys_, key); }

    // Applies an admitted key event (key by io.KeysDown index, or -1 for a key ImGui does not know,
    // such as a modifier alone) with the modifiers held at it.
    static void apply_key(ImGuiIO& io, int key, bool down, KeyModifiers held) noexcept {
        if (key >= 0 && key < kKeys) io.KeysDown[key] = down;
        io.KeyShift = held.shift;
        io.KeyCtrl = held.ctrl;
        io.KeyAlt = held.alt;
        io.KeySuper = held.super;
    }

  private:
    template <std::size_t N>
    static bool admit(std::bitset<N>& changed, int index) noexcept {
        if (index < 0 || index >= static_cast<int>(N)) return true;
        if (changed.test(static_cast<std::size_t>(index))) return false;
        changed.set(static_cast<std::size_t>(index));
        return true;
    }
    std::bitset<kButtons> buttons_;
    std::bitset<kKeys> keys_;
};

}  // namespace lowmoss::ui
