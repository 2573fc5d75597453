/*
 * Builds a private ImGui context with no backend, styled by apply_theme and with its font atlas
 * built, so tests can run whole frames and feed input through io. Each entry point makes this
 * context current first. The destructor puts back the context that was current at construction.
 * unbalanced_stacks inspects whichever context is current after a frame.
 */
#include "lowmoss/ui/testing/headless.hpp"

#include "imgui_internal.h"
#include "lowmoss/ui/central_panel.hpp"
#include "lowmoss/ui/theme.hpp"

namespace lowmoss::ui::testing {

HeadlessContext::HeadlessContext(ImVec2 display, float scale) {
    previous_ = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Test runs write no imgui.ini and no log file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    io.DisplayFramebufferScale = {scale, scale};
    apply_theme(*context_);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Only building the atlas matters here, because NewFrame needs a built atlas; the pixels
    // themselves are not used.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
}

HeadlessContext::~HeadlessContext() {
    ImGui::DestroyContext(context_);
    ImGui::SetCurrentContext(previous_ == context_ ? nullptr : previous_);
}

ImGuiIO& HeadlessContext::io() {
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO();
}

void HeadlessContext::raw_frame(const std::function<void()>& content, float dt) {
    ImGui::SetCurrentContext(context_);
    ImGui::GetIO().DeltaTime = dt;
    ImGui::NewFrame();
    content();
    ImGui::Render();
}

void HeadlessContext::frame(const std::function<void(Ui&)>& content, float dt) {
    raw_frame([&] { central_panel(content); }, dt);
}

void HeadlessContext::move_mouse(ImVec2 pos) {
    io().MousePos = pos;
}

void HeadlessContext::set_button(int button, bool down) {
    io().MouseDown[button] = down;
}

// Both the press frame and the release frame run content, so a widget that acts on release sees a
// whole click at pos.
void HeadlessContext::click(ImVec2 pos, const std::function<void(Ui&)>& content, int button) {
    move_mouse(pos);
    set_button(button, true);
    frame(content);
    set_button(button, false);
    frame(content);
}

std::string unbalanced_stacks() {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const struct {
        const char* name;
        int size;
        int balanced;
    } stacks[] = {
        {"colours", g.ColorStack.Size, 0},        {"style variables", g.StyleVarStack.Size, 0},
        {"fonts", g.FontStack.Size, 0},           {"windows", g.CurrentWindowStack.Size, 0},
        {"pop-ups", g.BeginPopupStack.Size, 0},   {"groups", g.GroupStack.Size, 0},
        {"item flags", g.ItemFlagsStack.Size, 1},  // ImGui's own base entry
    };
    std::string found;
    for (const auto& stack : stacks) {
        if (stack.size == stack.balanced) continue;
        if (!found.empty()) found += ", ";
        // Each unbalanced stack adds its name and size: one colour and two fonts left pushed give
        // "colours 1, fonts 2".
        found += stack.name + (" " + std::to_string(stack.size));
    }
    return found;
}

}  // namespace lowmoss::ui::testing
