// Scissor clipping: the rectangle on screen for plain, scaled and mirrored
// nodes, and the switch that turns it off.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/ClippingRectangleNode.h"
#include "2d/layers/LayerColor.h"

namespace e2d {
namespace {

using test::GLTestContext;

constexpr std::uint32_t kScissorRed = 0xFF0000FF;
constexpr std::uint32_t kScissorBlack = 0x000000FF;

class ClippingRectangleNodeTest : public test::DirectorFixture {
protected:
    // Black is the background that the outside probes look for, so it is set for each test once
    // the base set-up has succeeded.
    void SetUp() override
    {
        test::DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        director->setClearColor(Color4F(0, 0, 0, 1));
    }

    // A clipping node over a red fill of the window, under a holder node.
    ClippingRectangleNode* build(Node* holder, const Rect& region)
    {
        ClippingRectangleNode* clip = ClippingRectangleNode::create(region);
        clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
        holder->addChild(clip);
        Scene* scene = Scene::create();
        scene->addChild(holder);
        // No frame is drawn here; callers run one themselves after their checks or changes.
        director->runWithScene(scene);
        return clip;
    }

    ::testing::AssertionResult is(int x, int glY, std::uint32_t expected)
    {
        const std::uint32_t actual = pixel(x, GLTestContext::kHeight - 1 - glY);
        if (GLTestContext::near(actual, expected, 3))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << glY << ") is " << std::hex << actual;
    }
};

TEST_F(ClippingRectangleNodeTest, DrawsInsideTheRegionOnlyUntilSwitchedOff)
{
    Node* holder = Node::create();
    // The region spans x 20 to 120 and y 30 to 80. The probes sit one or two pixels either side of
    // its edges, so a small shift or a wrong size shows.
    ClippingRectangleNode* clip = build(holder, Rect(20, 30, 100, 50));
    EXPECT_TRUE(clip->isClippingEnabled());
    EXPECT_EQ(clip->getClippingRegion().size.width, 100.0f);
    runFrames(1);
    EXPECT_TRUE(is(21, 31, kScissorRed));
    EXPECT_TRUE(is(118, 78, kScissorRed));
    EXPECT_TRUE(is(18, 50, kScissorBlack));
    EXPECT_TRUE(is(122, 50, kScissorBlack));
    EXPECT_TRUE(is(60, 82, kScissorBlack));
    // A scissor test left on would cut whatever is drawn after the node.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    clip->setClippingEnabled(false);
    runFrames(1);
    // Both points lie outside the region but within the window-sized fill, so red here means that
    // no clipping took place.
    EXPECT_TRUE(is(200, 200, kScissorRed));
    EXPECT_TRUE(is(5, 5, kScissorRed));
}

TEST_F(ClippingRectangleNodeTest, ScalesOfAncestorsSizeTheRegion)
{
    struct Case {
        float scaleX;
        float holderX;
        int insideX;
        int outsideX;
    };
    // Scale 2: origin (40, 60), 200 x 100. Mirrored at x 200: the region
    // runs from 180 leftwards, 100 wide.
    for (const Case& c : {Case{2.0f, 0.0f, 230, 245}, Case{-1.0f, 200.0f, 90, 185}}) {
        Node* holder = Node::create();
        holder->setPosition(c.holderX, 0);
        holder->setScaleX(c.scaleX);
        holder->setScaleY(c.scaleX > 0 ? 2.0f : 1.0f);
        build(holder, Rect(20, 30, 100, 50));
        runFrames(1);
        // Five below the region's upper edge, which is at 160 when scaled by 2 and at 80
        // otherwise; ten higher is then outside.
        const int top = c.scaleX > 0 ? 155 : 75;
        EXPECT_TRUE(is(c.insideX, top, kScissorRed)) << c.scaleX;
        EXPECT_TRUE(is(c.outsideX, top, kScissorBlack)) << c.scaleX;
        EXPECT_TRUE(is(c.insideX, top + 10, kScissorBlack)) << c.scaleX;
        // A mirrored width passed on as a negative number would make glScissor raise
        // GL_INVALID_VALUE.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

} // namespace
} // namespace e2d
