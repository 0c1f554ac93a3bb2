// The TGA tile map: quads in column order keyed "x,y", tile look-up and
// change, the drawn tiles read back, and refusals.

#include "2d/tilemaps/TmxMapFixture.h"

#include "2d/tilemaps/TileMapAtlas.h"
#include "renderer/TextureAtlas.h"

namespace e2d {
namespace {

class TileMapAtlasTest : public test::TmxMapFixture {
protected:
    void SetUp() override
    {
        test::TmxMapFixture::SetUp();
        if (IsSkipped())
            return;
        // 4 x 4 items of 16 x 16 pixels.
        const fixtures::Bytes png = fixtures::png(fixtures::tmxTilesetImage(4, 4, 16));
        tree.write("items.png", std::string(png.begin(), png.end()));
    }

    // A 24-bit TGA map whose red values are given row by row, as the
    // loader delivers them; green and blue are 10 and 20.
    std::string writeMapImage(const std::string& name, int width, int height, const std::vector<int>& reds)
    {
        fixtures::Bytes pixels;
        for (int red : reds) {
            pixels.push_back(20); // blue, green, red in file order
            pixels.push_back(10);
            pixels.push_back(static_cast<std::uint8_t>(red));
        }
        const fixtures::Bytes file = fixtures::tga(width, height, 24, pixels, fixtures::TgaOptions());
        tree.write(name, std::string(file.begin(), file.end()));
        return tree.path(name);
    }
};

TEST_F(TileMapAtlasTest, QuadsFollowTheColumnsOfTheMap)
{
    TileMapAtlas* atlas =
        TileMapAtlas::create(tree.path("items.png"), writeMapImage("map.tga", 3, 2, {0, 5, 0, 7, 0, 9}), 16, 16);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getItemsToRender(), 3);
    EXPECT_EQ(atlas->getContentSize(), Size(48, 32));
    const ValueMap& keys = atlas->getPositionToAtlasIndex();
    EXPECT_EQ(keys.at("0,1").asInt(), 0);
    EXPECT_EQ(keys.at("1,0").asInt(), 1);
    EXPECT_EQ(keys.at("2,1").asInt(), 2);

    // Tile 7 is item row 3, column 1 of the 4-wide grid.
    const V3F_C4B_T2F_Quad* quads = atlas->getTextureAtlas()->getQuads();
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.75f);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0.25f);
    EXPECT_EQ(quads[0].bl.vertices, Vec3(0, 16, 0));
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0.25f); // tile 5: row 1, column 1
    EXPECT_FLOAT_EQ(quads[2].tl.texCoords.v, 0.5f);  // tile 9: row 1, column 2

    EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(5, 10, 20));
    atlas->setTile(Color3B(2, 11, 21), Vec2(1, 0));
    EXPECT_EQ(atlas->getTileAt(Vec2(1, 0)), Color3B(2, 11, 21));
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 0.5f);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 0.0f);
    atlas->setTile(Color3B(3, 0, 0), Vec2(0, 0)); // an empty cell takes no tile
    EXPECT_EQ(atlas->getTileAt(Vec2(0, 0)), Color3B(0, 10, 20));

    atlas->setPosition(40, 40);
    show(atlas);
    // Cell (x, y) covers x * 16 .. + 16 and y * 16 .. + 16 from the node's origin.
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(48, 64), fixtures::tmxTileColor(7), 3))
        << std::hex << pixelAt(48, 64);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(64, 48), fixtures::tmxTileColor(2), 3))
        << std::hex << pixelAt(64, 48);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(80, 64), fixtures::tmxTileColor(9), 3))
        << std::hex << pixelAt(80, 64);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(48, 48), 0x000000FF, 3));
}

TEST_F(TileMapAtlasTest, RefusalsLogALine)
{
    const std::string map = writeMapImage("map.tga", 2, 1, {1, 2});
    EXPECT_EQ(TileMapAtlas::create(tree.path("items.png"), tree.path("absent.tga"), 16, 16), nullptr);
    EXPECT_TRUE(loggedContaining("is not a readable TGA image"));
    tree.write("junk.tga", "not an image at all");
    EXPECT_EQ(TileMapAtlas::create(tree.path("items.png"), tree.path("junk.tga"), 16, 16), nullptr);
    EXPECT_EQ(TileMapAtlas::create(tree.path("absent.png"), map, 16, 16), nullptr);

    TileMapAtlas* atlas = TileMapAtlas::create(tree.path("items.png"), map, 16, 16);
    ASSERT_NE(atlas, nullptr);
    logCapture->clear();
    EXPECT_EQ(atlas->getTileAt(Vec2(2, 0)), Color3B(0, 0, 0));
    atlas->setTile(Color3B(1, 1, 1), Vec2(0, -1));
    EXPECT_TRUE(loggedContaining("is outside the 2 x 1 map"));
    atlas->releaseMap();
    logCapture->clear();
    atlas->setTile(Color3B(1, 1, 1), Vec2(0, 0));
    EXPECT_TRUE(loggedContaining("the map was released"));
}

} // namespace
} // namespace e2d
