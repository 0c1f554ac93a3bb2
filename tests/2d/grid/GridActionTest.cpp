#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/grid/FadeOutTRTiles.h"
#include "2d/grid/FlipX3D.h"
#include "2d/grid/Grid3D.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/ReuseGrid.h"
#include "2d/grid/Ripple3D.h"
#include "2d/grid/Shaky3D.h"
#include "2d/grid/SplitCols.h"
#include "2d/grid/StopGrid.h"
#include "2d/grid/TiledGrid3D.h"
#include "2d/grid/TurnOffTiles.h"
#include "2d/grid/Waves3D.h"
#include "2d/layers/LayerColor.h"

#include <functional>

namespace e2d {
namespace {

using test::DirectorFixture;

class GridActionTest : public DirectorFixture {
protected:
    void SetUp() override
    {
        DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        node = NodeGrid::create();
        node->retain();
    }
    void TearDown() override
    {
        if (node)
            node->release();
        DirectorFixture::TearDown();
    }
    // Starts the action on the grid node by hand (no frames) and holds it.
    void start(ActionInterval* action)
    {
        held = action;
        action->startWithTarget(node);
    }
    Grid3D* grid3D() const { return dynamic_cast<Grid3D*>(node->getGrid()); }
    TiledGrid3D* tiles() const { return dynamic_cast<TiledGrid3D*>(node->getGrid()); }

    NodeGrid* node = nullptr;
    ActionInterval* held = nullptr;
};

// A 4 x 4 grid over the 256-point window: grid points are 64 points apart.
TEST_F(GridActionTest, WaveAndRippleDepthsAtFixedTimes)
{
    struct Case {
        const char* effect;
        float t;
        Vec2 point;
        float z;
    };
    const std::vector<Case> cases = {
        // Waves3D, 1 wave, amplitude 10: z = sin(2 pi t + (x + y) / 100) * 10.
        {"waves", 0.25f, {0, 0}, 10.0f},
        {"waves", 0.25f, {1, 0}, 8.020957f},
        {"waves", 0.25f, {2, 2}, -8.355888f},
        {"waves", 0.5f, {1, 0}, -5.971955f},
        {"waves", 0.5f, {3, 4}, 9.731190f},
        // Ripple3D at (128, 128), radius 100, 1 wave, amplitude 20.
        {"ripple", 0.0f, {2, 2}, -10.880422f},
        {"ripple", 0.25f, {2, 2}, -16.781430f},
        {"ripple", 0.25f, {1, 2}, -2.324398f},
        {"ripple", 0.5f, {1, 3}, -0.146421f},
        {"ripple", 0.5f, {0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.effect) + " t=" + std::to_string(c.t));
        if (std::string(c.effect) == "waves")
            start(Waves3D::create(1.0f, Size(4, 4), 1, 10.0f));
        else
            start(Ripple3D::create(1.0f, Size(4, 4), Vec2(128, 128), 100.0f, 1, 20.0f));
        held->update(c.t);
        ASSERT_NE(grid3D(), nullptr);
        const Vec3 v = grid3D()->vertexAt(c.point);
        EXPECT_EQ(v.x, c.point.x * 64);
        EXPECT_EQ(v.y, c.point.y * 64);
        EXPECT_NEAR(v.z, c.z, 1e-3f);
    }
}

TEST_F(GridActionTest, ReuseKeepsTheGridAndStopSwitchesItOff)
{
    start(Waves3D::create(1.0f, Size(4, 4), 1, 10.0f));
    held->update(0.25f);
    GridBase* first = node->getGrid();
    ASSERT_TRUE(first->isActive());

    // Without reuse the next effect gets a fresh grid.
    start(Waves3D::create(1.0f, Size(4, 4), 1, 10.0f));
    EXPECT_NE(node->getGrid(), first);
    EXPECT_FALSE(first->isActive());

    // With reuse it continues from the vertices left behind.
    GridBase* second = node->getGrid();
    held->update(0.25f);
    ReuseGrid* reuse = ReuseGrid::create(1);
    reuse->startWithTarget(node);
    EXPECT_EQ(second->getReuseGrid(), 1);
    start(Ripple3D::create(1.0f, Size(4, 4), Vec2(128, 128), 100.0f, 1, 20.0f));
    EXPECT_EQ(node->getGrid(), second);
    EXPECT_EQ(second->getReuseGrid(), 0);
    EXPECT_NEAR(grid3D()->restVertexAt(Vec2(0, 0)).z, 10.0f, 1e-4f);

    StopGrid* stop = StopGrid::create();
    stop->startWithTarget(node);
    EXPECT_FALSE(second->isActive());

    // A node that is not a grid node is left alone.
    Node* plain = Node::create();
    Waves3D* stray = Waves3D::create(1.0f, Size(2, 2), 1, 1.0f);
    stray->startWithTarget(plain);
    stray->update(0.5f);

    EXPECT_EQ(FlipX3D::create(1.0f)->getGridSize(), Size(1, 1));
    FlipX3D* flip = FlipX3D::create(1.0f);
    EXPECT_FALSE(flip->initWithSize(Size(2, 1), 1.0f));
}

TEST_F(GridActionTest, TileEffectsSwitchTilesOffAndOn)
{
    // A quarter of 16 tiles per quarter of the time, in the shuffled order.
    start(TurnOffTiles::create(1.0f, Size(4, 4), 7));
    held->update(0.5f);
    const std::vector<unsigned int> order = static_cast<TurnOffTiles*>(held)->getTilesOrder();
    ASSERT_EQ(order.size(), 16u);
    int off = 0;
    for (unsigned int k = 0; k < 16; ++k) {
        const Vec2 pos(static_cast<float>(order[k] / 4), static_cast<float>(order[k] % 4));
        const TileQuad q = tiles()->tileAt(pos);
        const bool isOff = q.tr == Vec3::ZERO;
        EXPECT_EQ(isOff, k < 8) << k;
        off += isOff;
    }
    EXPECT_EQ(off, 8);
    // The same seed gives the same order.
    start(TurnOffTiles::create(1.0f, Size(4, 4), 7));
    EXPECT_EQ(static_cast<TurnOffTiles*>(held)->getTilesOrder(), order);

    // Fading towards the top right: nothing happens at t = 0.
    start(FadeOutTRTiles::create(1.0f, Size(4, 4)));
    held->update(0.0f);
    EXPECT_EQ(tiles()->tileAt(Vec2(0, 0)).tr, Vec3(64, 64, 0));
    // Then the corner tile goes first; far tiles are whole.
    held->update(0.5f);
    EXPECT_EQ(tiles()->tileAt(Vec2(0, 0)).tr, Vec3::ZERO);
    EXPECT_EQ(tiles()->tileAt(Vec2(3, 3)).tr, Vec3(256, 256, 0));

    // A range of 0 shakes nothing (and does not divide by zero).
    start(Shaky3D::create(1.0f, Size(2, 2), 0, true));
    held->update(0.5f);
    EXPECT_EQ(grid3D()->vertexAt(Vec2(1, 1)), Vec3(128, 128, 0));
}

TEST_F(GridActionTest, SplitColumnsDrawnThroughTheGridNodeMoveThePicture)
{
    Scene* scene = Scene::create();
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    scene->addChild(node);
    node->addChild(LayerColor::create(Color4B(255, 0, 0, 255)));
    director->mainLoop(0.0f);
    EXPECT_TRUE(test::GLTestContext::near(pixel(64, 64), 0xFF0000FFu)) << std::hex << pixel(64, 64);

    // Two columns; at half time the left one has moved down by half the
    // window and the right one up by as much.
    node->runAction(SplitCols::create(1.0f, 2));
    director->mainLoop(0.0f);
    director->mainLoop(0.5f);
    // pixel() counts y from the top.
    EXPECT_TRUE(test::GLTestContext::near(pixel(64, 64), 0x000000FFu)) << std::hex << pixel(64, 64);
    EXPECT_TRUE(test::GLTestContext::near(pixel(64, 192), 0xFF0000FFu)) << std::hex << pixel(64, 192);
    EXPECT_TRUE(test::GLTestContext::near(pixel(192, 64), 0xFF0000FFu)) << std::hex << pixel(192, 64);
    EXPECT_TRUE(test::GLTestContext::near(pixel(192, 192), 0x000000FFu)) << std::hex << pixel(192, 192);
}

} // namespace
} // namespace e2d
