// The ImGui editor on the platform's window shell: one ImGui context per open window, made current
// at every entry and the previous one restored; frames at the host's timer ticks when input arrived
// or the repaint the last frame asked for is due. A frame that would show the picture already on
// screen is built but neither rendered nor swapped.
#include "lowmoss/ui/editor.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "imgui_impl_opengl3.h"
#include "imgui_impl_opengl3_loader.h"
#include "imgui_internal.h"
#include "lowmoss/ui/central_panel.hpp"
#include "lowmoss/ui/palette.hpp"
#include "lowmoss/ui/window_shell.hpp"
#include "lowmoss_imgui_gl.h"
#include "presented_picture.hpp"

namespace lowmoss::ui {
namespace {

using Clock = std::chrono::steady_clock;
using clap::WindowSize;

constexpr float kGripSize = 16.0f;

// Makes a context current for a scope and restores the one before (another editor's, another
// plug-in's).
class CurrentContext {
  public:
    explicit CurrentContext(ImGuiContext* context) noexcept : previous_(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~CurrentContext() { ImGui::SetCurrentContext(previous_); }
    CurrentContext(const CurrentContext&) = delete;
    CurrentContext& operator=(const CurrentContext&) = delete;
    // The context is about to be destroyed: it is never restored (it would dangle).
    void forget(const ImGuiContext* context) noexcept {
        if (previous_ == context) previous_ = nullptr;
    }

  private:
    ImGuiContext* previous_;
};

// What the grip keeps in ImGui's state storage: the size and the pointer at the press that starts
// a drag, and whether it was held in the frame before (so that the press is known as such).
enum class GripStart : int { Width, Height, PointerX, PointerY, Pressed };

ImGuiID grip_start_key(ImGuiID id, GripStart what) {
    const int index = static_cast<int>(what);
    return ImHashData(&index, sizeof index, id);
}

// A drag's length in whole points: at least the minimum, at most the editor's maximum.
uint32_t whole_points(float length, uint32_t minimum, uint32_t maximum) {
    const float rounded = std::round(length);
    if (!(rounded > static_cast<float>(minimum))) return minimum;
    return static_cast<uint32_t>(std::min(rounded, static_cast<float>(maximum)));
}

void paint_grip(ImDrawList& painter, Rect r, Colour colour) {
    for (int i = 1; i <= 3; ++i) {
        const float d = 4.0f * static_cast<float>(i);
        painter.AddLine({r.max.x - d, r.max.y - 1.0f}, {r.max.x - 1.0f, r.max.y - d}, colour.packed(), 1.0f);
    }
}

class ImGuiEditor final : public clap::Editor {
  public:
    ImGuiEditor(std::shared_ptr<clap::EditorSize> size, SetupStep setup, UpdateStep update,
                WindowSize minimum)
        : size_(std::move(size)), setup_(std::move(setup)), update_(std::move(update)), minimum_(minimum) {}
    ~ImGuiEditor() override { close(); }

    clap::EditorSize& size() noexcept override { return *size_; }
    WindowSize minimum_size() const noexcept override { return minimum_; }
    const char* api() const noexcept override { return WindowShell::api(); }
    double system_scale() const noexcept override {
        if (!system_scale_) system_scale_ = WindowShell::system_scale();
        return *system_scale_;
    }

    Result<void> open(const clap::ParentWindow& parent, WindowSize logical, double scale) override;
    void close() noexcept override;
    bool is_open() const noexcept override { return shell_ != nullptr; }
    void resize(WindowSize logical) noexcept override {
        if (shell_ == nullptr) return;
        shell_->set_size(clap::to_physical(logical, scale_));
        picture_.forget();
        repaint_at_ = Clock::now();
    }
    // A hidden window keeps running the update step on its schedule (job results, meter state)
    // but draws and swaps nothing; shown again, it is drawn at once.
    void set_visible(bool visible) noexcept override {
        if (shell_ == nullptr) return;
        shell_->set_visible(visible);
        visible_ = visible;
        if (!visible) return;
        picture_.forget();
        CurrentContext current(context_);
        run_frame(Clock::now());
    }
    void tick() noexcept override;
    int input_fd() const noexcept override { return shell_ != nullptr ? shell_->input_fd() : -1; }
    bool frames_from_window() const noexcept override { return kShellTimesFrames; }
    void on_input() noexcept override { tick(); }

  private:
    void run_frame(Clock::time_point now) noexcept;
    void draw_frame(Clock::time_point now);
    void present(ImDrawData& data, clap::WindowSize physical);

    std::shared_ptr<clap::EditorSize> size_;
    SetupStep setup_;
    UpdateStep update_;
    WindowSize minimum_;
    mutable std::optional<double> system_scale_;
    std::unique_ptr<WindowShell> shell_;
    ImGuiContext* context_ = nullptr;
    bool renderer_ = false;
    float scale_ = 1.0f;
    Clock::time_point repaint_at_{};
    Clock::time_point last_frame_{};
    PresentedPicture picture_;
    bool visible_ = true;       // the shell's window is shown when it opens
    bool in_gl_frame_ = false;  // between the shell's begin_frame and end_frame
};

Result<void> ImGuiEditor::open(const clap::ParentWindow& parent, WindowSize logical, double scale) {
    close();
    scale_ = static_cast<float>(scale);
    Result<std::unique_ptr<WindowShell>> shell = WindowShell::open(parent, clap::to_physical(logical, scale));
    if (!shell) return shell.error();
    shell_ = std::move(*shell);

    // ImGui makes a new context current when none is: the scope restores what was current before.
    CurrentContext current(ImGui::GetCurrentContext());
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing written into the host's working directory
    io.LogFilename = nullptr;
    io.DisplayFramebufferScale = {scale_, scale_};
    io.DisplaySize = {static_cast<float>(logical.width), static_cast<float>(logical.height)};
    shell_->attach(io);
    try {
        if (setup_) setup_(*context_);
    } catch (...) {
        // A failed build step leaves the toolkit's defaults; the window still works.
    }
    if (!shell_->begin_frame()) {
        close();
        return make_error("Cannot make the editor's OpenGL context current");
    }
    // The renderer's GL objects (the font texture among them) are made now, while the context is
    // current: later frames build their draw lists before knowing whether they will render.
    renderer_ = ImGui_ImplOpenGL3_Init("#version 150");
    const bool drawable = renderer_ && ImGui_ImplOpenGL3_CreateDeviceObjects();
    shell_->end_frame();
    if (!drawable) {
        close();
        return make_error("Cannot set up the editor's OpenGL renderer");
    }
    picture_.forget();
    visible_ = true;
    repaint_at_ = Clock::now();
    last_frame_ = Clock::now();
    shell_->set_frame_timer([](void* self) { static_cast<ImGuiEditor*>(self)->tick(); }, this);
    return {};
}

void ImGuiEditor::close() noexcept {
    if (context_ != nullptr) {
        CurrentContext current(context_);
        if (renderer_ && shell_ != nullptr && shell_->begin_frame()) {
            ImGui_ImplOpenGL3_Shutdown();
            shell_->end_frame();
        } else if (renderer_) {
            // The window went first: no GL call without a context (its objects go with it).
            lowmoss_imgui_forget_gl();
        }
        renderer_ = false;
        current.forget(context_);
        ImGui::DestroyContext(context_);
        context_ = nullptr;
    }
    shell_.reset();
}

void ImGuiEditor::tick() noexcept {
    if (shell_ == nullptr || context_ == nullptr) return;
    CurrentContext current(context_);
    const bool input = shell_->pump_input(ImGui::GetIO(), scale_);
    if (!shell_->alive()) return;
    const Clock::time_point now = Clock::now();
    if (!input && now < repaint_at_) return;
    run_frame(now);
}

void ImGuiEditor::run_frame(Clock::time_point now) noexcept {
    if (shell_ == nullptr || context_ == nullptr || !shell_->alive()) return;
    try {
        draw_frame(now);
    } catch (...) {
        // An exception from the editor body ends that frame only; the host never sees it.
        if (ImGui::GetCurrentContext()->WithinFrameScope) ImGui::EndFrame();
        if (in_gl_frame_) shell_->end_frame();
        in_gl_frame_ = false;
        picture_.forget();
    }
}

void ImGuiEditor::draw_frame(Clock::time_point now) {
    ImGuiIO& io = ImGui::GetIO();
    const WindowSize physical = shell_->size();
    io.DisplaySize = {static_cast<float>(physical.width) / scale_,
                      static_cast<float>(physical.height) / scale_};
    io.DisplayFramebufferScale = {scale_, scale_};
    io.DeltaTime = std::max(std::chrono::duration<float>(now - last_frame_).count(), 1e-4f);
    last_frame_ = now;

    ImGui::NewFrame();
    Frame frame(*context_, *size_, minimum_);
    update_(frame);
    if (visible_) {
        ImGui::Render();
        // Lost pixels (exposed, resized) are drawn again even when the picture is the same.
        if (shell_->take_damage()) picture_.forget();
        ImDrawData& data = *ImGui::GetDrawData();
        if (!picture_.matches(data, physical.width, physical.height)) present(data, physical);
    } else {
        ImGui::EndFrame();
    }

    // At least every 50 ms unless the step asks for sooner; at once while ImGui is mid-interaction
    // or input is still queued.
    auto delay = frame.repaint_after().value_or(std::chrono::milliseconds(50));
    if (shell_->input_pending()) delay = std::chrono::nanoseconds(0);
    repaint_at_ = now + std::chrono::duration_cast<Clock::duration>(delay);
}

void ImGuiEditor::present(ImDrawData& data, clap::WindowSize physical) {
    if (!shell_->begin_frame()) return;
    in_gl_frame_ = true;
    glViewport(0, 0, static_cast<GLsizei>(physical.width), static_cast<GLsizei>(physical.height));
    const ImVec4 clear = palette::panel_fill.vec4();
    glClearColor(clear.x, clear.y, clear.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    shell_->end_frame();
    in_gl_frame_ = false;
    picture_.presented();
}

}  // namespace

void Frame::run_window(const std::function<void(Ui&)>& body) {
    CentralPanel panel({static_cast<float>(minimum_.width), static_cast<float>(minimum_.height)});
    body(panel.ui());

    // The grip sits in the window's visible bottom-right corner.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Rect grip{{display.x - kGripSize, display.y - kGripSize}, display};
    Ui& ui = panel.ui();
    const ImGuiID id = ImGui::GetID("resize-grip");
    const Response response = ui.interact(grip, id, Sense::Drag);
    ImGuiStorage* const storage = ImGui::GetStateStorage();
    const bool pressed_before = storage->GetBool(grip_start_key(id, GripStart::Pressed), false);
    storage->SetBool(grip_start_key(id, GripStart::Pressed), response.held);
    if (response.held && !pressed_before && response.pointer) {
        // The press: remember the size and the pointer the drag starts from.
        const clap::WindowSize current = size_.current();
        storage->SetFloat(grip_start_key(id, GripStart::Width), static_cast<float>(current.width));
        storage->SetFloat(grip_start_key(id, GripStart::Height), static_cast<float>(current.height));
        storage->SetFloat(grip_start_key(id, GripStart::PointerX), response.pointer->x);
        storage->SetFloat(grip_start_key(id, GripStart::PointerY), response.pointer->y);
    }
    if (response.dragged && response.pointer) {
        const ImVec2 moved{response.pointer->x - storage->GetFloat(grip_start_key(id, GripStart::PointerX)),
                           response.pointer->y - storage->GetFloat(grip_start_key(id, GripStart::PointerY))};
        const float width = storage->GetFloat(grip_start_key(id, GripStart::Width)) + moved.x;
        const float height = storage->GetFloat(grip_start_key(id, GripStart::Height)) + moved.y;
        const clap::WindowSize requested{
            whole_points(width, minimum_.width, clap::kMaximumEditorSize.width),
            whole_points(height, minimum_.height, clap::kMaximumEditorSize.height)};
        if (!(requested == size_.current())) size_.request(requested);
    }
    const Colour colour = response.held      ? palette::accent
                          : response.hovered ? palette::hover_border
                                             : palette::caption_grey;
    paint_grip(*ImGui::GetForegroundDrawList(), grip, colour);
}

std::unique_ptr<clap::Editor> make_imgui_editor(std::shared_ptr<clap::EditorSize> size, SetupStep setup,
                                                UpdateStep update, clap::WindowSize minimum) {
    return std::make_unique<ImGuiEditor>(std::move(size), std::move(setup), std::move(update), minimum);
}

void run_update_step(ImGuiContext& context, clap::EditorSize& size, const UpdateStep& update,
                     clap::WindowSize minimum) {
    Frame frame(context, size, minimum);
    update(frame);
}

}  // namespace lowmoss::ui
