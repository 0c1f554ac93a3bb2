/*
 * Drives a page-turn transition from a blue scene to a red one and reads back pixels to see which
 * page shows. Each test calls start, which leaves the transition running at time zero, then steps
 * frames by hand until the red scene takes over. Zero-length frames let queued work happen without
 * moving the animation on.
 */
#include "2d/transitions/TransitionTestSupport.h"

#include "2d/grid/GridBase.h"
#include "2d/grid/NodeGrid.h"
#include "2d/layers/LayerColor.h"
#include "2d/transitions/TransitionPageTurn.h"

namespace e2d {
namespace {

using test::GLTestContext;
using test::TransitionFixture;

class TransitionPageTurnTest : public TransitionFixture {
protected:
    static Scene* coloured(const Color4B& colour)
    {
        Scene* scene = Scene::create();
        scene->addChild(LayerColor::create(colour));
        return scene;
    }
    // The blue scene gets a frame of its own first, because a replacement takes effect only at the
    // next frame and the transition must find blue running. Black shows where neither page is
    // drawn.
    TransitionPageTurn* start(bool backwards)
    {
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->replaceScene(coloured(Color4B(0, 0, 255, 255)));
        frame(0.0f);
        inScene = coloured(Color4B(255, 0, 0, 255));
        TransitionPageTurn* transition = TransitionPageTurn::create(1.0f, inScene, backwards);
        director->replaceScene(transition);
        frame(0.0f);
        return transition;
    }
    Scene* inScene = nullptr;
};

TEST_F(TransitionPageTurnTest, ForwardsTheOldPageCurlsAwayOverASquareGrid)
{
    TransitionPageTurn* transition = start(false);
    EXPECT_FALSE(transition->isInSceneOnTop());
    // The actions take their first step here, which counts as time 0.
    frame(0.0f);
    GridBase* grid = transition->getOutSceneProxy()->getGrid();
    ASSERT_NE(grid, nullptr);
    // The window is square: 12 columns, 16 rows.
    EXPECT_EQ(grid->getGridSize(), Size(12, 16));
    EXPECT_TRUE(grid->isActive());
    // Untouched at the start: the old page covers the window.
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), 0x0000FFFFu)) << std::hex << pixel(128, 128);
    // A quarter through, the page stands turned away about its left edge
    // and part of the new page (red) shows beside the old (blue).
    frame(0.25f);
    int red = 0;
    // Samples 16 by 16 points, at 8, 24 and so on up to 248, so a count strictly between 0 and 256
    // means red shows only in part.
    for (int x = 8; x < 256; x += 16)
        for (int y = 8; y < 256; y += 16)
            red += GLTestContext::near(pixel(x, y), 0xFF0000FFu);
    EXPECT_GT(red, 0);
    EXPECT_LT(red, 256);
    Scene* in = inScene;
    // A result of -1 means red never took over within 200 frames.
    ASSERT_GT(framesUntilRunning(in), 0);
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), 0xFF0000FFu)) << std::hex << pixel(128, 128);
}

TEST_F(TransitionPageTurnTest, BackwardsTheNewPageCurlsInAndShowsFromTheFirstStep)
{
    TransitionPageTurn* transition = start(true);
    EXPECT_TRUE(transition->isInSceneOnTop());
    // The incoming page stays hidden until the first action step, in the next frame.
    EXPECT_FALSE(transition->getInSceneProxy()->isVisible());
    frame(0.0f);
    EXPECT_TRUE(transition->getInSceneProxy()->isVisible());
    Scene* in = inScene;
    ASSERT_GT(framesUntilRunning(in), 0);
    EXPECT_TRUE(GLTestContext::near(pixel(128, 128), 0xFF0000FFu)) << std::hex << pixel(128, 128);
    EXPECT_EQ(TransitionPageTurn::create(1.0f, nullptr, false), nullptr);
}

} // namespace
} // namespace e2d
