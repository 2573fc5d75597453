// The drop-down's list in a small window: it opens where it fits and never runs past the window's
// edge (a plug-in's window shows nothing beyond it), so every entry can be reached and picked.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "lowmoss/ui/testing/headless.hpp"
#include "lowmoss/ui/widgets.hpp"

namespace lowmoss::ui {
namespace {

using testing::HeadlessContext;

const ImVec2 kDisplay{400, 300};
// The list's top or bottom edge is expected exactly this far from the box.
constexpr float kGap = 2.0f;  // between the box and its list

// A box whose top edge sits at box_top in the window, with a list of numbered entries.
struct NumberBox {
    NumberBox(float top, int count) : box_top(top), entries(count) {}
    float box_top;
    int entries;

    Rect box;
    std::vector<Rect> shown;      // the entries of the last frame
    ImGuiWindow* list = nullptr;  // the list's window, when it ran in the last frame
    std::optional<int> picked;

    // Adds space so the box's top edge lands at box_top, then rebuilds box, shown and list every
    // frame. list stays null in any frame where the list body did not run, which is how the tests
    // see that the list is closed. picked keeps its value across frames.
    void run(Ui& ui) {
        ui.space(box_top - ui.available_rect().top());
        ComboBox combo(ui, "numbers", "PICK", 120, TextStyle{13.0f});
        box = combo.response().rect;
        shown.clear();
        list = nullptr;
        combo.list([&](Ui& area) {
            list = ImGui::GetCurrentWindow();
            for (int i = 0; i < entries; ++i) {
                // The entry equal to picked is drawn selected, and each entry spans the list's
                // full width.
                const Response entry = selectable_label(area, "Entry " + std::to_string(i + 1), picked == i,
                                                        TextStyle{13.0f}, {area.available_width(), 0});
                shown.push_back(entry.rect);
                if (entry.clicked) picked = i;
            }
        });
    }
};

// Edges that touch the outer rect count as inside.
bool inside(const Rect& r, const ImRect& outer) {
    return r.min.x >= outer.Min.x && r.min.y >= outer.Min.y && r.max.x <= outer.Max.x &&
           r.max.y <= outer.Max.y;
}

Rect window_rect(const ImGuiWindow& window) {
    return {window.Pos, {window.Pos.x + window.Size.x, window.Pos.y + window.Size.y}};
}

// Clicks the box and lets the list measure itself and appear.
void open(HeadlessContext& context, NumberBox& numbers, const std::function<void(Ui&)>& content) {
    // The first frame lays out the box, so its centre is known before the click.
    context.frame(content);
    context.click(numbers.box.center(), content);
    context.frame(content);
    context.frame(content);
}

TEST(ComboBoxList, OpensWhereItFitsAndEveryEntryCanBePicked) {
    enum class Side { Below, Above };
    // The side follows the room left in the window. At box_top 110 in a window 300 high there is
    // more space below the box; at 170 there is more above. A short list opens below when it fits
    // and above near the bottom. scrolls says whether the entries overflow the list.
    const struct {
        const char* name;
        ImVec2 display;
        float box_top;
        int entries;
        Side side;
        bool scrolls;
    } cases[] = {
        {"short list near the top", kDisplay, 20, 5, Side::Below, false},
        {"long list near the top", kDisplay, 20, 40, Side::Below, true},
        {"long list above the middle, more room below", kDisplay, 110, 40, Side::Below, true},
        {"long list below the middle, more room above", kDisplay, 170, 40, Side::Above, true},
        {"short list near the bottom", kDisplay, 260, 5, Side::Above, false},
        {"long list near the bottom", kDisplay, 260, 40, Side::Above, true},
        {"25 entries near the bottom of a 1040 x 680 window", {1040, 680}, 520, 25, Side::Above, true},
    };
    // The count from imgui_check_failures must not grow across all the cases.
    const unsigned long failures_before = imgui_check_failures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ImRect display({0, 0}, c.display);
        HeadlessContext context{c.display};
        NumberBox box{c.box_top, c.entries};
        const std::function<void(Ui&)> run = [&](Ui& ui) { box.run(ui); };
        open(context, box, run);
        ASSERT_NE(box.list, nullptr);
        ASSERT_EQ(static_cast<int>(box.shown.size()), c.entries);

        const ImGuiWindow& list = *box.list;
        EXPECT_TRUE(inside(window_rect(list), display))
            << "list at y " << list.Pos.y << ", " << list.Size.y << " tall";
        EXPECT_FLOAT_EQ(list.Pos.x, box.box.left());
        if (c.side == Side::Below) {
            // Below, the list starts kGap under the box; above, it ends kGap over the box. In both
            // cases it lines up with the box's left edge.
            EXPECT_FLOAT_EQ(list.Pos.y, box.box.bottom() + kGap);
        } else {
            EXPECT_FLOAT_EQ(list.Pos.y + list.Size.y, box.box.top() - kGap);
        }
        EXPECT_EQ(list.ScrollMax.y > 0.0f, c.scrolls);

        // Scroll the wheel over the list until the last entry shows.
        context.move_mouse(window_rect(list).center());
        // One wheel notch down per frame over the list, for at most 100 frames, and the list must
        // stay open through each of them.
        for (int i = 0; i < 100 && !inside(box.shown.back(), box.list->InnerClipRect); ++i) {
            context.io().MouseWheel = -1.0f;
            context.frame(run);
            ASSERT_NE(box.list, nullptr) << "the wheel closed the list";
        }
        const Rect last = box.shown.back();
        EXPECT_TRUE(inside(last, box.list->InnerClipRect)) << "the last entry is hidden in the list";
        // This is an assert because a click at a point outside the window could not reach the
        // entry.
        ASSERT_TRUE(inside(last, display)) << "the last entry at y " << last.top() << " is past the window";

        // click runs a press frame and a release frame; the pick shows in picked, and the list is
        // gone one frame later.
        context.click(last.center(), run);
        EXPECT_EQ(box.picked, c.entries - 1);
        context.frame(run);
        EXPECT_EQ(box.list, nullptr) << "a pick closes the list";
        // Checked after each case's last frame, between frames as unbalanced_stacks requires.
        EXPECT_EQ(testing::unbalanced_stacks(), "");
    }
    EXPECT_EQ(imgui_check_failures(), failures_before);
}

TEST(ComboBoxList, DraggingItsScrollBarKeepsItOpen) {
    HeadlessContext context{kDisplay};
    // A box at 260 with 40 entries opens its list above and needs to scroll, so the list has a
    // scroll bar.
    NumberBox numbers{260, 40};
    const std::function<void(Ui&)> content = [&](Ui& ui) { numbers.run(ui); };
    open(context, numbers, content);
    ASSERT_NE(numbers.list, nullptr);
    ASSERT_GT(numbers.list->ScrollMax.y, 0.0f);
    const ImRect bar = ImGui::GetWindowScrollbarRect(numbers.list, ImGuiAxis_Y);
    // At scroll 0 the grab sits at the bar's top, so 4 px below the top is on the grab.
    const ImVec2 grab{bar.GetCenter().x, bar.Min.y + 4.0f};

    context.move_mouse(grab);
    // A frame with the pointer at rest lets ImGui register the hover before the press.
    context.frame(content);
    context.set_button(0, true);
    context.frame(content);
    // Dragging 60 px down moves the grab and scrolls the list.
    context.move_mouse({grab.x, grab.y + 60.0f});
    context.frame(content);
    context.set_button(0, false);
    context.frame(content);
    // The extra frame after the release is where a close would show up.
    context.frame(content);

    ASSERT_NE(numbers.list, nullptr) << "the release on the scroll bar closed the list";
    EXPECT_GT(numbers.list->Scroll.y, 0.0f);
    EXPECT_EQ(numbers.picked, std::nullopt);

    // An entry still picks (and closes) after the drag.
    const Rect first_shown = [&] {
        for (const Rect& r : numbers.shown)
            if (inside(r, numbers.list->InnerClipRect)) return r;
        return Rect{};
    }();
    context.click(first_shown.center(), content);
    ASSERT_TRUE(numbers.picked.has_value());
    context.frame(content);
    EXPECT_EQ(numbers.list, nullptr);
}

}  // namespace
}  // namespace lowmoss::ui
