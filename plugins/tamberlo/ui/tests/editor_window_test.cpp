// The whole workflow in a real window (Xvfb with Mesa's software GL in CI), through the built
// Tamberlo.clap and the CLAP ABI only: a playing host feeds a few bars of bass, the window opens
// in a parent window, CAPTURE is clicked with real X events, the waveform appears, a clicked slice
// is heard in the next blocks' output and EXPORT writes its files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lowmoss/clap/abi.hpp"
#include "lowmoss/clap/host/audio_buffers.hpp"
#include "lowmoss/clap/host/events.hpp"
#include "lowmoss/clap/host/fake_host.hpp"
#include "lowmoss/clap/host/module.hpp"
#include "lowmoss/clap/host/session.hpp"
#include "lowmoss/clap/host/streams.hpp"
#include "lowmoss/ui/testing/window_host.hpp"

// Xlib last: its macros (None, Bool, Status...) would break the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using lowmoss::clap::host::AudioBuffers;
using lowmoss::clap::host::FakeHost;
using lowmoss::ui::testing::GuiHost;
using lowmoss::ui::testing::ParentWindow;
using Image = ParentWindow::Image;
using Rgb = std::array<std::uint8_t, 3>;
using namespace std::chrono_literals;

constexpr double kRate = 48000.0;
constexpr uint32_t kBlock = 512;
constexpr double kTempo = 120.0;
constexpr Rgb kCaptureFill{150, 0, 56};
constexpr Rgb kViewBackground{9, 10, 11};
constexpr Rgb kWaveform{184, 192, 204};
constexpr Rgb kAccent{255, 1, 96};
constexpr Rgb kBorder{44, 47, 53};
constexpr Rgb kGradientTop{20, 21, 24};
constexpr Rgb kGradientBottom{14, 15, 17};
constexpr Rgb kPanelGradientTop{34, 36, 41};
constexpr Rgb kPanelHighlight{48, 50, 55};  // white at 16/255 over the panel's top
constexpr Rgb kBarLine{60, 64, 72};
constexpr Rgb kBeatLine{28, 30, 34};
constexpr Rgb kUnmarkedOnBackground{4, 5, 5};    // black at 120/255 over the view
constexpr Rgb kSelectedOnBackground{36, 9, 20};  // the accent at 28/255 over the view

bool near(Rgb a, Rgb b, int tolerance = 2) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
    return true;
}

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
};

// The bounding boxes of the colour's rows, split where a run of rows without it lies between.
std::vector<Box> regions_of(const Image& image, Rgb colour) {
    std::vector<Box> boxes;
    std::optional<Box> open;
    for (uint32_t y = 0; y < image.height; ++y) {
        int first = -1, last = -1;
        for (uint32_t x = 0; x < image.width; ++x) {
            if (near(image.at(x, y), colour, 0)) {
                if (first < 0) first = int(x);
                last = int(x);
            }
        }
        if (first >= 0) {
            if (!open) open = Box{first, int(y), last, int(y)};
            open->left = std::min(open->left, first);
            open->right = std::max(open->right, last);
            open->bottom = int(y);
        } else if (open) {
            boxes.push_back(*open);
            open.reset();
        }
    }
    if (open) boxes.push_back(*open);
    return boxes;
}

int count_in(const Image& image, const Box& box, Rgb colour, int tolerance) {
    int count = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            if (near(image.at(uint32_t(x), uint32_t(y)), colour, tolerance)) ++count;
    return count;
}

// The waveform view: the tallest run of its background colour down a column near the right edge
// (clear of the empty view's centred text).
std::optional<Box> find_view(const Image& image) {
    const uint32_t x = image.width - 40;
    int best_top = -1, best_len = 0, top = -1;
    for (uint32_t y = 0; y <= image.height; ++y) {
        const bool in = y < image.height && near(image.at(x, y), kViewBackground, 0);
        if (in && top < 0) top = int(y);
        if (!in && top >= 0) {
            if (int(y) - top > best_len) best_len = int(y) - top, best_top = top;
            top = -1;
        }
    }
    if (best_len < 200) return std::nullopt;
    Box box{int(x), best_top, int(x), best_top + best_len - 1};
    const uint32_t row = uint32_t(best_top + 8);  // in the label band: no text in the empty view
    while (box.left > 0 && near(image.at(uint32_t(box.left - 1), row), kViewBackground, 0)) --box.left;
    while (box.right + 1 < int(image.width) &&
           near(image.at(uint32_t(box.right + 1), row), kViewBackground, 0))
        ++box.right;
    return box;
}

// Real pointer events through the X server, as a user's mouse would make them.
class Pointer {
  public:
    Pointer() : display_(XOpenDisplay(nullptr)) {}
    ~Pointer() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    bool ok() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ != nullptr && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    // Window coordinates of `window` to the screen's.
    void move(unsigned long window, int x, int y) {
        int sx = 0, sy = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &sx, &sy, &child);
        XTestFakeMotionEvent(display_, DefaultScreen(display_), sx, sy, CurrentTime);
        XFlush(display_);
    }
    void button(unsigned int which, bool down) {
        XTestFakeButtonEvent(display_, which, down ? True : False, CurrentTime);
        XFlush(display_);
    }
    // Keys go down in order and up in reverse, all sent at once (a chord inside one frame).
    void chord(std::initializer_list<KeySym> keys) {
        for (const KeySym key : keys)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *it), False, CurrentTime);
        XFlush(display_);
    }

  private:
    Display* display_;
};

class EditorWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under Xvfb)";
        home_ = fs::temp_directory_path() / ("tamberlo-window-" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        if (const char* h = std::getenv("HOME")) saved_home_ = h;
        setenv("HOME", home_.c_str(), 1);
        unsetenv("USERPROFILE");

        auto module = lowmoss::clap::host::Module::load(TAMBERLO_CLAP_PATH);
        ASSERT_TRUE(module.ok()) << module.message();
        module_ = std::move(module.value());
        session_ = std::make_unique<lowmoss::clap::host::EntrySession>(module_->entry(), TAMBERLO_CLAP_PATH);
        ASSERT_TRUE(session_->initialized());
        const clap_plugin_descriptor* descriptor =
            session_->factory()->get_plugin_descriptor(session_->factory(), 0);
        plugin_ = lowmoss::clap::host::create_plugin(*session_, host_, descriptor->id);
        ASSERT_TRUE(plugin_);
        ASSERT_TRUE(plugin_->init());
        ASSERT_TRUE(plugin_->activate(kRate, 32, kBlock));
        ASSERT_TRUE(plugin_->start_processing());
        gui_ = plugin_->extension<clap_plugin_gui>(CLAP_EXT_GUI);
        ASSERT_NE(gui_, nullptr) << "the plug-in offers no editor";
    }

    void TearDown() override {
        if (gui_ != nullptr && window_open_) gui_->destroy(plugin_->get());
        plugin_.reset();
        session_.reset();
        module_.reset();
        if (saved_home_) setenv("HOME", saved_home_->c_str(), 1);
        fs::remove_all(home_);
    }

    // One block of a playing 4/4 transport at 120 BPM; `bass` feeds a 55 Hz tone with an attack on
    // every beat, else silence. Returns the block's output (left channel).
    std::vector<float> process_block(bool bass) {
        const double seconds = double(frame_) / kRate;
        const auto transport = lowmoss::clap::host::make_transport(
            CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE |
                CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE |
                CLAP_TRANSPORT_IS_PLAYING,
            kTempo, seconds * kTempo / 60.0, seconds);
        for (uint32_t i = 0; i < kBlock; ++i) {
            const double t = double(frame_ + i) / kRate;
            const double in_beat = std::fmod(t, 60.0 / kTempo);
            const float v =
                bass ? float(0.5 * std::exp(-4.0 * in_beat) * std::sin(2.0 * M_PI * 55.0 * t)) : 0.0f;
            buffers_.input(0)[i] = v;
            buffers_.input(1)[i] = v;
        }
        const clap_process process = buffers_.process(kBlock, &transport, in_.clap(), out_.clap());
        EXPECT_EQ(plugin_->process(process), CLAP_PROCESS_CONTINUE_IF_NOT_QUIET);
        frame_ += kBlock;
        return buffers_.output(0);
    }

    void open_window() {
        ASSERT_TRUE(gui_->create(plugin_->get(), CLAP_WINDOW_API_X11, false));
        window_open_ = true;
        ASSERT_TRUE(gui_->set_scale(plugin_->get(), 1.0));
        clap_window window{CLAP_WINDOW_API_X11, {}};
        window.x11 = parent_.id();
        ASSERT_TRUE(gui_->set_parent(plugin_->get(), &window));
        ASSERT_TRUE(gui_->show(plugin_->get()));
        pump(8);
    }
    void pump(int ticks) { gui_host_.pump(plugin_->get(), ticks); }
    Image screenshot() {
        parent_.raise();
        pump(2);
        auto image = parent_.capture();
        EXPECT_TRUE(image.ok()) << image.message();
        return image.ok() ? std::move(image.value()) : Image{};
    }
    void click(int x, int y, unsigned int button = 1) {
        parent_.raise();  // the pointer reaches only what is on top
        pointer_.move(parent_.id(), x, y);
        pump(2);
        pointer_.button(button, true);
        pump(2);
        pointer_.button(button, false);
        pump(4);
        std::this_thread::sleep_for(400ms);  // past the double-click time before the next click
        pump(2);
    }

    fs::path home_;
    std::optional<std::string> saved_home_;
    FakeHost host_;
    GuiHost gui_host_{host_};
    std::unique_ptr<lowmoss::clap::host::Module> module_;
    std::unique_ptr<lowmoss::clap::host::EntrySession> session_;
    std::unique_ptr<lowmoss::clap::host::PluginHandle> plugin_;
    const clap_plugin_gui* gui_ = nullptr;
    bool window_open_ = false;
    AudioBuffers buffers_{2, kBlock, true};
    lowmoss::clap::host::InputEvents in_;
    lowmoss::clap::host::OutputEvents out_;
    uint64_t frame_ = 0;
    ParentWindow parent_{1040, 680};
    Pointer pointer_;
};

TEST_F(EditorWindow, CaptureSeeHearAndExport) {
    ASSERT_TRUE(parent_.ok());
    ASSERT_TRUE(pointer_.ok()) << "the X server has no XTest extension";
    // Ten seconds of bass at 120 BPM: four whole bars and more.
    for (uint64_t i = 0; i < uint64_t(10.0 * kRate) / kBlock; ++i) process_block(true);
    open_window();

    const Image before = screenshot();
    const fs::path artifacts = fs::path(LOWMOSS_BINARY_DIR) / "artifacts";
    fs::create_directories(artifacts);
    ASSERT_TRUE(lowmoss::ui::testing::write_png(artifacts / "editor_window_opened.png", before).ok());
    const auto fills = regions_of(before, kCaptureFill);
    ASSERT_FALSE(fills.empty()) << "CAPTURE is not drawn";
    const Box capture = fills.front();  // the topmost: EXPORT is dimmed while there is no take
    // The button's 1-point accent stroke covers the whole pixel just outside its fill.
    EXPECT_TRUE(near(before.at(uint32_t(capture.left - 1), uint32_t(capture.cy())), kAccent, 0))
        << "CAPTURE's stroke is not on whole pixels";
    const auto view = find_view(before);
    ASSERT_TRUE(view) << "no waveform view found";

    // The background gradient reaches the window's corners (the grip owns the bottom-right one).
    const uint32_t right = before.width - 1, bottom = before.height - 1;
    EXPECT_TRUE(near(before.at(0, 0), kGradientTop, 1));
    EXPECT_TRUE(near(before.at(right, 0), kGradientTop, 1));
    EXPECT_TRUE(near(before.at(0, bottom), kGradientBottom, 1));
    // The capture panel's left border, left of CAPTURE: one whole pixel in the border colour.
    int border_pixels = 0;
    for (int x = 1; x < capture.left - 1; ++x) {
        const auto at = [&](int px) { return before.at(uint32_t(px), uint32_t(capture.cy())); };
        if (!near(at(x), kBorder, 0)) continue;
        ++border_pixels;
        EXPECT_FALSE(near(at(x - 1), kBorder, 6)) << "the border spreads over two pixels at x " << x;
        EXPECT_FALSE(near(at(x + 1), kBorder, 6)) << "the border spreads over two pixels at x " << x;
    }
    EXPECT_EQ(border_pixels, 1) << "no panel border of one whole pixel";
    // The capture panel's top highlight: one row under the top border, white at 16/255 over the
    // panel's gradient; the row under it is the gradient alone.
    {
        const uint32_t x = uint32_t(capture.cx());
        int top = capture.top - 1;
        while (top > 0 && !near(before.at(x, uint32_t(top)), kBorder, 0)) --top;
        ASSERT_GT(top, 0) << "no top border above CAPTURE";
        const Rgb highlight = before.at(x, uint32_t(top + 1));
        const Rgb under = before.at(x, uint32_t(top + 2));
        EXPECT_TRUE(near(highlight, kPanelHighlight, 2))
            << "highlight row (" << int(highlight[0]) << "," << int(highlight[1]) << "," << int(highlight[2])
            << ")";
        EXPECT_TRUE(near(under, kPanelGradientTop, 2))
            << "row under it (" << int(under[0]) << "," << int(under[1]) << "," << int(under[2]) << ")";
    }

    click(capture.cx(), capture.cy());
    pointer_.move(parent_.id(), 1030, 30);  // off every control: the status line shows the status
    pump(4);
    const Image captured = screenshot();
    const fs::path png = artifacts / "editor_window.png";
    ASSERT_TRUE(lowmoss::ui::testing::write_png(png, captured).ok());
    std::cout << "screenshot: " << png.string() << "\n";

    // The waveform and the cut markers of the new take fill the view.
    EXPECT_GT(count_in(captured, *view, kWaveform, 0), view->right - view->left) << "no waveform drawn";
    EXPECT_GT(count_in(captured, *view, kAccent, 6), 100) << "no cut markers drawn";
    EXPECT_EQ(count_in(before, *view, kAccent, 6), 0);
    // Cut markers and grid lines are whole pixel columns in their own colours, never feathered
    // over two: in the label band only cut markers cross the background, near the lane's bottom
    // (below the waveform) the grid lines and the slices' fills too.
    const auto expect_crisp = [&](int y, std::initializer_list<Rgb> allowed, const char* where) {
        int marks = 0, feathered = 0;
        for (int x = view->left + 3; x <= view->right - 3; ++x) {
            const Rgb p = captured.at(uint32_t(x), uint32_t(y));
            bool known = false;
            for (const Rgb& a : allowed) known = known || near(p, a, 2);
            feathered += known ? 0 : 1;
            marks += near(p, kAccent, 2) ? 1 : 0;
        }
        EXPECT_GT(marks, 3) << where;
        EXPECT_EQ(feathered, 0) << where;
    };
    expect_crisp(view->top + 2, {kViewBackground, kAccent}, "the label band");
    expect_crisp(
        view->bottom - 4,
        {kViewBackground, kAccent, kBarLine, kBeatLine, kUnmarkedOnBackground, kSelectedOnBackground},
        "the lane's bottom");
    // The status line (the strip under the options panel) now says something else.
    const Box status{0, int(before.height) - 56, int(before.width) - 30, int(before.height) - 24};
    int changed = 0;
    for (int y = status.top; y <= status.bottom; ++y)
        for (int x = status.left; x <= status.right; ++x)
            if (!near(before.at(uint32_t(x), uint32_t(y)), captured.at(uint32_t(x), uint32_t(y)), 0))
                ++changed;
    EXPECT_GT(changed, 50) << "the status line did not change";

    // A click on a slice: the next blocks carry the preview (the input is silent now).
    const int requests = host_.process_requests.load();
    click(view->left + (view->right - view->left) * 3 / 10, view->cy());
    EXPECT_GT(host_.process_requests.load(), requests) << "the host was not asked to process";
    float loudest = 0.0f;
    for (int b = 0; b < 8; ++b)
        for (float s : process_block(false)) loudest = std::max(loudest, std::abs(s));
    EXPECT_GT(loudest, 0.05f) << "the preview is not in the output";

    // EXPORT (now enabled: the lower of the two fills) writes into a dated folder of the output folder.
    const Image with_take = screenshot();
    const auto buttons = regions_of(with_take, kCaptureFill);
    ASSERT_GE(buttons.size(), 2u);
    click(buttons.back().cx(), buttons.back().cy());
    const fs::path out = home_ / "Tamberlo";
    std::optional<fs::path> exported;
    for (int i = 0; i < 200 && !exported; ++i) {
        pump(1);
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(out, ec)) {
            if (entry.is_directory() && entry.path().filename() != "takes" &&
                fs::exists(entry.path() / "loop.wav"))
                exported = entry.path();
        }
    }
    ASSERT_TRUE(exported) << "no export folder in " << out.string();
    EXPECT_NE(exported->filename().string().find("_120bpm"), std::string::npos) << exported->string();
    int slices = 0;
    for (const auto& entry : fs::directory_iterator(*exported))
        if (entry.path().filename().string().rfind("s", 0) == 0) ++slices;
    EXPECT_EQ(slices, 64) << "four bars of sixteenths";
    // KEEP TAKES (on by default) kept the capture too.
    bool kept = false;
    for (int i = 0; i < 200 && !kept; ++i) {
        std::error_code ec;
        kept = fs::exists(out / "takes", ec) && !fs::is_empty(out / "takes", ec);
        if (!kept) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(kept);
}

// A chord pressed and released between two frames, as a fast typist or `xdotool key` makes it.
TEST_F(EditorWindow, QuickCtrlAInTheFolderBoxSelectsItsText) {
    ASSERT_TRUE(parent_.ok());
    ASSERT_TRUE(pointer_.ok());
    open_window();
    const Image opened = screenshot();
    // The FOLDER box is the lowest well of the deepest background (the waveform view is above it).
    const auto wells = regions_of(opened, kViewBackground);
    ASSERT_GE(wells.size(), 2u);
    click(wells.back().cx(), wells.back().cy());
    pointer_.chord({XK_Control_L, XK_a});
    pump(6);
    pointer_.chord({XK_x});
    pump(6);
    click(1000, 30);  // leave the box
    pump(4);

    const auto* state = plugin_->extension<clap_plugin_state>(CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);
    lowmoss::clap::host::OutputStream out;
    ASSERT_TRUE(state->save(plugin_->get(), out.clap()));
    const std::string saved(out.bytes().begin(), out.bytes().end());
    // The settings are a JSON text inside the state's JSON: their quotes are escaped there.
    EXPECT_NE(saved.find(R"(\"folder\":\"x\")"), std::string::npos) << saved;
}

// The smallest window with the longest list: the status line is still wholly in view, with the
// window's margin free under it.
TEST_F(EditorWindow, StatusLineStaysInViewAtTheMinimumSizeWithEightTakes) {
    ASSERT_TRUE(parent_.ok());
    ASSERT_TRUE(pointer_.ok());
    for (uint64_t i = 0; i < uint64_t(10.0 * kRate) / kBlock; ++i) process_block(true);
    open_window();
    ASSERT_TRUE(gui_->set_size(plugin_->get(), 960, 640));
    pump(4);
    const auto fills = regions_of(screenshot(), kCaptureFill);
    ASSERT_FALSE(fills.empty());
    for (int i = 0; i < 8; ++i) click(fills.front().cx(), fills.front().cy());
    pointer_.move(parent_.id(), 950, 30);  // off every control: the status line shows the status
    pump(4);
    const Image shown = screenshot();
    const fs::path png = fs::path(LOWMOSS_BINARY_DIR) / "artifacts" / "editor_window_minimum.png";
    ASSERT_TRUE(lowmoss::ui::testing::write_png(png, shown).ok());
    std::cout << "screenshot: " << png.string() << "\n";

    // The status text's grey, left of the resize grip: somewhere in the strip above the margin,
    // nowhere in the margin.
    constexpr Rgb kStatusGrey{140, 146, 156};
    const auto grey_rows = [&](int top, int bottom) {
        int rows = 0;
        for (int y = top; y < bottom; ++y) {
            bool found = false;
            for (int x = 0; x < 900 && !found; ++x)
                found = near(shown.at(uint32_t(x), uint32_t(y)), kStatusGrey, 0);
            rows += found;
        }
        return rows;
    };
    EXPECT_GE(grey_rows(640 - 40, 640 - 8), 3) << "no status line above the margin";
    EXPECT_EQ(grey_rows(640 - 8, 640), 0) << "the status line runs into the window's edge";
}

}  // namespace
