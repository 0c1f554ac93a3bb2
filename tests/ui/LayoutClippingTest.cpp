// Clipping by Layouts read back from the frame: stencil and scissor, alone
// and nested, with a clipped Layout inside a clipping one.

#include "ui/UIFixture.h"

#include "2d/layers/LayerColor.h"
#include "ui/layout/Layout.h"

namespace e2d {
namespace {

using ui::Layout;
using Clip = Layout::ClippingType;

// Draws oversized solid fills inside clipping Layouts and samples pixels on both sides of the
// expected edges. Tests build their Layouts with one factory, add them to the running scene, run a
// frame and compare through a helper that reports the coordinates and the colour found. The fills
// reach past the Layout where clipping is being measured, so a missing clip shows as colour where
// black is expected.
constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

class LayoutClippingTest : public test::UIFixture {
protected:
    ::testing::AssertionResult is(int x, int y, std::uint32_t expected)
    {
        const std::uint32_t actual = colourAt(x, y);
        // The comparison allows a difference of 3, so slight rounding in the read-back does not
        // fail a test.
        if (test::GLTestContext::near(actual, expected, 3))
            return ::testing::AssertionSuccess();
        // The stream is left in hex, so the colour prints in the same form as the constants above.
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << std::hex << actual;
    }

    static Layout* clipping(Clip type, const Size& size, const Vec2& position)
    {
        Layout* layout = Layout::create();
        layout->setContentSize(size);
        layout->setPosition(position);
        layout->setClippingType(type);
        layout->setClippingEnabled(true);
        return layout;
    }
};

TEST_F(LayoutClippingTest, ChildrenDrawOnlyInsideTheLayout)
{
    runScene();
    for (Clip type : {Clip::STENCIL, Clip::SCISSOR}) {
        Layout* layout = clipping(type, Size(100, 60), Vec2(40, 50));
        // A fill of the whole window, placed in the Layout's space.
        LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 256, 256);
        // Cancels the Layout's own position of (40, 50), so the fill starts at the window's corner
        // and covers all 256 x 256.
        fill->setPosition(Vec2(-40, -50));
        layout->addChild(fill);
        scene->addChild(layout);
        runFrames(1);
        const char* label = type == Clip::STENCIL ? "stencil" : "scissor";
        // The Layout covers (40..140, 50..110). The samples lie 2 or 3 pixels to either side of
        // its edges, which catches a clip area that is slightly off.
        EXPECT_TRUE(is(42, 52, kRed)) << label;
        EXPECT_TRUE(is(137, 107, kRed)) << label;
        EXPECT_TRUE(is(37, 80, kBlack)) << label;
        EXPECT_TRUE(is(143, 80, kBlack)) << label;
        EXPECT_TRUE(is(90, 47, kBlack)) << label;
        EXPECT_TRUE(is(90, 113, kBlack)) << label;
        // Both tests must be off again after the frame; left on, they would clip whatever is drawn
        // next.
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << label;
        EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST)) << label;

        // Switched off, the fill covers the window.
        layout->setClippingEnabled(false);
        runFrames(1);
        EXPECT_TRUE(is(5, 5, kRed)) << label;
        // Takes this Layout out so that the next clipping type starts from an empty scene.
        layout->removeFromParent();
    }
}

TEST_F(LayoutClippingTest, NestedLayoutsClipToTheIntersection)
{
    runScene();
    struct Case {
        Clip outer;
        Clip inner;
    };
    for (const Case& c : {Case{Clip::STENCIL, Clip::STENCIL}, Case{Clip::SCISSOR, Clip::SCISSOR},
                          Case{Clip::STENCIL, Clip::SCISSOR}, Case{Clip::SCISSOR, Clip::STENCIL}}) {
        // Outer (20..120, 20..120); inner at (60, 60) reaching to (220, 220):
        // only (80..120, 80..120) shows the inner fill.
        Layout* outer = clipping(c.outer, Size(100, 100), Vec2(20, 20));
        LayerColor* outerFill = LayerColor::create(Color4B(0, 255, 0, 255), 256, 256);
        outerFill->setPosition(Vec2(-20, -20));
        outer->addChild(outerFill);
        Layout* inner = clipping(c.inner, Size(160, 160), Vec2(60, 60));
        LayerColor* innerFill = LayerColor::create(Color4B(255, 0, 0, 255), 256, 256);
        // Undoes both offsets, 20 + 60 = 80 on each axis, so the red fill also starts at the
        // window's corner.
        innerFill->setPosition(Vec2(-80, -80));
        inner->addChild(innerFill);
        outer->addChild(inner);
        scene->addChild(outer);
        runFrames(1);
        const std::string label = std::string(c.outer == Clip::STENCIL ? "stencil" : "scissor") + " in " +
                                  (c.inner == Clip::STENCIL ? "stencil" : "scissor");
        EXPECT_TRUE(is(100, 100, kRed)) << label;
        EXPECT_TRUE(is(82, 118, kRed)) << label;
        EXPECT_TRUE(is(50, 50, kGreen)) << label;
        // Inside the outer box but below the inner one, which starts at y = 80, so the outer fill
        // shows.
        EXPECT_TRUE(is(110, 70, kGreen)) << label;
        // Inside the inner box, which reaches to 220, but right of the outer edge at 120: black
        // proves that the inner clip does not replace the outer one.
        EXPECT_TRUE(is(130, 100, kBlack)) << label;
        EXPECT_TRUE(is(100, 130, kBlack)) << label;
        EXPECT_TRUE(is(200, 200, kBlack)) << label;
        EXPECT_TRUE(is(10, 10, kBlack)) << label;
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << label;
        outer->removeFromParent();
    }
}

TEST_F(LayoutClippingTest, ScissorFollowsTheLayoutsOwnMoves)
{
    runScene();
    Layout* layout = clipping(Clip::SCISSOR, Size(50, 50), Vec2(0, 0));
    LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
    layout->addChild(fill);
    scene->addChild(layout);
    runFrames(1);
    EXPECT_TRUE(is(25, 25, kRed));
    // Only the position changes between the frames. A scissor box kept from the first frame would
    // cut off the fill at its new place.
    layout->setPosition(Vec2(100, 100));
    runFrames(1);
    EXPECT_TRUE(is(125, 125, kRed));
    EXPECT_TRUE(is(25, 25, kBlack));
}

} // namespace
} // namespace e2d
