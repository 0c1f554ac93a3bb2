#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/grid/FadeOutTRTiles.h"
#include "2d/grid/FlipX3D.h"
#include "2d/grid/Grid3D.h"
#include "2d/grid/JumpTiles3D.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/ReuseGrid.h"
#include "2d/grid/Ripple3D.h"
#include "2d/grid/Shaky3D.h"
#include "2d/grid/ShuffleTiles.h"
#include "2d/grid/SplitCols.h"
#include "2d/grid/StopGrid.h"
#include "2d/grid/TiledGrid3D.h"
#include "2d/grid/TurnOffTiles.h"
#include "2d/grid/Waves3D.h"
#include "2d/layers/LayerColor.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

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
        logCapture.emplace();
    }
    void TearDown() override
    {
        logCapture.reset();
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
    // The current corners of every tile of a 4 x 4 tiled grid, in tile order.
    std::vector<Vec3> cornersOf4x4() const
    {
        std::vector<Vec3> corners;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const TileQuad q = tiles()->tileAt(Vec2(static_cast<float>(i), static_cast<float>(j)));
                corners.insert(corners.end(), {q.bl, q.br, q.tl, q.tr});
            }
        return corners;
    }
    bool loggedLine(const std::string& text) const { return logCapture->contains(text); }

    NodeGrid* node = nullptr;
    ActionInterval* held = nullptr;
    std::optional<test::LogCapture> logCapture;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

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

TEST_F(GridActionTest, TimesFarOutsideTheRangeTurnEveryTileOffOrOnAndSendTilesToTheIntegerEnds)
{
    // Times a script gives, or an ease with huge or broken parameters.
    struct Case {
        float t;
        int tilesOff;
    };
    const Case cases[] = {{kNaN, 0}, {-kInf, 0}, {-1e30f, 0}, {-2.0f, 0}, {2.0f, 16}, {1e30f, 16}, {kInf, 16}};
    // Where the shuffle has moved each tile by its end, in points.
    std::vector<Vec2> shuffledByTheEnd;
    start(ShuffleTiles::create(1.0f, Size(4, 4), 7));
    held->update(1.0f);
    int movedTiles = 0;
    std::set<std::pair<float, float>> restCorners, endCorners;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
            const Vec3 rest = tiles()->restTileAt(pos).bl;
            const Vec3 way = tiles()->tileAt(pos).bl - rest;
            shuffledByTheEnd.emplace_back(way.x, way.y);
            movedTiles += way.x != 0.0f || way.y != 0.0f;
            restCorners.emplace(rest.x, rest.y);
            endCorners.emplace(rest.x + way.x, rest.y + way.y);
        }
    ASSERT_GE(movedTiles, 8) << "the shuffle moves most tiles";
    // By the end every tile stands where one stood: a shuffle, not a scatter.
    ASSERT_EQ(endCorners, restCorners);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.t);
        start(TurnOffTiles::create(1.0f, Size(4, 4), 7));
        held->update(c.t);
        int off = 0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                off += tiles()->tileAt(Vec2(static_cast<float>(i), static_cast<float>(j))).tr == Vec3::ZERO;
        EXPECT_EQ(off, c.tilesOff);

        // Each tile goes t times the way it goes by the end: a tile that
        // does not move stays, the others end past two billion points their
        // way.
        start(ShuffleTiles::create(1.0f, Size(4, 4), 7));
        held->update(c.t);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                const Vec2 pos(static_cast<float>(i), static_cast<float>(j));
                const Vec3 moved = tiles()->tileAt(pos).bl;
                const Vec3 rest = tiles()->restTileAt(pos).bl;
                const Vec2& end = shuffledByTheEnd[i * 4 + j];
                for (auto [way, by] :
                     {std::pair{end.x * c.t, moved.x - rest.x}, std::pair{end.y * c.t, moved.y - rest.y}}) {
                    if (std::isnan(way) || way == 0.0f) {
                        EXPECT_EQ(by, 0.0f) << i << "," << j;
                    } else if (std::fabs(way) > 1e10f) {
                        EXPECT_GE(way > 0 ? by : -by, 2e9f) << i << "," << j;
                    } else {
                        EXPECT_NEAR(by, way, 1e-3f) << i << "," << j;
                    }
                }
            }
    }
}

TEST_F(GridActionTest, SizesNoGridTakesMakeNoGridAndLeaveTheOldOneAlone)
{
    enum class Kind { VERTICES, TILES };
    struct Effect {
        const char* name;
        Kind kind;
        std::function<ActionInterval*(const Size&)> make;
    };
    const Effect effects[] = {
        {"waves", Kind::VERTICES, [](const Size& size) { return Waves3D::create(1.0f, size, 1, 10.0f); }},
        {"turn off", Kind::TILES, [](const Size& size) { return TurnOffTiles::create(1.0f, size, 7); }},
        {"shuffle", Kind::TILES, [](const Size& size) { return ShuffleTiles::create(1.0f, size, 7); }},
        {"fade", Kind::TILES, [](const Size& size) { return FadeOutTRTiles::create(1.0f, size); }},
        {"jump", Kind::TILES, [](const Size& size) { return JumpTiles3D::create(1.0f, size, 1, 10.0f); }},
    };
    const Size sizes[] = {Size(1e30f, 4), Size(4, kInf), Size(kNaN, 4), Size(4, -1e30f), Size(4, 5)};
    for (const Effect& effect : effects) {
        for (const Size& size : sizes) {
            SCOPED_TRACE(testing::Message() << effect.name << " " << size.width << "x" << size.height);
            // A 4 x 4 grid of the same kind, left deformed by an earlier effect.
            if (effect.kind == Kind::VERTICES)
                start(Waves3D::create(1.0f, Size(4, 4), 1, 10.0f));
            else
                start(JumpTiles3D::create(1.0f, Size(4, 4), 1, 10.0f));
            held->update(0.25f);
            GridBase* old = node->getGrid();
            const std::vector<GLfloat> vertices =
                effect.kind == Kind::VERTICES ? grid3D()->getVertices() : std::vector<GLfloat>{};
            const std::vector<Vec3> corners = effect.kind == Kind::TILES ? cornersOf4x4() : std::vector<Vec3>{};

            ActionInterval* action = effect.make(size);
            ASSERT_NE(action, nullptr);
            logCapture->clear();
            start(action);
            held->update(0.5f);
            if (size.width == 4 && size.height == 5) {
                // A size a grid takes replaces the old grid.
                EXPECT_NE(node->getGrid(), old);
                continue;
            }
            EXPECT_TRUE(loggedLine("grid could be made"));
            EXPECT_EQ(node->getGrid(), old);
            if (effect.kind == Kind::VERTICES) {
                EXPECT_EQ(grid3D()->getVertices(), vertices);
            } else {
                EXPECT_EQ(cornersOf4x4(), corners);
            }
        }
    }
}

TEST_F(GridActionTest, PositionsOffTheGridReadZeroAndWriteNothing)
{
    // Before a start there is no grid at all.
    Waves3D* waves = Waves3D::create(1.0f, Size(4, 4), 1, 10.0f);
    waves->setVertexAt(Vec2(1, 1), Vec3(1, 2, 3));
    EXPECT_EQ(waves->restVertexAt(Vec2(1, 1)), Vec3::ZERO);
    TurnOffTiles* turnOff = TurnOffTiles::create(1.0f, Size(4, 4), 7);
    turnOff->turnOffTile(Vec2(1, 1));
    turnOff->turnOnTile(Vec2(1, 1));
    FadeOutTRTiles* fade = FadeOutTRTiles::create(1.0f, Size(4, 4));
    fade->transformTile(Vec2(1, 1), 0.5f);
    EXPECT_EQ(ShuffleTiles::create(1.0f, Size(4, 4), 7)->getDelta(Size(1, 1)), Size::ZERO);

    // 4 x 4 cells: 25 grid points and 16 tiles; (4, 5) and (4, 0) are one
    // past the last of each.
    const Vec2 outside[] = {Vec2(1e30f, 0), Vec2(kNaN, 0), Vec2(0, -kInf),
                            Vec2(-1, 0),    Vec2(4, 5),    Vec2(-1e30f, 1e30f)};
    start(waves);
    held->update(0.25f);
    const std::vector<GLfloat> vertices = grid3D()->getVertices();
    for (const Vec2& pos : outside) {
        SCOPED_TRACE(testing::Message() << "point (" << pos.x << ", " << pos.y << ")");
        logCapture->clear();
        EXPECT_EQ(waves->restVertexAt(pos), Vec3::ZERO);
        EXPECT_EQ(waves->vertexAt(pos), Vec3::ZERO);
        waves->setVertexAt(pos, Vec3(1, 2, 3));
        EXPECT_EQ(grid3D()->getVertices(), vertices);
        EXPECT_EQ(logCapture->size(), 3u);
        EXPECT_TRUE(loggedLine("Grid3D::setVertexAt: (") && loggedLine("refused: no point of the 4x4 grid"));
    }
    EXPECT_NE(waves->vertexAt(Vec2(4, 4)), Vec3::ZERO); // the last point is one

    const Vec2 outsideTiles[] = {Vec2(1e30f, 0), Vec2(kNaN, 0), Vec2(0, -kInf), Vec2(-1, 0), Vec2(4, 0)};
    start(turnOff);
    held->update(0.5f);
    const std::vector<Vec3> corners = cornersOf4x4();
    for (const Vec2& pos : outsideTiles) {
        SCOPED_TRACE(testing::Message() << "tile (" << pos.x << ", " << pos.y << ")");
        logCapture->clear();
        turnOff->turnOnTile(pos);
        turnOff->turnOffTile(pos);
        EXPECT_EQ(cornersOf4x4(), corners);
        EXPECT_TRUE(loggedLine("TiledGrid3D::setTileAt: (") && loggedLine("refused: no tile of the 4x4 grid"));
    }
    start(fade);
    held->update(0.25f);
    const std::vector<Vec3> faded = cornersOf4x4();
    for (const Vec2& pos : outsideTiles)
        fade->transformTile(pos, 0.5f);
    EXPECT_EQ(cornersOf4x4(), faded);

    start(ShuffleTiles::create(1.0f, Size(4, 4), 7));
    auto* shuffle = static_cast<ShuffleTiles*>(held);
    for (const Size& pos : {Size(1e30f, 0), Size(kNaN, 1), Size(-1, 0), Size(4, 0)})
        EXPECT_EQ(shuffle->getDelta(pos), Size::ZERO) << pos.width << "," << pos.height;
    // Far-off parts that cancel out name a tile; the distance to it ends at
    // the int range.
    EXPECT_LE(shuffle->getDelta(Size(1e30f, -4e30f)).width, -2e9f);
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
