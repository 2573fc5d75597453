// The editor driven headless through ImGui (no GL): real layout, real input through io, the
// settings exchanged with a counting lock as the hook-up does it every frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "click_failures.hpp"
#include "lowmoss/ui/testing/headless.hpp"
#include "support/allocation_counter.hpp"
#include "support/find_text.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/core/ring.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"
#include "tamberlo/ui/job_cell.hpp"
#include "tamberlo/ui/reslice.hpp"
#include "tamberlo/ui/settings_exchange.hpp"

namespace tamberlo::ui {
namespace {

namespace kit = lowmoss::ui;
using kit::testing::HeadlessContext;
using testing::find_text;
using testing::make_take;
using FailOneAllocation = lowmoss::dsp::test::FailOneAllocation;

// The shell's settings store with its write lock counted.
struct CountingStore {
    Settings settings;
    int writes = 0;
    Settings copy() const { return settings; }
    void replace(Settings replacement) {
        ++writes;
        settings = std::move(replacement);
    }
};

// The whole editor in a 1040 x 680 window, one frame per call, with the hook-up's exchange.
class EditorHarness {
  public:
    EditorHarness() {
        handles.preview_queues = std::make_shared<PreviewQueues>();
        handles.request_process = [this] { ++process_requests; };
    }

    void frame(float dt = 1.0f / 60.0f) {
        context.frame([this](kit::Ui& ui) { draw_editor_frame(ui, live, state, handles); }, dt);
    }
    // Lets time pass, so that the next click is not the second half of a double-click.
    void pause() { frame(1.0f); }
    // Two frames, so rows centred on last frame's height have settled.
    void settle() {
        frame();
        frame();
    }
    void move(ImVec2 at) {
        context.move_mouse(at);
        frame();
    }
    void press(int button, bool down) {
        context.set_button(button, down);
        frame();
    }
    void click(ImVec2 at, int button = 0) {
        context.move_mouse(at);
        press(button, true);
        press(button, false);
    }
    // Where a text stands on screen now; fails the test when it is not painted.
    ImVec2 centre_of(std::string_view text) {
        const auto rect = find_text(text);
        EXPECT_TRUE(rect) << "\"" << text << "\" is not on screen";
        return rect ? rect->center() : ImVec2{-1, -1};
    }
    bool shows(std::string_view text) { return find_text(text).has_value(); }
    // Opens the key box that reads `closed`; where `entry` stands in its list, which must be in
    // the window.
    std::optional<kit::Rect> open_key_list(std::string_view closed, std::string_view entry) {
        const kit::Rect box = find_text(closed).value_or(kit::Rect{});
        click(box.center());
        settle();
        const auto rect = entry_outside(entry, box);
        EXPECT_TRUE(rect) << "\"" << entry << "\" is not in the list's view";
        if (rect) {
            EXPECT_GE(rect->top(), 0.0f);
            EXPECT_LE(rect->bottom(), context.io().DisplaySize.y);
        }
        return rect;
    }

    // The first place `text` is painted outside `box` (an entry that also reads inside the closed
    // box's caption, as "B major" does in "KEY B major").
    static std::optional<kit::Rect> entry_outside(std::string_view text, const kit::Rect& box) {
        for (const kit::Rect& rect : testing::find_texts(text)) {
            if (!box.contains(rect.center())) return rect;
        }
        return std::nullopt;
    }

    HeadlessContext context;
    CountingStore live;
    EditorState state;
    EngineHandles handles;
    int process_requests = 0;
};

std::shared_ptr<Ring> ring_with_audio(float seconds) {
    auto ring = Ring::create(44100.0f, 72.0f);
    EXPECT_TRUE(ring.ok());
    RingWriter writer;
    const auto frames = static_cast<std::uint64_t>(seconds * 44100.0f);
    std::vector<float> block(512, 0.1f);
    for (std::uint64_t done = 0; done < frames; done += 512) {
        writer.record_transport(**ring, TransportState{120.0, 0.0, 4, 4, false});
        writer.write_frames(**ring, block.data(), block.data(), block.size());
        writer.publish(**ring);
    }
    return *ring;
}

TEST(EditorInteraction, ClickingBarsEightChangesTheSettingAndWritesItBack) {
    EditorHarness editor;
    editor.settle();
    EXPECT_EQ(editor.live.writes, 0) << "idle frames take no write lock";

    editor.click(editor.centre_of("8"));
    EXPECT_EQ(editor.live.settings.bars, 8u);
    EXPECT_EQ(editor.live.writes, 1);

    editor.settle();
    EXPECT_EQ(editor.live.writes, 1);
    EXPECT_EQ(editor.live.settings.bars, 8u);
}

// KEEP TAKES copies the take a second time for its save. Without memory for that copy the take is still
// shown, and the status says why it is not being saved.
TEST(EditorInteraction, CaptureWhoseKeptCopyFindsNoMemoryShowsTheTakeAndSaysSo) {
    namespace fs = std::filesystem;
    const fs::path out = fs::temp_directory_path() / "tamberlo-kept-copy-without-memory";
    fs::remove_all(out);
    EditorHarness editor;
    editor.live.settings.bars = 1;
    editor.live.settings.keep_takes = true;
    editor.live.settings.folder = out.string();
    editor.handles.capture_ring = ring_with_audio(3.0f);
    editor.settle();
    editor.pause();
    const ImVec2 capture = editor.centre_of("CAPTURE");
    editor.move(capture);
    editor.press(0, true);
    // One bar at 120 BPM is two seconds of stereo floats: the copy out of the ring goes through, the
    // next copy of that size (the one kept for the save) finds no memory.
    constexpr std::size_t kTakeBytes = 2 * 44100 * 2 * sizeof(float);
    {
        const FailOneAllocation no_memory(kTakeBytes, 1);
        editor.press(0, false);
        EXPECT_TRUE(no_memory.failed()) << "the kept copy was never made";
    }
    ASSERT_EQ(editor.state.takes.size(), 1u) << editor.state.status;
    EXPECT_EQ(editor.state.take_labels[0], "Take 1 \u00b7 1 bar \u00b7 120 BPM");
    EXPECT_EQ(editor.state.selected_take, 0u);
    const std::string expected =
        "Transport stopped: captured the newest audio at the last tempo. Saving the take failed: Not "
        "enough memory.";
    EXPECT_EQ(editor.state.status, expected);
    EXPECT_FALSE(editor.state.save_job);
    editor.move({5.0f, 5.0f});
    EXPECT_TRUE(editor.shows(expected));
    EXPECT_FALSE(fs::exists(out / "takes"));
    fs::remove_all(out);
}

// Every point in a re-slice or a cut edit where memory can run out: the edit fails as a whole, the take
// stays exactly as it was, and the status says what failed.
TEST(EditorFailures, EditsThatRunOutOfMemoryLeaveTheTakeAsItWas) {
    struct Case {
        const char* what;
        std::function<void(EditorState&, Settings&)> edit;
        std::size_t slices_after;
    };
    const Case cases[] = {
        {"re-slicing",
         [](EditorState& state, Settings& settings) {
             const SlicingOptions before = slicing_options(settings);
             settings.division = Division::Sixteenth;
             apply_slicing_change(state, settings, before);
         },
         16},
        {"adding a cut", [](EditorState& state, Settings&) { state.takes[0].add_boundary(1000); }, 5},
        {"removing a cut", [](EditorState& state, Settings&) { state.takes[0].remove_boundary(1000); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.division = Division::Quarter;
        EditorState state;
        state.add_take(make_take(1, 120.0), settings);
        const Take before = state.takes[0];
        ASSERT_EQ(before.slices.size(), 4u);
        std::size_t failures = 0;
        for (std::size_t index = 0;; ++index) {
            SCOPED_TRACE(::testing::Message() << "allocation " << index << " fails");
            Settings working = settings;
            state.status.clear();
            bool failed = false;
            {
                const FailOneAllocation no_memory(0, index);
                report_click_failure(state, "Editing", [&] { c.edit(state, working); });
                failed = no_memory.failed();
            }
            if (!failed) break;  // every allocation of the edit has failed once
            ++failures;
            EXPECT_EQ(state.status, "Editing failed: Not enough memory.");
            ASSERT_TRUE(state.takes[0] == before);
        }
        EXPECT_GT(failures, 2u);
        EXPECT_TRUE(state.status.empty());
        EXPECT_EQ(state.takes[0].slices.size(), c.slices_after);
        EXPECT_EQ(state.takes[0].boundaries.size(), c.slices_after + 1);
    }
}

TEST(EditorInteraction, CaptureHoverTextReplacesTheStatusWhileHovered) {
    EditorHarness editor;
    editor.handles.capture_ring = ring_with_audio(0.1f);
    editor.state.status = "Captured 4 bars on the bar grid.";
    editor.settle();
    EXPECT_TRUE(editor.shows(editor.state.status));

    editor.move(editor.centre_of("CAPTURE"));
    EXPECT_EQ(editor.state.hint, kCaptureHint);
    EXPECT_TRUE(editor.shows(kCaptureHint));
    EXPECT_FALSE(editor.shows("Captured 4 bars on the bar grid."));

    editor.move({5.0f, 5.0f});
    EXPECT_EQ(editor.state.hint, kDefaultHint);
    EXPECT_TRUE(editor.shows("Captured 4 bars on the bar grid."));
    EXPECT_FALSE(editor.shows(kCaptureHint));
}

TEST(EditorInteraction, CaptureIsDisabledWithoutARing) {
    EditorHarness editor;
    editor.settle();
    EXPECT_TRUE(editor.shows("Audio engine inactive"));
    const ImVec2 capture = editor.centre_of("CAPTURE");
    editor.click(capture);
    EXPECT_TRUE(editor.state.takes.empty());
    EXPECT_TRUE(editor.state.status.empty());

    // The same click with a ring (stopped transport, 3 s of audio at 120 BPM: one bar fits).
    editor.live.settings.bars = 1;
    editor.live.settings.keep_takes = false;
    editor.handles.capture_ring = ring_with_audio(3.0f);
    editor.settle();
    editor.pause();
    editor.click(capture);
    ASSERT_EQ(editor.state.takes.size(), 1u) << editor.state.status;
    EXPECT_EQ(editor.state.status, "Transport stopped: captured the newest audio at the last tempo.");
    EXPECT_EQ(editor.state.take_labels[0], "Take 1 \u00b7 1 bar \u00b7 120 BPM");
}

TEST(EditorInteraction, SwitchingToTransientsReslicesAndShowsTheSlider) {
    EditorHarness editor;
    editor.state.add_take(make_take(1, 120.0), editor.live.settings);
    ASSERT_EQ(editor.state.takes[0].slices.size(), 16u);
    editor.state.selected_slice = 3;
    editor.settle();
    EXPECT_TRUE(editor.shows("SLICE 4 ·"));
    EXPECT_FALSE(editor.shows("SENSITIVITY"));

    editor.click(editor.centre_of("TRANSIENTS"));
    EXPECT_EQ(editor.live.settings.mode, Mode::Transient);
    EXPECT_FALSE(editor.state.selected_slice);
    Take expected = make_take(1, 120.0);
    expected.reslice(editor.live.settings);
    EXPECT_EQ(editor.state.takes[0].boundaries, expected.boundaries);
    EXPECT_TRUE(editor.shows("SENSITIVITY"));
    EXPECT_FALSE(editor.shows("1/16T"));
    editor.frame();  // the selection was cleared after the rows had been drawn
    EXPECT_TRUE(editor.shows("No slice selected"));
}

// The key box sits near the window's bottom and its list is taller than the window: every entry
// must still be reachable, the far ones by scrolling.
TEST(EditorInteraction, EveryKeyInTheKeyBoxCanBePicked) {
    EditorHarness editor;
    editor.settle();
    const auto eb_minor = editor.open_key_list("KEY \u2014", "Eb minor");
    ASSERT_TRUE(eb_minor);
    editor.click(eb_minor->center());
    ASSERT_TRUE(editor.live.settings.key);
    EXPECT_EQ(editor.live.settings.key->root, 3u);
    EXPECT_TRUE(editor.live.settings.key->minor);
    editor.settle();
    EXPECT_TRUE(editor.shows("KEY Eb minor"));
    EXPECT_FALSE(editor.shows("C minor")) << "the list closed";

    // The last entry, after scrolling the list.
    editor.pause();
    editor.click(editor.centre_of("KEY Eb minor"));
    editor.frame();
    editor.context.move_mouse(editor.centre_of("C minor"));
    for (int i = 0; i < 10 && !editor.shows("B major"); ++i) {
        editor.context.io().MouseWheel = -5.0f;
        editor.frame();
        editor.frame();
    }
    editor.click(editor.centre_of("B major"));
    ASSERT_TRUE(editor.live.settings.key);
    EXPECT_EQ(editor.live.settings.key->root, 11u);
    EXPECT_FALSE(editor.live.settings.key->minor);
}

// Whether a filled shape of the colour covers the point (a selected entry's background).
bool filled_at(ImVec2 point, kit::Colour colour) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
        const ImDrawList* list = data->CmdLists[l];
        const ImDrawIdx* idx = list->IdxBuffer.Data;
        for (int i = 0; i + 2 < list->IdxBuffer.Size; i += 3) {
            const ImDrawVert& a = list->VtxBuffer[idx[i]];
            const ImDrawVert& b = list->VtxBuffer[idx[i + 1]];
            const ImDrawVert& c = list->VtxBuffer[idx[i + 2]];
            if (a.col != colour.packed() || b.col != colour.packed() || c.col != colour.packed()) continue;
            const auto side = [&](const ImVec2& p, const ImVec2& q) {
                return (q.x - p.x) * (point.y - p.y) - (q.y - p.y) * (point.x - p.x);
            };
            const float d1 = side(a.pos, b.pos), d2 = side(b.pos, c.pos), d3 = side(c.pos, a.pos);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
    }
    return false;
}

// The list opens at the chosen key, far down the list, and shows it selected; Escape closes it
// without a change.
TEST(EditorInteraction, KeyListOpensAtTheChosenKeyAndClosesOnEscape) {
    EditorHarness editor;
    ImGuiIO& io = editor.context.io();
    constexpr int kEscape = 10;
    io.KeyMap[ImGuiKey_Escape] = kEscape;
    editor.live.settings.key = SongKey{11, false};  // B major, the last entry
    editor.settle();
    const auto chosen = editor.open_key_list("KEY B major", "B major");
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(filled_at(chosen->center(), kit::palette::accent_background)) << "not shown selected";

    io.KeysDown[kEscape] = true;
    editor.frame();
    io.KeysDown[kEscape] = false;
    editor.settle();
    EXPECT_FALSE(EditorHarness::entry_outside("B major", find_text("KEY B major").value_or(kit::Rect{})))
        << "the list is still open";
    ASSERT_TRUE(editor.live.settings.key);
    EXPECT_EQ(editor.live.settings.key->root, 11u);
    EXPECT_FALSE(editor.live.settings.key->minor);
}

// Two quick clicks on a control that has no use for double-clicks are two clicks.
TEST(EditorInteraction, TwoQuickClicksOnASwitchLeaveItAsItWas) {
    const struct {
        std::string_view text;
        bool Settings::*field;
    } switches[] = {{"TRIM SILENCE", &Settings::trim},
                    {"NORMALIZE", &Settings::normalize},
                    {"WAVETABLE", &Settings::wavetable},
                    {"KEEP TAKES", &Settings::keep_takes}};
    for (const auto& s : switches) {
        SCOPED_TRACE(std::string(s.text));
        EditorHarness editor;
        const bool before = editor.live.settings.*s.field;
        editor.settle();
        const ImVec2 at = editor.centre_of(s.text);
        editor.click(at);
        EXPECT_NE(editor.live.settings.*s.field, before);
        editor.frame(0.1f);  // the second press comes 0.15 s after the first: a double-click for ImGui
        editor.click(at);
        EXPECT_EQ(editor.live.settings.*s.field, before);
    }

    // The slice's Export checkbox, the same.
    EditorHarness editor;
    editor.state.add_take(make_take(1, 120.0), editor.live.settings);
    editor.state.selected_slice = 0;
    editor.settle();
    const ImVec2 at = editor.centre_of("Export");
    const bool before = editor.state.takes[0].slices[0].export_;
    editor.click(at);
    editor.frame(0.1f);
    editor.click(at);
    EXPECT_EQ(editor.state.takes[0].slices[0].export_, before);
}

// Eight takes need more than the list's room: the oldest is reached with the wheel, inside the list.
TEST(EditorInteraction, ALongTakesListScrollsInsideItsPanel) {
    EditorHarness editor;
    for (int i = 0; i < 8; ++i) editor.state.add_take(make_take(1, 120.0), editor.live.settings);
    editor.settle();
    const std::string oldest = editor.state.take_labels[7];
    const auto remove = find_text("REMOVE TAKE");
    ASSERT_TRUE(remove);
    EXPECT_FALSE(editor.shows(oldest)) << "all eight rows fit: nothing to scroll";
    editor.context.move_mouse(editor.centre_of(editor.state.take_labels[0]));
    for (int i = 0; i < 5 && !editor.shows(oldest); ++i) {
        editor.context.io().MouseWheel = -5.0f;
        editor.settle();
    }
    const auto row = find_text(oldest);
    ASSERT_TRUE(row) << "the oldest take cannot be scrolled to";
    EXPECT_LT(row->bottom(), remove->top());
    const auto still = find_text("REMOVE TAKE");
    ASSERT_TRUE(still);
    EXPECT_FLOAT_EQ(still->top(), remove->top()) << "the list moved what is under it";
    editor.click(row->center());
    EXPECT_EQ(editor.state.selected_take, 7u);
}

TEST(EditorInteraction, ExportIsDisabledWhileAnExportRuns) {
    EditorHarness editor;
    editor.state.add_take(make_take(1, 120.0), editor.live.settings);
    auto running = std::make_shared<ExportCell>();
    editor.state.export_job = running;
    editor.state.status = "Exporting…";
    editor.settle();
    editor.click(editor.centre_of("EXPORT"));
    EXPECT_EQ(editor.state.export_job, running) << "a second export started";
    EXPECT_EQ(editor.state.status, "Exporting…");

    // The worker's outcome arrives: the next frame collects it and EXPORT works again.
    running->store(ExportResult{"/x/e", 2, std::nullopt});
    editor.frame();
    EXPECT_FALSE(editor.state.export_job);
    EXPECT_EQ(editor.state.status, "Exported 2 files to /x/e");
}

// Emptying the FOLDER box by typing stores the empty folder (the default) at once. While the box is
// still being edited it stays empty, so what the user types next is the whole new path; once the box
// is left it shows the default folder again and the setting stays empty.
TEST(EditorInteraction, ClearingTheFolderBoxStoresTheDefaultAndRefillsOnceLeft) {
    EditorHarness editor;
    ImGuiIO& io = editor.context.io();
    constexpr int kBackspace = 8;
    constexpr int kEnd = 9;
    io.KeyMap[ImGuiKey_Backspace] = kBackspace;
    io.KeyMap[ImGuiKey_End] = kEnd;
    const std::string custom = "/tmp/custom";
    editor.state.folder_text = custom;
    editor.live.settings.folder = custom;
    // A short home, so that the default folder fits the box whatever the machine's home is.
    struct ShortHome {
        std::optional<std::string> home, profile;
        ShortHome() {
            if (const char* h = std::getenv("HOME")) home = h;
            if (const char* p = std::getenv("USERPROFILE")) profile = p;
            setenv("HOME", "/home/ana", 1);
            unsetenv("USERPROFILE");
        }
        ~ShortHome() {
            home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
            if (profile) setenv("USERPROFILE", profile->c_str(), 1);
        }
    } short_home;
    const std::string fallback = resolve_folder("").string();
    editor.settle();

    auto tap = [&](int key) {
        io.KeysDown[key] = true;
        editor.frame();
        io.KeysDown[key] = false;
        editor.frame();
    };
    editor.click(editor.centre_of(custom));
    tap(kEnd);
    for (std::size_t i = 0; i < custom.size(); ++i) tap(kBackspace);
    editor.settle();
    EXPECT_EQ(editor.live.settings.folder, "");
    EXPECT_FALSE(editor.shows(fallback)) << "the box refilled while being edited";

    editor.pause();
    editor.click({5.0f, 5.0f});
    editor.settle();
    EXPECT_EQ(editor.live.settings.folder, "") << "the refill is not a change of the setting";
    EXPECT_EQ(editor.state.folder_text, fallback);
    EXPECT_TRUE(editor.shows(fallback));
}

// The waveform view alone, over a known rectangle, on a one-bar take cut in quarters.
class WaveformHarness : public ::testing::Test {
  protected:
    void SetUp() override {
        handles.preview_queues = std::make_shared<PreviewQueues>();
        handles.request_process = [this] { ++previews; };
        settings.division = Division::Quarter;
        state.add_take(make_take(1, 120.0), settings);
        ASSERT_EQ(state.takes[0].slices.size(), 4u);
        frame();
    }
    void frame() {
        context.frame([this](kit::Ui& ui) {
            view = ui.available_rect();
            waveform_view(ui, settings, state, handles, 300.0f);
        });
    }
    void button(int which, bool down) {
        context.set_button(which, down);
        frame();
    }
    // The point over frame `f` of the take, in the middle of the lane.
    ImVec2 at_frame(double f) const {
        const double frames = static_cast<double>(state.takes[0].frame_count());
        return {view.left() + static_cast<float>(f / frames) * view.width(), view.top() + 150.0f};
    }
    const Take& take() const { return state.takes[0]; }

    HeadlessContext context;
    Settings settings;
    EditorState state;
    EngineHandles handles;
    kit::Rect view;
    int previews = 0;
};

TEST_F(WaveformHarness, ClickPlaysTheSliceUnderThePointer) {
    const double frames = static_cast<double>(take().frame_count());
    context.move_mouse(at_frame(frames * 0.6));
    button(0, true);
    button(0, false);
    EXPECT_EQ(state.selected_slice, 2u);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(state.hint, kWaveformHint);
}

TEST_F(WaveformHarness, SecondClickOfADoubleClickAddsACutAndQueuesNoPreview) {
    const double frames = static_cast<double>(take().frame_count());
    const auto boundaries = take().boundaries.size();
    context.move_mouse(at_frame(frames * 0.125));
    button(0, true);
    button(0, false);  // the first click plays, as any click does
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(state.selected_slice, 0u);
    button(0, true);  // the second press is the double-click: a cut
    button(0, false);
    frame();
    EXPECT_EQ(take().boundaries.size(), boundaries + 1);
    EXPECT_EQ(take().slices.size(), 5u);
    EXPECT_EQ(previews, 1) << "the double-click queued a preview";
    ASSERT_TRUE(state.selected_slice);
    EXPECT_EQ(*state.selected_slice, 1u) << "the new slice that starts at the cut";
    EXPECT_NEAR(static_cast<double>(take().slices[1].start), frames * 0.125, frames / view.width() + 1.0);
}

TEST_F(WaveformHarness, RightClickRemovesTheNearestCut) {
    const double frames = static_cast<double>(take().frame_count());
    const std::uint64_t quarter = take().boundaries[1];
    state.selected_slice = 1;
    context.move_mouse(at_frame(frames * 0.3));  // nearest interior cut: the first quarter
    button(1, true);
    button(1, false);
    EXPECT_EQ(take().slices.size(), 3u);
    EXPECT_EQ(std::count(take().boundaries.begin(), take().boundaries.end(), quarter), 0);
    EXPECT_FALSE(state.selected_slice);
    EXPECT_EQ(previews, 0);
}

TEST_F(WaveformHarness, PlayWithoutMemorySaysSoAndQueuesNothing) {
    const double frames = static_cast<double>(take().frame_count());
    context.move_mouse(at_frame(frames * 0.6));
    button(0, true);
    {
        // The rendered slice, half a second of stereo floats, is the first large allocation.
        const FailOneAllocation no_memory(100000, 0);
        button(0, false);
        EXPECT_TRUE(no_memory.failed());
    }
    EXPECT_EQ(state.selected_slice, 2u);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(state.status, "Playing the slice failed: Not enough memory.");
}

TEST_F(WaveformHarness, EmptyStateTakesNoInput) {
    state.selected_take = 7;
    frame();
    EXPECT_TRUE(find_text(kEmptyWaveformText));
    context.move_mouse(at_frame(100.0));
    button(0, true);
    button(0, false);
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(state.hint, kDefaultHint);
}

}  // namespace
}  // namespace tamberlo::ui
