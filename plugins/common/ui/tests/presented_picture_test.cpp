// The picture record: a frame matches the shown picture only when everything the renderer reads
// from its draw lists, and the target size, is the same.
#include "presented_picture.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lowmoss/ui/testing/headless.hpp"

namespace lowmoss::ui {
namespace {

// Each field feeds something the renderer reads: a vertex colour, a draw command's clip rectangle,
// a texture id and glyph quads. The defaults are the picture the tests present.
struct Picture {
    ImU32 fill = IM_COL32(40, 60, 80, 255);
    ImVec4 clip{0, 0, 1040, 680};
    ImTextureID texture = reinterpret_cast<ImTextureID>(1);
    const char* text = "INPUT";
};

// The clip rectangle is pushed around the three shapes, so it ends up on their draw command rather
// than the default one.
void draw(const Picture& picture) {
    ImDrawList& painter = *ImGui::GetForegroundDrawList();
    painter.PushClipRect({picture.clip.x, picture.clip.y}, {picture.clip.z, picture.clip.w});
    painter.AddRectFilled({10, 10}, {90, 90}, picture.fill);
    painter.AddImage(picture.texture, {100, 10}, {140, 50});
    painter.AddText({10, 100}, IM_COL32_WHITE, picture.text);
    painter.PopClipRect();
}

class PresentedPictureTest : public ::testing::Test {
  protected:
    // Builds a frame of `picture` and compares it with the record.
    bool matches(const Picture& picture, std::uint32_t width = 1040, std::uint32_t height = 680) {
        // The record compares against the draw data of exactly this frame.
        context.raw_frame([&] { draw(picture); });
        return record.matches(*ImGui::GetDrawData(), width, height);
    }

    testing::HeadlessContext context;
    PresentedPicture record;
};

// matches() alone never marks a picture as shown. Only presented() does, for the frame last
// compared, and forget() drops it again.
TEST_F(PresentedPictureTest, TheSameFrameMatchesOnceShown) {
    const Picture picture;
    EXPECT_FALSE(matches(picture)) << "nothing is shown before the first frame";
    EXPECT_FALSE(matches(picture)) << "a frame never presented is not on screen";
    record.presented();
    EXPECT_TRUE(matches(picture));
    EXPECT_TRUE(matches(picture));
    record.forget();
    EXPECT_FALSE(matches(picture)) << "lost pixels are drawn again";
    record.presented();
    EXPECT_TRUE(matches(picture));
}

TEST_F(PresentedPictureTest, AnyChangeTheRendererSeesIsANewPicture) {
    struct Case {
        std::string name;
        std::function<void(Picture&)> change;
    };
    const Case cases[] = {
        {"a colour", [](Picture& p) { p.fill = IM_COL32(40, 60, 81, 255); }},
        {"a clip rectangle", [](Picture& p) { p.clip.w = 679; }},
        {"a texture", [](Picture& p) { p.texture = reinterpret_cast<ImTextureID>(2); }},
        {"a text of the same length", [](Picture& p) { p.text = "INPUX"; }},
        {"a longer text", [](Picture& p) { p.text = "INPUTS"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline is built and presented afresh for each case, so no case depends on the one
        // before.
        const Picture shown;
        matches(shown);
        record.presented();
        Picture changed;
        c.change(changed);
        EXPECT_FALSE(matches(changed));
        // Not presented: the shown picture is still the one to compare with.
        EXPECT_TRUE(matches(shown));
    }
}

// Width and height are checked apart. Nothing is presented in between, so the original size still
// matches afterwards.
TEST_F(PresentedPictureTest, ANewTargetSizeIsANewPicture) {
    const Picture picture;
    matches(picture);
    record.presented();
    EXPECT_FALSE(matches(picture, 1041, 680));
    EXPECT_FALSE(matches(picture, 1040, 681));
    EXPECT_TRUE(matches(picture, 1040, 680));
}

}  // namespace
}  // namespace lowmoss::ui
