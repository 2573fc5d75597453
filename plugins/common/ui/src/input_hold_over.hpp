// ImGui 1.86 samples the state of mouse buttons and keys once a frame: a press and its release
// applied between the same two frames would never be seen. A window shell asks before it applies
// each event: the first change of a button or key in a frame goes in, a second one waits for the
// next frame, with every event queued after it so that their order is kept. Each key event carries
// the modifiers held with it, so a chord whose key goes down and up between two frames still
// reaches ImGui as that chord: Ctrl is down in the frame that sees the key down.
//
// ImGui also judges a press or release at the one pointer position of its frame. Once a button
// event has put the pointer somewhere in a frame, whatever would move it elsewhere (motion, a
// crossing, another button's event elsewhere) waits for the next frame: every press and release
// is judged where it happened.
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

    // A new frame: every button and key may change once again, the pointer move freely.
    void next_frame() noexcept {
        buttons_.reset();
        keys_.reset();
        pinned_ = false;
    }
    // True when a press or release of the button at the pointer position `at` may be applied in
    // this frame (and is counted); false: hold it, and everything after it, for the next frame.
    // Unknown indices pass as far as the button goes (the position still counts).
    bool admit_button(int button, ImVec2 at) noexcept {
        if (!admit_pointer(at)) return false;
        if (!admit(buttons_, button)) return false;
        pinned_ = true;
        pinned_at_ = at;
        return true;
    }
    // True when an event that puts the pointer at `at` (motion, a crossing) may be applied in this
    // frame: always, unless a button event of this frame put it elsewhere.
    bool admit_pointer(ImVec2 at) const noexcept {
        return !pinned_ || (at.x == pinned_at_.x && at.y == pinned_at_.y);
    }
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
    bool pinned_ = false;  // a button event of this frame put the pointer at pinned_at_
    ImVec2 pinned_at_{0, 0};
};

}  // namespace lowmoss::ui
