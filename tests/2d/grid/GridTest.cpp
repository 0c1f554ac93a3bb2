/*
 * Exercises the grid meshes on two levels. Four of the tests build Grid3D or TiledGrid3D objects
 * and read back their vertices, texture coordinates and indices without drawing a frame. The last
 * one hangs a grid on a NodeGrid, runs frames and checks pixels, so a change to the mesh has to
 * show in the picture. The mesh tests rely on two sets of positions: the current ones, changed by
 * setVertexAt, and the rest ones, which change only when reuse copies the current set over.
 */
#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/grid/Grid3D.h"
#include "2d/grid/NodeGrid.h"
#include "2d/grid/TiledGrid3D.h"
#include "2d/layers/LayerColor.h"
#include "renderer/Texture2D.h"

#include <cmath>
#include <limits>
#include <vector>

namespace e2d {
namespace {

using test::DirectorFixture;

class GridTest : public DirectorFixture {
protected:
    // The texture is handed to the autorelease pool, so a test that needs it beyond the pool's
    // next drain must retain it.
    static Texture2D* blankTexture(int width, int height, const Size& contentSize)
    {
        // Widening the first factor makes the whole product std::size_t rather than int.
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0);
        auto* texture = new Texture2D();
        texture->initWithData(pixels.data(), pixels.size(), Texture2D::PixelFormat::RGBA8888, width, height,
                              contentSize);
        texture->autorelease();
        return texture;
    }
};

TEST_F(GridTest, WindowGridMeshesTheWholeWindow)
{
    Grid3D* grid = Grid3D::create(Size(1, 1));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(grid->getTexture()->getPixelsWide(), 256);
    EXPECT_EQ(grid->getTexture()->getPixelsHigh(), 256);
    EXPECT_EQ(grid->getGridRect(), Rect(0, 0, 256, 256));
    EXPECT_EQ(grid->getStep(), Vec2(256, 256));
    EXPECT_EQ(grid->getVertices().size(), 4u * 3);
    // Points are numbered up each column: 0 and 1 on the left edge, 2 and 3 on the right. The two
    // triangles therefore share the diagonal from point 2 to point 1.
    EXPECT_EQ(grid->getIndices(), (std::vector<GLushort>{0, 2, 1, 2, 3, 1}));
    EXPECT_EQ(grid->vertexAt(Vec2(1, 1)), Vec3(256, 256, 0));
}

TEST_F(GridTest, NonPowerOfTwoTexturesAndExplicitRectangles)
{
    // A 512 x 512 texture, meshed 4 x 2 over a part.
    Texture2D* texture = blankTexture(512, 512, Size(512, 512));
    // Cells are 200 / 4 by 100 / 2, so 50 x 50. Point (1, 2) rests at 10 + 1 * 50 = 60 and 20 + 2
    // * 50 = 120, offset by the rectangle's origin.
    Grid3D* grid = Grid3D::create(Size(4, 2), texture, false, Rect(10, 20, 200, 100));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getStep(), Vec2(50, 50));
    // Point (column 1, row 2) is index 1 * 3 + 2.
    EXPECT_EQ(grid->restVertexAt(Vec2(1, 2)), Vec3(60, 120, 0));
    const std::vector<GLfloat>& uv = grid->getTexCoordinates();
    // Coordinates are shares of the whole texture, not of the rectangle, hence the division by
    // 512.
    EXPECT_FLOAT_EQ(uv[5 * 2], 60.0f / 512);
    EXPECT_FLOAT_EQ(uv[5 * 2 + 1], 120.0f / 512);
    // Flipping measures v down from the top of the picture; setting the
    // flag it already has rebuilds nothing.
    grid->setVertexAt(Vec2(1, 2), Vec3(1, 1, 1));
    grid->setTextureFlipped(false);
    EXPECT_EQ(grid->vertexAt(Vec2(1, 2)), Vec3(1, 1, 1));
    // A real change rebuilds the mesh, which also throws away the vertex moved above.
    grid->setTextureFlipped(true);
    EXPECT_FLOAT_EQ(grid->getTexCoordinates()[5 * 2 + 1], (512.0f - 120.0f) / 512);
    EXPECT_EQ(grid->vertexAt(Vec2(1, 2)), Vec3(60, 120, 0));

    TiledGrid3D* tiles = TiledGrid3D::create(Size(2, 3), texture, false, Rect(0, 0, 480, 320));
    ASSERT_NE(tiles, nullptr);
    EXPECT_EQ(tiles->getStep(), Vec2(240, 320 / 3.0f));
    // Tile (1, 2) is tile 1 * 3 + 2, its own four corners.
    TileQuad quad = tiles->restTileAt(Vec2(1, 2));
    // The lower left corner is one step across and two up, at 2 * 320 / 3 = 213.33.
    EXPECT_EQ(quad.bl, Vec3(240, 320 * 2 / 3.0f, 0));
    EXPECT_EQ(quad.tr, Vec3(480, 320, 0));
}

TEST_F(GridTest, ReuseCopiesTheCurrentMeshWhileTheCountLasts)
{
    Grid3D* grid = Grid3D::create(Size(2, 2));
    ASSERT_NE(grid, nullptr);
    grid->setVertexAt(Vec2(1, 1), Vec3(1, 2, 3));
    // With a count of 0 this call leaves the rest positions alone.
    grid->reuse();
    EXPECT_EQ(grid->restVertexAt(Vec2(1, 1)), Vec3(128, 128, 0));
    // Each successful reuse uses up one of the two: the first copies (1, 2, 3), the second (4, 5,
    // 6). The third finds 0 left, so (7, 8, 9) never reaches the rest positions.
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_EQ(grid->restVertexAt(Vec2(1, 1)), Vec3(1, 2, 3));
    grid->setVertexAt(Vec2(1, 1), Vec3(4, 5, 6));
    grid->reuse();
    grid->setVertexAt(Vec2(1, 1), Vec3(7, 8, 9));
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_EQ(grid->restVertexAt(Vec2(1, 1)), Vec3(4, 5, 6));
}

TEST_F(GridTest, MeshesThatSixteenBitIndicesCannotReachAreRefused)
{
    Texture2D* texture = blankTexture(8, 8, Size(8, 8));
    EXPECT_EQ(Grid3D::create(Size(256, 256), texture, false), nullptr); // 257 * 257 points
    EXPECT_NE(Grid3D::create(Size(255, 255), texture, false), nullptr); // 65,536 points
    // Tiles share no corners, so each needs four vertices: 129 * 128 * 4 = 66,048 is too many,
    // while 128 * 128 * 4 = 65,536 just fits indices 0 to 65,535.
    EXPECT_EQ(TiledGrid3D::create(Size(129, 128), texture, false), nullptr);
    EXPECT_NE(TiledGrid3D::create(Size(128, 128), texture, false), nullptr);
    EXPECT_EQ(Grid3D::create(Size(0, 4), texture, false), nullptr);
    EXPECT_EQ(TiledGrid3D::create(Size(3, 0.5f), texture, false), nullptr);
    // Sizes from scripts past any integer, infinite or no number.
    const float inf = std::numeric_limits<float>::infinity();
    // Converting such floats to int is undefined in C++, and NaN makes every ordered comparison
    // false, so these sizes have to be refused before any conversion.
    for (const Size& size :
         {Size(1e30f, 1), Size(1, 5e9f), Size(inf, 2), Size(2, inf), Size(NAN, 2), Size(-1e30f, 2)}) {
        EXPECT_EQ(Grid3D::create(size, texture, false), nullptr) << size.width << "x" << size.height;
        EXPECT_EQ(TiledGrid3D::create(size, texture, false), nullptr) << size.width << "x" << size.height;
    }
}

TEST_F(GridTest, NodeGridDrawsThroughItsGridAndTheMeshMovesThePicture)
{
    Scene* scene = Scene::create();
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    NodeGrid* node = NodeGrid::create();
    scene->addChild(node);
    // A red square at the left quarter, drawn as the grid's target.
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 64, 256);
    node->setTarget(red);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(32, 128), 0xFF0000FFu)) << std::hex << pixel(32, 128);
    EXPECT_TRUE(test::GLTestContext::near(pixel(96, 128), 0x000000FFu)) << std::hex << pixel(96, 128);

    Grid3D* grid = Grid3D::create(Size(4, 4));
    ASSERT_NE(grid, nullptr);
    node->setGrid(grid);
    // A new grid is inactive, so attaching it is not enough to draw through it.
    grid->setActive(true);
    runFrames(1);
    // Undeformed: the picture comes back where it was.
    EXPECT_TRUE(test::GLTestContext::near(pixel(32, 128), 0xFF0000FFu)) << std::hex << pixel(32, 128);
    EXPECT_TRUE(test::GLTestContext::near(pixel(96, 128), 0x000000FFu)) << std::hex << pixel(96, 128);

    // Every vertex 64 points to the right: so is the square.
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            // Starting from the rest position makes the shift exactly 64. The square then covers x
            // 64 to 128, which puts 96 inside it and 32 outside.
            Vec3 v = grid->restVertexAt(Vec2(i, j));
            grid->setVertexAt(Vec2(i, j), Vec3(v.x + 64, v.y, v.z));
        }
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(32, 128), 0x000000FFu)) << std::hex << pixel(32, 128);
    EXPECT_TRUE(test::GLTestContext::near(pixel(96, 128), 0xFF0000FFu)) << std::hex << pixel(96, 128);

    // Switched off: plain drawing again.
    grid->setActive(false);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(32, 128), 0xFF0000FFu)) << std::hex << pixel(32, 128);
}

} // namespace
} // namespace e2d
