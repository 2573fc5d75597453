// The editor's layout headless, over the window sizes a host may give it: the status line stays
// inside the window whatever the window holds, and no control moves when only a value's text or
// the selection changes.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lowmoss/ui/testing/headless.hpp"
#include "support/find_text.hpp"
#include "support/take_fixture.hpp"
#include "tamberlo/core/player.hpp"
#include "tamberlo/ui/editor.hpp"
#include "tamberlo/ui/editor_text.hpp"

namespace tamberlo::ui {
namespace {

namespace kit = lowmoss::ui;
using kit::testing::HeadlessContext;
using testing::find_text;
using testing::make_take;

// The window's margin that the status line keeps free under it.
constexpr float kMargin = 8.0f;
constexpr std::string_view kStatus = "Captured 4 bars on the bar grid.";
// An export into a folder deeper than any window is wide: its start and its last folder show.
constexpr std::string_view kLongFolderTail = "/2026-12-16_120000";
std::string long_folder_status() {
    std::string folder = "/home/ana/Music/Sessions";
    for (int i = 0; i < 10; ++i) folder += "/Autumn EP bass resampling session " + std::to_string(i);
    return export_done_text(17, folder + std::string(kLongFolderTail), nullptr);
}

// Texts of controls that every frame shows.
struct Control {
    std::string_view text;
};
std::vector<Control> steady_controls() {
    return {{"CAPTURE"},    {"INPUT"},  {"TAKES"},  {"DECLICK"},     {"TRIM SILENCE"},
            {"KEEP TAKES"}, {"FOLDER"}, {"EXPORT"}, {"OPEN FOLDER"}, {kStatus}};
}

struct Editor {
    Editor(ImVec2 size, float scale) : context(size, scale) {
        handles.preview_queues = std::make_shared<PreviewQueues>();
        reset();
    }
    void reset() {
        settings = Settings{};
        settings.folder = "/tmp/out";
        state = EditorState{};
        state.status = std::string(kStatus);
        state.folder_text = "/tmp/out";
    }
    // Frames until rows centred on the previous frame's heights and the middle row have settled.
    void settle() {
        for (int i = 0; i < 3; ++i) {
            context.frame([this](kit::Ui& ui) {
                Settings working = settings;
                draw_editor(ui, working, state, handles);
            });
        }
    }
    // Where the controls stand now (a control not on screen fails the test).
    std::vector<kit::Rect> controls(const std::vector<Control>& wanted) {
        std::vector<kit::Rect> rects;
        for (const Control& c : wanted) {
            const auto rect = find_text(c.text);
            EXPECT_TRUE(rect) << "\"" << c.text << "\" is not on screen";
            rects.push_back(rect.value_or(kit::Rect{}));
        }
        return rects;
    }

    HeadlessContext context;
    Settings settings;
    EditorState state;
    EngineHandles handles;
};

void expect_same_places(const std::vector<kit::Rect>& a, const std::vector<kit::Rect>& b,
                        const std::vector<Control>& controls) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(std::string(controls[i].text));
        EXPECT_FLOAT_EQ(a[i].left(), b[i].left());
        EXPECT_FLOAT_EQ(a[i].top(), b[i].top());
    }
}

TEST(EditorLayout, StatusLineStaysInsideEveryWindow) {
    const ImVec2 sizes[] = {{960, 640}, {1040, 680}, {960, 900}, {1600, 640}, {1920, 1080}};
    // Eight takes sliced once; each case takes copies of as many as it needs.
    EditorState eight;
    for (int i = 0; i < 8; ++i) eight.add_take(make_take(1, 120.0), Settings{});
    for (const float scale : {1.0f, 1.25f}) {
        Editor editor(sizes[0], scale);  // one context per scale: its fonts are made for it
        for (const ImVec2 size : sizes) {
            editor.context.io().DisplaySize = size;
            for (const int takes : {0, 1, 8}) {
                for (const Mode mode : {Mode::Grid, Mode::Transient}) {
                    for (const bool slice : {false, true}) {
                        if (slice && takes == 0) continue;
                        SCOPED_TRACE(::testing::Message()
                                     << size.x << " x " << size.y << " at " << scale << ", " << takes
                                     << " takes, mode " << static_cast<int>(mode)
                                     << (slice ? ", a slice selected" : ""));
                        editor.reset();
                        editor.settings.mode = mode;
                        for (int i = 0; i < takes; ++i) {
                            editor.state.takes.push_back(eight.takes[i].clone());
                            editor.state.take_labels.push_back(eight.take_labels[i]);
                        }
                        if (takes > 0) editor.state.selected_take = 0;
                        if (slice) editor.state.selected_slice = 0;
                        editor.settle();
                        const auto status = find_text(kStatus);
                        ASSERT_TRUE(status) << "no status line";
                        EXPECT_GE(status->top(), 0.0f);
                        EXPECT_LE(status->bottom(), size.y - kMargin);
                        if (takes != 1) {
                            // A long folder: shortened inside the window, its start and its end kept.
                            const std::string whole = long_folder_status();
                            editor.state.status = whole;
                            editor.settle();
                            EXPECT_EQ(editor.state.status, whole) << "the status itself stays whole";
                            const auto start = find_text("Exported 17 files to /home/ana");
                            const auto end = find_text("\u2026" + std::string(kLongFolderTail));
                            ASSERT_TRUE(start && end)
                                << "the start or the end of the long status is not shown";
                            EXPECT_LT(start->right(), end->left());
                            EXPECT_NEAR(start->top(), end->top(), kit::kBodyTextSize * 0.75f)
                                << "on one line";
                            EXPECT_LE(end->right(), size.x - kMargin);
                            EXPECT_LE(end->bottom(), size.y - kMargin);
                            EXPECT_FALSE(find_text("session 8"));
                            editor.context.move_mouse(start->center());
                            editor.settle();
                            EXPECT_TRUE(find_text("session 8")) << "hovered, the whole status shows";
                            editor.context.move_mouse({-FLT_MAX, -FLT_MAX});
                            editor.state.status = std::string(kStatus);
                        }
                        // The options panel and the status line still lie below the middle row.
                        const auto declick = find_text("DECLICK");
                        ASSERT_TRUE(declick);
                        EXPECT_LT(declick->bottom(), status->top());
                        if (takes == 8) {
                            // The newest take at the top of the list, REMOVE TAKE under the list.
                            const auto remove = find_text("REMOVE TAKE");
                            ASSERT_TRUE(remove) << "REMOVE TAKE left the list";
                            EXPECT_LT(remove->bottom(), declick->top());
                            EXPECT_TRUE(find_text(editor.state.take_labels[0]));
                        }
                    }
                }
            }
        }
    }
}

// Each case changes one thing between two frames that should move nothing else.
TEST(EditorLayout, ControlsStayWhereTheyAreWhenAValueOrTheSelectionChanges) {
    const struct {
        const char* what;
        void (*first)(Editor&);
        void (*second)(Editor&);
        std::vector<Control> extra;  // controls of this case that both frames show
    } cases[] = {
        {"the sensitivity from 0 % to 100 %",
         [](Editor& e) {
             e.settings.mode = Mode::Transient;
             e.settings.sensitivity = 0.0f;
         },
         [](Editor& e) {
             e.settings.mode = Mode::Transient;
             e.settings.sensitivity = 100.0f;
         },
         {{"SENSITIVITY"}}},
        {"the declick from 0.0 ms to 20.0 ms",
         [](Editor& e) { e.settings.declick = 0.0f; },
         [](Editor& e) { e.settings.declick = 20.0f; },
         {}},
        {"a slice selected",
         [](Editor& e) { e.state.selected_slice.reset(); },
         [](Editor& e) { e.state.selected_slice = 0; },
         {}},
        {"the first slice, then the sixteenth",
         [](Editor& e) { e.state.selected_slice = 0; },
         [](Editor& e) { e.state.selected_slice = 15; },
         {{"Export"}, {"\u25b6"}}},
        {"a slice with no clear note",
         [](Editor& e) { e.state.selected_slice = 0; },
         [](Editor& e) {
             e.state.selected_slice = 0;
             e.state.takes[0].slices[0].note.reset();
         },
         {{"Export"}}},
        {"the input meter from silence to a level",
         [](Editor& e) { e.state.input_level = 0.0f; },
         [](Editor& e) { e.state.input_level = 0.5f; },
         {}},
    };
    for (const float scale : {1.0f, 1.25f}) {
        Editor editor({960, 640}, scale);
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << " at scale " << scale);
            std::vector<Control> controls = steady_controls();
            controls.insert(controls.end(), c.extra.begin(), c.extra.end());
            editor.reset();
            editor.state.add_take(make_take(1, 120.0), editor.settings);
            ASSERT_EQ(editor.state.takes[0].slices.size(), 16u);
            c.first(editor);
            editor.settle();
            const std::vector<kit::Rect> before = editor.controls(controls);
            c.second(editor);
            editor.settle();
            expect_same_places(before, editor.controls(controls), controls);
        }
    }
}

}  // namespace
}  // namespace tamberlo::ui
