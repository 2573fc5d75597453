// The knob, meter, labels, key-lock panel and pitch-source row in a real X window (Xvfb with
// Mesa's software GL in CI): a small gallery drawn by the ImGui editor adapter into a parent window
// of the test's, checked at the knob's arc and the meter's fill, and kept as a PNG; and the knob
// driven by X events that come faster than the frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "lowmoss/clap/gui.hpp"
#include "lowmoss/ui/editor.hpp"
#include "lowmoss/ui/key_lock_panel.hpp"
#include "lowmoss/ui/knob.hpp"
#include "lowmoss/ui/level_meter.hpp"
#include "lowmoss/ui/panels.hpp"
#include "lowmoss/ui/pitch_source_panel.hpp"
#include "lowmoss/ui/small_labels.hpp"
#include "lowmoss/ui/testing/window_host.hpp"
#include "lowmoss/ui/theme.hpp"

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace lowmoss::ui {
namespace {

using clap::WindowSize;
using testing::ParentWindow;

constexpr WindowSize kGallerySize{640, 420};
constexpr Colour kArc{0, 200, 255};
constexpr Colour kFill{0, 220, 90};
constexpr Colour kTrack{70, 74, 82};

// What the gallery drew where, written by its frames.
struct Gallery {
    float knob_value = 75.0f;
    dsp::Pitch pitch{false, dsp::Scale::Minor, 28};
    dsp::PitchSource source = dsp::PitchSource::Audio;
    Rect knob;
    ImVec2 input_row, output_row;
    int frames = 0;

    void draw(Ui& ui) {
        panel_background(ui);
        ui.horizontal(Align::Min, [&](Ui& row) {
            row.vertical([&](Ui& column) {
                knob = captioned_knob(column, "DRIVE", knob_value, {0, 100}, 50, " %", 100, kArc).rect;
            });
            row.vertical([&](Ui& column) {
                input_row = column.available_rect().min;
                level_meter_row(column, "INPUT", -30.0f, kFill, 200);
                output_row = column.available_rect().min;
                level_meter_row(column, "OUTPUT", -60.0f, kFill, 200);
                caption_value_pair(column, "PEAK", "-6.0 dB", palette::text);
                scaled_caption(column, "small caption", 40);
                key_lock_panel(column, false, pitch);
            });
        });
        ui.horizontal(Align::Center, [&](Ui& row) { pitch_source_panel(row, source, pitch); });
        ++frames;
    }
};

// The gallery in an editor window embedded in a parent of the test's.
class GalleryWindow {
  public:
    GalleryWindow() {
        editor_ = make_imgui_editor(
            size_, [](ImGuiContext& context) { apply_theme(context); },
            [gallery = gallery_](Frame& frame) {
                frame.resizable_window(kGallerySize, [&](Ui& ui) { gallery->draw(ui); });
                frame.request_repaint_after(std::chrono::milliseconds(10));
            },
            kGallerySize);
    }
    ~GalleryWindow() { editor_->close(); }
    GalleryWindow(const GalleryWindow&) = delete;
    GalleryWindow& operator=(const GalleryWindow&) = delete;

    Result<void> open() { return editor_->open({CLAP_WINDOW_API_X11, parent_.id()}, kGallerySize, 1.0); }
    // Host timer ticks, 15 ms apart.
    void ticks(int count) {
        for (int i = 0; i < count; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            editor_->tick();
        }
    }
    Gallery& gallery() { return *gallery_; }
    ParentWindow& parent() { return parent_; }

  private:
    std::shared_ptr<Gallery> gallery_ = std::make_shared<Gallery>();
    std::shared_ptr<clap::EditorSize> size_ = std::make_shared<clap::EditorSize>(kGallerySize);
    ParentWindow parent_{kGallerySize.width, kGallerySize.height};
    std::unique_ptr<clap::Editor> editor_;
};

// Events sent straight to the editor's window (the parent's only child), all before its next tick.
class EventSender {
  public:
    explicit EventSender(unsigned long parent) : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, parent, &root, &up, &children, &count) && count == 1) child_ = children[0];
        if (children != nullptr) XFree(children);
    }
    ~EventSender() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    EventSender(const EventSender&) = delete;
    EventSender& operator=(const EventSender&) = delete;

    bool ok() const { return display_ != nullptr && child_ != 0; }
    void button(ImVec2 at, bool down) {
        XEvent event{};
        XButtonEvent& b = address(event.xbutton, down ? ButtonPress : ButtonRelease);
        b.x = static_cast<int>(at.x);
        b.y = static_cast<int>(at.y);
        b.state = down ? 0u : Button1Mask;
        b.button = Button1;
        send(event, down ? ButtonPressMask : ButtonReleaseMask);
    }
    void key(KeySym sym, bool down) {
        XEvent event{};
        XKeyEvent& k = address(event.xkey, down ? KeyPress : KeyRelease);
        k.keycode = XKeysymToKeycode(display_, sym);
        send(event, down ? KeyPressMask : KeyReleaseMask);
    }
    void flush() { XSync(display_, False); }

  private:
    template <class Event>
    Event& address(Event& event, int type) {
        event.type = type;
        event.send_event = True;
        event.display = display_;
        event.window = child_;
        event.root = DefaultRootWindow(display_);
        event.time = CurrentTime;
        event.same_screen = True;
        return event;
    }
    void send(XEvent& event, long mask) { XSendEvent(display_, child_, False, mask, &event); }
    Display* display_;
    Window child_ = 0;
};

bool near(std::array<std::uint8_t, 3> got, Colour want, int tolerance) {
    return std::abs(got[0] - want.r) <= tolerance && std::abs(got[1] - want.g) <= tolerance &&
           std::abs(got[2] - want.b) <= tolerance;
}

std::string describe(std::array<std::uint8_t, 3> c) {
    return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + ")";
}

std::array<std::uint8_t, 3> pixel(const ParentWindow::Image& image, float x, float y) {
    return image.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

TEST(KitWidgetsWindow, GalleryShowsTheKnobArcAndTheMeterFill) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
    GalleryWindow window;
    ParentWindow& parent = window.parent();
    ASSERT_TRUE(parent.ok());
    const Result<void> opened = window.open();
    ASSERT_TRUE(opened.ok()) << opened.message();
    window.ticks(12);
    const Gallery* gallery = &window.gallery();
    ASSERT_GE(gallery->frames, 3);
    Result<ParentWindow::Image> image = parent.capture();
    ASSERT_TRUE(image.ok()) << image.message();

    const std::filesystem::path dir = std::filesystem::path(LOWMOSS_BINARY_DIR) / "artifacts";
    std::filesystem::create_directories(dir);
    const std::filesystem::path png = dir / "kit_widgets_window.png";
    ASSERT_TRUE(write_png(png, *image).ok());
    std::cout << "screenshot: " << png.string() << "\n";

    // The knob at 75 %: the value arc runs from the lower left through the top to the upper right;
    // its right end (at 0 degrees) is the bare track. Probes on the arc's radius, at pixel centres.
    const ImVec2 c = gallery->knob.center();
    const float arc = 0.46f * gallery->knob.width() - 1.5f;
    const auto left = pixel(*image, c.x - arc, c.y);
    const auto top = pixel(*image, c.x, c.y - arc);
    const auto right = pixel(*image, c.x + arc, c.y);
    EXPECT_TRUE(near(left, kArc, 2)) << describe(left);
    EXPECT_TRUE(near(top, kArc, 2)) << describe(top);
    EXPECT_TRUE(near(right, kTrack, 2)) << describe(right);
    // The pointer line, in the text colour, inside the cap towards the upper right.
    const float a = 2.356194f + 0.75f * 4.712389f;
    const float rc = 0.74f * (0.46f * gallery->knob.width() - 7.0f);
    const auto pointer =
        pixel(*image, c.x + 0.7f * rc * std::cos(a) + 0.5f, c.y + 0.7f * rc * std::sin(a) + 0.5f);
    EXPECT_TRUE(near(pointer, palette::text, 40)) << describe(pointer);

    // INPUT at -30 dB: the bar (after the 70-point caption box and a gap) is filled over its left half.
    // The bar's middle: rows are a frame high (22 points) and centre the 10-point bar.
    const float bar_left = gallery->input_row.x + 80;
    const float bar_middle = gallery->input_row.y + 11;
    const auto filled = pixel(*image, bar_left + 50, bar_middle);
    const auto empty = pixel(*image, bar_left + 150, bar_middle);
    EXPECT_TRUE(near(filled, kFill, 2)) << describe(filled);
    EXPECT_TRUE(near(empty, palette::deepest_background, 2)) << describe(empty);
    // OUTPUT at -60 dB: empty from its left edge on.
    const auto silent = pixel(*image, bar_left + 3, gallery->output_row.y + 11);
    EXPECT_TRUE(near(silent, palette::deepest_background, 2)) << describe(silent);
}

TEST(KitWidgetsWindow, AClickAndAKeyTapQuickerThanAFrameEachCountOnce) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
    GalleryWindow window;
    ASSERT_TRUE(window.parent().ok());
    const Result<void> opened = window.open();
    ASSERT_TRUE(opened.ok()) << opened.message();
    window.ticks(4);
    EventSender events(window.parent().id());
    ASSERT_TRUE(events.ok());
    const Gallery& gallery = window.gallery();
    const float start = gallery.knob_value;

    // A click on the knob (press and release before one tick) gives it the keyboard focus.
    events.button(gallery.knob.center(), true);
    events.button(gallery.knob.center(), false);
    events.flush();
    window.ticks(4);
    // One tap of the up arrow, then two taps, each within a tick: one step, then two more.
    events.key(XK_Up, true);
    events.key(XK_Up, false);
    events.flush();
    window.ticks(4);
    EXPECT_FLOAT_EQ(gallery.knob_value, start + 1.0f);
    for (int tap = 0; tap < 2; ++tap) {
        events.key(XK_Up, true);
        events.key(XK_Up, false);
    }
    events.flush();
    window.ticks(6);
    EXPECT_FLOAT_EQ(gallery.knob_value, start + 3.0f);
}

}  // namespace
}  // namespace lowmoss::ui
