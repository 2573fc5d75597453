// The editor in a real X window (Xvfb with Mesa's software GL in CI): a plug-in with the kit's
// header and panels, opened through its CLAP "clap.gui" table into a parent window of the test's,
// driven by the host timer; the screenshot is checked at known colours and kept as a PNG.
#include <gtest/gtest.h>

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
#include "lowmoss/ui/testing/window_host.hpp"
#include "lowmoss/ui/theme.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

using clap::WindowSize;
using testing::GuiHost;
using testing::ParentWindow;

const clap_plugin_descriptor kDescriptor =
    clap::host::test_plugin_descriptor("works.lowmoss.test-window", "Window");

// A plug-in whose editor draws the kit's header and panels.
class WindowPlugin final : public clap::Plugin {
  public:
    explicit WindowPlugin(const clap_host* host)
        : Plugin(host, clap::PluginSetup{&kDescriptor, {clap::PortConfiguration{}}, {}}),
          size_(std::make_shared<clap::EditorSize>(WindowSize{1040, 680})) {
        editor_ = make_imgui_editor(
            size_, [](ImGuiContext& context) { apply_theme(context); },
            [](Frame& frame) {
                frame.resizable_window(clap::kMinimumEditorSize, [](Ui& ui) {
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
                });
                frame.request_repaint_after(std::chrono::milliseconds(50));
            });
    }
    clap::EditorSize& size() { return *size_; }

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

TEST_F(GuiWindow, ASizeBelowTheMinimumComesBackAsTheMinimum) {
    Instance instance(host.clap());
    ParentWindow parent(1040, 680);
    ASSERT_TRUE(instance.open(parent));
    uint32_t width = 500, height = 300;
    ASSERT_TRUE(instance.gui->adjust_size(instance.clap, &width, &height));
    EXPECT_EQ(width, 960u);
    EXPECT_EQ(height, 640u);
    ASSERT_TRUE(instance.gui->set_size(instance.clap, 500, 300));
    EXPECT_EQ(instance.size(), (WindowSize{960, 640}));
    EXPECT_EQ(instance.plugin->size().current(), (WindowSize{960, 640}));
    gui_host.pump(instance.clap, 3);
    ASSERT_TRUE(instance.gui->set_size(instance.clap, 1200, 800));
    EXPECT_EQ(instance.size(), (WindowSize{1200, 800}));
    gui_host.pump(instance.clap, 3);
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
