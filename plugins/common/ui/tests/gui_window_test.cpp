// The editor in a real X window (Xvfb with Mesa's software GL in CI): a plug-in with the kit's
// header and panels, opened through its CLAP "clap.gui" table into a parent window of the test's,
// driven by the host timer; the screenshot is checked at known colours and kept as a PNG. The
// frames put on screen are counted at the GL library's swap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/test_descriptor.hpp"
#include "lowmoss/clap/plugin.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/testing/buffer_swaps.hpp"
#include "lowmoss/ui/testing/window_host.hpp"
#include "lowmoss/ui/theme.hpp"
#include "lowmoss/ui/widgets.hpp"

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>

namespace lowmoss::ui {
namespace {

using clap::WindowSize;
using testing::GuiHost;
using testing::ParentWindow;

const clap_plugin_descriptor kDescriptor =
    clap::host::test_plugin_descriptor("works.lowmoss.test-window", "Window");

// What the test changes in the editor's picture, and what the editor reports back.
struct Scene {
    std::atomic<int> frames{0};                 // update steps run
    std::atomic<std::uint32_t> tile{0x203040};  // the tile's colour (0xRRGGBB) while not hovered
    Rect tile_rect;                             // where the tile stands, in window pixels
    bool toggle = false;                        // a check box under the tile
    std::atomic<int> toggle_flips{0};
    std::atomic<bool> toggle_hovered{false};
    Rect toggle_rect;
};

// A plug-in whose editor draws the kit's header and panels, and a tile that lights up on hover.
class WindowPlugin final : public clap::Plugin {
  public:
    explicit WindowPlugin(const clap_host* host)
        : Plugin(host, clap::PluginSetup{&kDescriptor, {clap::PortConfiguration{}}, {}}),
          size_(std::make_shared<clap::EditorSize>(WindowSize{1040, 680})) {
        editor_ = make_imgui_editor(
            size_, [](ImGuiContext& context) { apply_theme(context); },
            [scene = scene_](Frame& frame) {
                ++scene->frames;
                frame.resizable_window(clap::kMinimumEditorSize, [&scene](Ui& ui) {
                    panel_background(ui);
                    ui.space(2);
                    header_row(ui, "TAMBERLO", "RESAMPLER", nullptr,
                               [](Ui& right) { section_caption(right, "INPUT"); });
                    ui.space(6);
                    panel(ui, [](Ui& content) {
                        content.set_width(content.available_width());
                        content.horizontal(Align::Center, [](Ui& row) {
                            section_caption(row, "BARS");
                            selectable_label(row, "4", true, TextStyle{13});
                        });
                    });
                    ui.space(6);
                    const Response tile = ui.allocate_exact({80, 80}, Sense::Hover);
                    const std::uint32_t rgb = scene->tile.load();
                    const Colour colour{static_cast<std::uint8_t>(rgb >> 16),
                                        static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
                    ui.painter().AddRectFilled(tile.rect.min, tile.rect.max,
                                               (tile.hovered ? palette::accent : colour).packed());
                    scene->tile_rect = tile.rect;
                    const Response toggle = checkbox(ui, "TOGGLE", scene->toggle);
                    if (toggle.changed) ++scene->toggle_flips;
                    scene->toggle_hovered = toggle.hovered;
                    scene->toggle_rect = toggle.rect;
                });
                frame.request_repaint_after(std::chrono::milliseconds(50));
            });
    }
    clap::EditorSize& size() { return *size_; }
    Scene& scene() { return *scene_; }

  protected:
    Result<std::unique_ptr<clap::Activation>> prepare_activation(const clap::PortConfiguration&,
                                                                 const clap::BufferConfig&) override {
        return std::unique_ptr<clap::Activation>(std::make_unique<clap::Activation>());
    }
    void commit_activation(clap::Activation&) noexcept override {}
    void reset() noexcept override {}
    void process(clap::AudioBlock&, const clap::Transport&) noexcept override {}
    clap::Editor* editor() noexcept override { return editor_.get(); }

  private:
    std::shared_ptr<clap::EditorSize> size_;
    std::shared_ptr<Scene> scene_ = std::make_shared<Scene>();
    std::unique_ptr<clap::Editor> editor_;
};

// One plug-in instance with its gui table, destroyed through the ABI.
struct Instance {
    explicit Instance(const clap_host* host) : plugin(new WindowPlugin(host)), clap(plugin->clap()) {
        clap->init(clap);
        gui = static_cast<const clap_plugin_gui*>(clap->get_extension(clap, CLAP_EXT_GUI));
    }
    ~Instance() { clap->destroy(clap); }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool open(const ParentWindow& parent) {
        if (!gui->create(clap, CLAP_WINDOW_API_X11, false)) return false;
        clap_window window{CLAP_WINDOW_API_X11, {}};
        window.x11 = parent.id();
        return gui->set_parent(clap, &window) && gui->show(clap);
    }
    WindowSize size() const {
        WindowSize s;
        gui->get_size(clap, &s.width, &s.height);
        return s;
    }

    WindowPlugin* plugin;
    const clap_plugin* clap;
    const clap_plugin_gui* gui = nullptr;
};

bool near(std::array<std::uint8_t, 3> got, Colour want, int tolerance = 2) {
    return std::abs(got[0] - want.r) <= tolerance && std::abs(got[1] - want.g) <= tolerance &&
           std::abs(got[2] - want.b) <= tolerance;
}

std::string describe(std::array<std::uint8_t, 3> c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

// The header's accent bar and the background gradient's first and last rows.
void expect_kit_colours(const ParentWindow::Image& image) {
    ASSERT_EQ(image.width, 1040u);
    ASSERT_EQ(image.height, 680u);
    const auto bar = image.at(10, 8 + 2 + 13);
    EXPECT_TRUE(near(bar, palette::accent, 0)) << describe(bar);
    const auto top = image.at(700, 8);
    EXPECT_TRUE(near(top, palette::background_gradient_top, 1)) << describe(top);
    const auto bottom = image.at(700, 680 - 8 - 1);
    EXPECT_TRUE(near(bottom, palette::background_gradient_bottom, 1)) << describe(bottom);
}

class GuiWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
    }
    clap::host::FakeHost host;
    GuiHost gui_host{host};
};

TEST_F(GuiWindow, OpensDrawsTheKitClosesAndReopens) {
    Instance instance(host.clap());
    ASSERT_NE(instance.gui, nullptr);
    EXPECT_TRUE(instance.gui->is_api_supported(instance.clap, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(instance.gui->is_api_supported(instance.clap, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(instance.gui->is_api_supported(instance.clap, CLAP_WINDOW_API_WIN32, false));
    ParentWindow parent(1040, 680);
    ASSERT_TRUE(parent.ok());

    // The ImGui context current in the host (none, or another editor's) is the current one again
    // after every call: the editor's own context never stays current, nor dangles once destroyed.
    ImGuiContext* const elsewhere = ImGui::CreateContext();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ImGuiContext* const outside = round == 1 ? elsewhere : nullptr;
        ImGui::SetCurrentContext(outside);
        ASSERT_TRUE(instance.gui->create(instance.clap, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(instance.gui->set_scale(instance.clap, 1.0));
        EXPECT_EQ(instance.size(), (WindowSize{1040, 680}));
        clap_window window{CLAP_WINDOW_API_X11, {}};
        window.x11 = parent.id();
        ASSERT_TRUE(instance.gui->set_parent(instance.clap, &window));
        EXPECT_EQ(ImGui::GetCurrentContext(), outside);
        ASSERT_TRUE(instance.gui->show(instance.clap));
        ASSERT_EQ(gui_host.timers.size(), 1u);
        EXPECT_EQ(gui_host.timers.begin()->second, 15u);
        EXPECT_EQ(gui_host.fds.size(), 1u);
        gui_host.pump(instance.clap, 6);
        EXPECT_EQ(ImGui::GetCurrentContext(), outside);
        Result<ParentWindow::Image> image = parent.capture();
        ASSERT_TRUE(image.ok()) << image.message();
        expect_kit_colours(*image);
        if (round == 0) {
            const std::filesystem::path dir = std::filesystem::path(LOWMOSS_BINARY_DIR) / "artifacts";
            std::filesystem::create_directories(dir);
            const std::filesystem::path png = dir / "gui_window.png";
            ASSERT_TRUE(write_png(png, *image).ok());
            std::cout << "screenshot: " << png.string() << "\n";
        }
        instance.gui->destroy(instance.clap);
        EXPECT_EQ(ImGui::GetCurrentContext(), outside);
        EXPECT_TRUE(gui_host.timers.empty());
        EXPECT_TRUE(gui_host.fds.empty());
    }
    ImGui::DestroyContext(elsewhere);
}

TEST_F(GuiWindow, TwoInstancesAtOnce) {
    Instance first(host.clap());
    Instance second(host.clap());
    ParentWindow parent_a(1040, 680);
    ParentWindow parent_b(1040, 680);
    ASSERT_TRUE(first.open(parent_a));
    ASSERT_TRUE(second.open(parent_b));
    EXPECT_EQ(gui_host.timers.size(), 2u);
    for (int i = 0; i < 6; ++i) {
        gui_host.pump(first.clap, 1);
        gui_host.pump(second.clap, 1);
    }
    // The windows overlap on the screen: each is raised and redrawn before its screenshot.
    for (auto [parent, instance] : {std::pair{&parent_a, &first}, std::pair{&parent_b, &second}}) {
        parent->raise();
        gui_host.pump(instance->clap, 6);
        Result<ParentWindow::Image> image = parent->capture();
        ASSERT_TRUE(image.ok());
        expect_kit_colours(*image);
    }
    first.gui->destroy(first.clap);
    second.gui->destroy(second.clap);
}

// A host that sets a size learns from the answer whether the window has it: a size below the
// minimum is refused and changes nothing, the size adjust_size gives for it is taken.
TEST_F(GuiWindow, ASizeBelowTheMinimumIsRefusedAndAdjustedToTheMinimum) {
    Instance instance(host.clap());
    ParentWindow parent(1040, 680);
    ASSERT_TRUE(instance.open(parent));
    gui_host.pump(instance.clap, 3);
    ASSERT_EQ(instance.size(), (WindowSize{1040, 680}));
    uint32_t width = 500, height = 300;
    ASSERT_TRUE(instance.gui->adjust_size(instance.clap, &width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 640u);
    for (const WindowSize refused : {WindowSize{500, 300}, WindowSize{959, 700}, WindowSize{1000, 639}}) {
        EXPECT_FALSE(instance.gui->set_size(instance.clap, refused.width, refused.height));
        EXPECT_EQ(instance.size(), (WindowSize{1040, 680}));
        EXPECT_EQ(instance.plugin->size().current(), (WindowSize{1040, 680}));
    }
    ASSERT_TRUE(instance.gui->set_size(instance.clap, width, height));
    EXPECT_EQ(instance.size(), (WindowSize{960, 640}));
    gui_host.pump(instance.clap, 3);
    ASSERT_TRUE(instance.gui->set_size(instance.clap, 1200, 800));
    EXPECT_EQ(instance.size(), (WindowSize{1200, 800}));
    EXPECT_EQ(instance.plugin->size().current(), (WindowSize{1200, 800}));
    gui_host.pump(instance.clap, 3);
    instance.gui->destroy(instance.clap);
}

// At a fractional scale some pixel sizes lie between two whole points: those are refused, and
// what adjust_size gives instead is taken.
TEST_F(GuiWindow, AtAFractionalScaleSetSizeTakesWhatAdjustSizeGives) {
    Instance instance(host.clap());
    ParentWindow parent(1600, 1100);
    ASSERT_TRUE(instance.gui->create(instance.clap, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(instance.gui->set_scale(instance.clap, 1.5));
    clap_window window{CLAP_WINDOW_API_X11, {}};
    window.x11 = parent.id();
    ASSERT_TRUE(instance.gui->set_parent(instance.clap, &window));
    for (uint32_t asked = 1440; asked < 1460; ++asked) {
        SCOPED_TRACE(asked);
        uint32_t width = asked, height = 999;  // 666 points
        ASSERT_TRUE(instance.gui->adjust_size(instance.clap, &width, &height));
        EXPECT_GE(width, asked);
        EXPECT_LE(width, asked + 1);
        EXPECT_EQ(instance.gui->set_size(instance.clap, asked, 999), width == asked);
        EXPECT_TRUE(instance.gui->set_size(instance.clap, width, height));
        EXPECT_EQ(instance.size(), (WindowSize{width, height}));
    }
    instance.gui->destroy(instance.clap);
}

TEST_F(GuiWindow, AParentDestroyedFirstDoesNotTakeTheHostDown) {
    Instance instance(host.clap());
    auto parent = std::make_unique<ParentWindow>(1040, 680);
    ASSERT_TRUE(instance.open(*parent));
    gui_host.pump(instance.clap, 2);
    parent->destroy();  // BadWindow for our child from now on: trapped, never the default handler
    gui_host.pump(instance.clap, 3);
    instance.gui->destroy(instance.clap);
    SUCCEED();
}

}  // namespace
}  // namespace lowmoss::ui

namespace lowmoss::ui {
namespace {

// Pointer motion delivered straight to the editor's window (the first child of the parent), as the
// X server delivers it: the screen's one pointer stays where it is.
class PointerEvents {
  public:
    explicit PointerEvents(const ParentWindow& parent) : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent.id(), &root, &up, &children, &count) && count > 0)
            child_ = children[0];
        if (children != nullptr) XFree(children);
    }
    ~PointerEvents() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    PointerEvents(const PointerEvents&) = delete;
    PointerEvents& operator=(const PointerEvents&) = delete;

    bool ok() const { return child_ != 0; }
    void move_to(ImVec2 at) {
        queue_motion(at);
        flush();
    }

    // Events queued here reach the window together, as a host's quick input does between two ticks.
    void queue_motion(ImVec2 at) {
        XEvent event = to_child(MotionNotify);
        event.xmotion.x = static_cast<int>(at.x);
        event.xmotion.y = static_cast<int>(at.y);
        event.xmotion.same_screen = True;
        XSendEvent(display_, child_, False, PointerMotionMask, &event);
    }
    void queue_button(bool press, ImVec2 at) {
        XEvent event = to_child(press ? ButtonPress : ButtonRelease);
        event.xbutton.x = static_cast<int>(at.x);
        event.xbutton.y = static_cast<int>(at.y);
        event.xbutton.button = Button1;
        event.xbutton.state = press ? 0 : Button1Mask;
        event.xbutton.same_screen = True;
        XSendEvent(display_, child_, False, press ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // An EnterNotify or LeaveNotify in a crossing mode (NotifyNormal, NotifyGrab, NotifyUngrab).
    void queue_crossing(bool enter, int mode, ImVec2 at) {
        XEvent event = to_child(enter ? EnterNotify : LeaveNotify);
        event.xcrossing.x = static_cast<int>(at.x);
        event.xcrossing.y = static_cast<int>(at.y);
        event.xcrossing.mode = mode;
        event.xcrossing.detail = NotifyAncestor;
        event.xcrossing.same_screen = True;
        XSendEvent(display_, child_, False, enter ? EnterWindowMask : LeaveWindowMask, &event);
    }
    void queue_focus(bool in, int mode) {
        XEvent event = to_child(in ? FocusIn : FocusOut);
        event.xfocus.mode = mode;
        event.xfocus.detail = NotifyAncestor;
        XSendEvent(display_, child_, False, FocusChangeMask, &event);
    }
    void flush() { XSync(display_, False); }

  private:
    XEvent to_child(int type) const {
        XEvent event{};
        event.xany.type = type;
        event.xany.display = display_;
        event.xany.window = child_;
        return event;
    }

    Display* display_;
    Window child_ = 0;
};

class GuiWindowAtRest : public GuiWindow {
  protected:
    // Runs host ticks until the editor has run `frames` more update steps (its 50 ms schedule).
    void run_frames(int frames) {
        const int until = instance.plugin->scene().frames.load() + frames;
        for (int tick = 0; tick < 200 && instance.plugin->scene().frames.load() < until; ++tick)
            gui_host.pump(instance.clap, 1);
        ASSERT_GE(instance.plugin->scene().frames.load(), until) << "the editor stopped running its frames";
    }
    std::uint64_t swaps_during(int frames) {
        const std::uint64_t before = testing::buffer_swaps();
        run_frames(frames);
        return testing::buffer_swaps() - before;
    }

    Instance instance{host.clap()};
    ParentWindow parent{1040, 680};
};

TEST_F(GuiWindowAtRest, AnUnchangedPictureIsShownOnceAndEveryChangeAtOnce) {
    ASSERT_TRUE(instance.open(parent));
    EXPECT_GE(swaps_during(1), 1u) << "the first frame is shown";
    run_frames(2);
    EXPECT_EQ(swaps_during(8), 0u) << "frames with the picture on screen are not drawn again";

    // A change of the picture comes in the next frame, alone.
    instance.plugin->scene().tile = 0x5080a0;
    EXPECT_EQ(swaps_during(1), 1u);
    EXPECT_EQ(swaps_during(6), 0u);
    const Rect tile = instance.plugin->scene().tile_rect;
    const ImVec2 inside{tile.min.x + 40, tile.min.y + 40};
    Result<ParentWindow::Image> image = parent.capture();
    ASSERT_TRUE(image.ok()) << image.message();
    EXPECT_TRUE(near(image->at(static_cast<uint32_t>(inside.x), static_cast<uint32_t>(inside.y)),
                     Colour{0x50, 0x80, 0xa0}))
        << describe(image->at(static_cast<uint32_t>(inside.x), static_cast<uint32_t>(inside.y)));

    // Input that changes what is drawn is shown in the frame it starts; input that changes nothing
    // shows nothing new.
    PointerEvents pointer(parent);
    ASSERT_TRUE(pointer.ok());
    pointer.move_to(inside);
    const std::uint64_t before = testing::buffer_swaps();
    gui_host.pump(instance.clap, 1);
    EXPECT_EQ(testing::buffer_swaps() - before, 1u) << "the hovered tile is shown in the same tick";
    image = parent.capture();
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(
        near(image->at(static_cast<uint32_t>(inside.x), static_cast<uint32_t>(inside.y)), palette::accent));
    pointer.move_to({tile.max.x + 300, tile.min.y});
    EXPECT_EQ(swaps_during(1), 1u) << "the tile is no longer hovered";
    pointer.move_to({tile.max.x + 320, tile.min.y + 10});
    EXPECT_EQ(swaps_during(3), 0u) << "the pointer moved over nothing that shows it";
    instance.gui->destroy(instance.clap);
}

TEST_F(GuiWindowAtRest, UncoveringTheWindowDrawsItAgain) {
    ASSERT_TRUE(instance.open(parent));
    run_frames(3);
    EXPECT_EQ(swaps_during(4), 0u);

    // Another window covers the editor; once it is uncovered (raised again, or the cover closed)
    // the X server has lost its pixels.
    for (const bool close_the_cover : {false, true}) {
        SCOPED_TRACE(close_the_cover ? "the cover closes" : "the editor is raised");
        auto cover = std::make_unique<ParentWindow>(1040, 680);
        ASSERT_TRUE(cover->ok());
        cover->raise();
        gui_host.pump(instance.clap, 4);
        if (close_the_cover) {
            cover.reset();
        } else {
            parent.raise();
        }
        EXPECT_GE(swaps_during(1), 1u) << "the exposed window is drawn again";
        Result<ParentWindow::Image> image = parent.capture();
        ASSERT_TRUE(image.ok()) << image.message();
        expect_kit_colours(*image);
        EXPECT_EQ(swaps_during(4), 0u);
    }

    // A new size is a new picture.
    ASSERT_TRUE(instance.gui->set_size(instance.clap, 1100, 700));
    EXPECT_GE(swaps_during(1), 1u);
    instance.gui->destroy(instance.clap);
}

// Recorded input as a host passes it on between two ticks: the grab and ungrab crossings of the
// host's own pointer and focus grabs, focus changes, quick clicks. Each click on the check box
// flips it once, and the pointer that never left it still hovers it.
TEST_F(GuiWindowAtRest, EveryClickCountsWhateverCrossingsComeBetween) {
    ASSERT_TRUE(instance.open(parent));
    run_frames(2);
    PointerEvents events(parent);
    ASSERT_TRUE(events.ok());
    const Rect box = instance.plugin->scene().toggle_rect;
    const ImVec2 on{box.min.x + 8, box.center().y};
    const ImVec2 off{box.max.x + 200, box.center().y};

    enum Kind { kPress, kRelease, kMotion, kLeaveGrab, kEnterUngrab, kLeaveNormal, kFocusOut, kFocusIn };
    struct Step {
        Kind kind;
        bool on_box = true;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
        int clicks;
        bool hovered_after;
    } cases[] = {
        {"press, a grab-mode leave, release", {{kPress}, {kLeaveGrab}, {kRelease}}, 1, true},
        {"press, a grab-mode leave, an ungrab-mode enter, release",
         {{kPress}, {kLeaveGrab}, {kEnterUngrab}, {kRelease}},
         1,
         true},
        {"a grab-mode leave before the press", {{kLeaveGrab}, {kPress}, {kRelease}}, 1, true},
        {"a focus change between two clicks",
         {{kPress}, {kRelease}, {kFocusOut}, {kLeaveGrab}, {kFocusIn}, {kEnterUngrab}, {kPress}, {kRelease}},
         2,
         true},
        {"two quick clicks: each release held over to the next frame",
         {{kPress}, {kRelease}, {kPress}, {kRelease}},
         2,
         true},
        {"press, the pointer off the box and back, release",
         {{kPress}, {kMotion, false}, {kMotion}, {kRelease}},
         1,
         true},
        {"a click, then the pointer really leaves", {{kPress}, {kRelease}, {kLeaveNormal}}, 1, false},
        {"a press off the box, released on it", {{kPress, false}, {kMotion}, {kRelease}}, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // At rest on the box, nothing held.
        events.move_to(on);
        run_frames(2);
        const int flips = instance.plugin->scene().toggle_flips.load();
        for (const Step& step : c.steps) {
            const ImVec2 at = step.on_box ? on : off;
            switch (step.kind) {
                case kPress:
                case kRelease:
                    events.queue_button(step.kind == kPress, at);
                    break;
                case kMotion:
                    events.queue_motion(at);
                    break;
                case kLeaveGrab:
                    events.queue_crossing(false, NotifyGrab, at);
                    break;
                case kEnterUngrab:
                    events.queue_crossing(true, NotifyUngrab, at);
                    break;
                case kLeaveNormal:
                    events.queue_crossing(false, NotifyNormal, off);
                    break;
                case kFocusOut:
                case kFocusIn:
                    events.queue_focus(step.kind == kFocusIn, NotifyNormal);
                    break;
            }
        }
        events.flush();
        run_frames(static_cast<int>(c.steps.size()) + 2);
        EXPECT_EQ(instance.plugin->scene().toggle_flips.load() - flips, c.clicks);
        EXPECT_EQ(instance.plugin->scene().toggle_hovered.load(), c.hovered_after);
    }
    instance.gui->destroy(instance.clap);
}

}  // namespace
}  // namespace lowmoss::ui
