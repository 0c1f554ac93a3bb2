// Tile maps as the map editor draws them, read back in pixels: colour-keyed
// tile set images, tile set offsets in every orientation, the hexagonal
// rotation flags, staggered columns drawn behind the ones pushed in front of
// them, and the fast map drawing layer opacity and hexagonal maps
// exactly as the batch map does.

#include "2d/tilemaps/TmxMapFixture.h"

#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace e2d {
namespace {

using fixtures::TmxMap;
using Frame = std::vector<std::uint8_t>;

// GIDs of a 4 x 3 layer: every tile of the set, two empty cells.
const std::vector<std::uint32_t> kCellGids = {1, 2, 3, 4, 5, 0, 7, 8, 2, 3, 0, 6};
const std::uint32_t kBackground = 0x000000FFu;

enum class MapKind { Batch, Fast };

const char* kindName(MapKind kind)
{
    return kind == MapKind::Batch ? "batch" : "fast";
}

class TMXEditorMapsTest : public test::TmxMapFixture {
protected:
    void writeImage(const std::string& name, const fixtures::Pixels& pixels)
    {
        const fixtures::Bytes png = fixtures::png(pixels);
        tree.write(name, std::string(png.begin(), png.end()));
    }

    // Shows the map file as a batch or a fast map at (40, 40) and returns
    // the frame (RGBA, rows from the top).
    Frame drawMap(const std::string& file, MapKind kind)
    {
        Node* map = nullptr;
        if (kind == MapKind::Batch)
            map = TMXTiledMap::create(file);
        else
            map = experimental::TMXTiledMap::create(file);
        EXPECT_NE(map, nullptr) << file;
        if (!map)
            return Frame();
        map->setPosition(40, 40);
        show(map);
        return test::GLTestContext::get()->readPixels();
    }

    static std::uint32_t pixelOf(const Frame& frame, int x, int y)
    {
        const std::uint8_t* p = frame.data() + (static_cast<std::size_t>(y) * test::GLTestContext::kWidth + x) * 4;
        return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
    }

    static std::size_t countPixels(const Frame& frame, std::uint32_t rgba)
    {
        std::size_t count = 0;
        for (int y = 0; y < test::GLTestContext::kHeight; ++y)
            for (int x = 0; x < test::GLTestContext::kWidth; ++x)
                count += pixelOf(frame, x, y) == rgba;
        return count;
    }

    // Pixels where `moved` differs from `frame` shifted right by dx and down
    // by dy (what it leaves uncovered is background); both frames are kept
    // in actual/ when any differ.
    static std::size_t differingPixels(const Frame& frame, const Frame& moved, int dx, int dy, const std::string& name)
    {
        if (frame.size() != moved.size() || frame.empty())
            return ~std::size_t(0);
        std::size_t differing = 0;
        const int w = test::GLTestContext::kWidth, h = test::GLTestContext::kHeight;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int fromX = x - dx, fromY = y - dy;
                const bool inside = fromX >= 0 && fromX < w && fromY >= 0 && fromY < h;
                differing += pixelOf(moved, x, y) != (inside ? pixelOf(frame, fromX, fromY) : kBackground);
            }
        }
        if (differing) {
            test::GLTestContext::writePng("actual", name + "_expected", frame, w, h);
            test::GLTestContext::writePng("actual", name + "_drawn", moved, w, h);
        }
        return differing;
    }

    static TmxMap smallMap(const char* orientation, int tileWidth, int tileHeight, const char* attributes)
    {
        TmxMap map = oneLayer(4, 3, kCellGids);
        map.orientation = orientation;
        map.tileWidth = tileWidth;
        map.tileHeight = tileHeight;
        map.attributes = attributes;
        return map;
    }
};

// Pixels of the image's colour key are transparent, in RGB and RGBA images,
// in both maps; without a key (or with another colour) they show.
TEST_F(TMXEditorMapsTest, ColourKeyedPixelsAreTransparent)
{
    const std::uint32_t magenta = 0xFF00FFFFu;
    writeImage("keyed3.png", fixtures::tmxColourKeyedTilesetImage(4, 2, 16, 0xFF00FF, 3));
    writeImage("keyed4.png", fixtures::tmxColourKeyedTilesetImage(4, 2, 16, 0xFF00FF, 4));
    struct Case {
        const char* name;
        const char* image;
        const char* trans;
        bool keyed;
        MapKind kind;
    };
    const std::vector<Case> cases = {
        {"rgb_batch", "keyed3.png", " trans=\"ff00ff\"", true, MapKind::Batch},
        {"rgb_fast", "keyed3.png", " trans=\"ff00ff\"", true, MapKind::Fast},
        {"rgba_batch", "keyed4.png", " trans=\"#FF00FF\"", true, MapKind::Batch},
        {"rgba_fast", "keyed4.png", " trans=\"ff00ff\"", true, MapKind::Fast},
        {"unkeyed_batch", "keyed3.png", "", false, MapKind::Batch},
        {"other_key_fast", "keyed4.png", " trans=\"00ff00\"", false, MapKind::Fast},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmxMap map = oneLayer(4, 3, kCellGids);
        map.tilesets.push_back(fixtures::TmxTileset());
        map.tilesets[0].image = c.image;
        map.tilesets[0].imageAttributes = c.trans;
        const Frame frame = drawMap(writeMap(c.name, map), c.kind);
        ASSERT_FALSE(frame.empty());
        // Ten tiles of 16 x 16 pixels, each with a centre square of 8 x 8.
        EXPECT_EQ(countPixels(frame, magenta), c.keyed ? 0u : 10u * (256 - 64));
        for (int i = 0; i < 12; ++i) {
            const int x = 40 + (i % 4) * 16, top = test::GLTestContext::kHeight - 40 - 48 + (i / 4) * 16;
            const std::uint32_t gid = kCellGids[static_cast<std::size_t>(i)];
            if (gid == 0)
                continue;
            EXPECT_EQ(pixelOf(frame, x + 8, top + 8), fixtures::tmxTileColor(static_cast<int>(gid) - 1)) << i;
            EXPECT_EQ(pixelOf(frame, x + 1, top + 1), c.keyed ? kBackground : magenta) << i;
        }
    }
}

// A tile set's offset moves every tile by it, right and down, in every
// orientation: the frame is the one without the offset, moved.
TEST_F(TMXEditorMapsTest, TileSetOffsetsMoveTilesInEveryOrientation)
{
    struct Case {
        const char* name;
        const char* orientation;
        int tileWidth, tileHeight;
        const char* attributes;
        MapKind kind;
    };
    const char* hexagonal = " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"";
    const std::vector<Case> cases = {
        {"orthogonal_batch", "orthogonal", 16, 16, "", MapKind::Batch},
        {"orthogonal_fast", "orthogonal", 16, 16, "", MapKind::Fast},
        {"isometric_batch", "isometric", 16, 8, "", MapKind::Batch},
        {"isometric_fast", "isometric", 16, 8, "", MapKind::Fast},
        {"hexagonal_batch", "hexagonal", 16, 16, hexagonal, MapKind::Batch},
        {"hexagonal_fast", "hexagonal", 16, 16, hexagonal, MapKind::Fast},
        {"staggered_batch", "staggered", 16, 8, " staggeraxis=\"y\" staggerindex=\"odd\"", MapKind::Batch},
    };
    const int dx = 5, dy = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmxMap map = smallMap(c.orientation, c.tileWidth, c.tileHeight, c.attributes);
        const Frame plain = drawMap(writeMap(std::string(c.name) + "_plain", map), c.kind);
        ASSERT_FALSE(plain.empty());
        EXPECT_GT(plain.size() / 4 - countPixels(plain, kBackground), 0u);
        map.tilesets.push_back(fixtures::TmxTileset());
        map.tilesets[0].body = "  <tileoffset x=\"5\" y=\"3\"/>\n";
        const Frame moved = drawMap(writeMap(std::string(c.name) + "_moved", map), c.kind);
        EXPECT_EQ(differingPixels(plain, moved, dx, dy, std::string("tileoffset_") + c.name), 0u);
    }
}

// The fast map draws a layer's opacity as the batch map does, pixel for
// pixel, with premultiplied (RGBA) and straight (RGB) tile set images.
TEST_F(TMXEditorMapsTest, TheFastMapDrawsLayerOpacityAsTheBatchMapDoes)
{
    writeImage("opaque3.png", fixtures::tmxOpaqueTilesetImage(4, 2, 16, 3));
    writeImage("opaque4.png", fixtures::tmxOpaqueTilesetImage(4, 2, 16, 4));
    struct Case {
        const char* name;
        const char* image;
        const char* opacity;
    };
    const std::vector<Case> cases = {
        {"rgba_044", "opaque4.png", "0.44"},
        {"rgb_049", "opaque3.png", "0.49"},
        {"rgb_opaque", "opaque3.png", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmxMap map = oneLayer(4, 3, kCellGids);
        map.tilesets.push_back(fixtures::TmxTileset());
        map.tilesets[0].image = c.image;
        map.layers[0].attributes = std::string(" opacity=\"") + c.opacity + "\"";
        const std::string file = writeMap(c.name, map);
        const Frame batch = drawMap(file, MapKind::Batch);
        const Frame fast = drawMap(file, MapKind::Fast);
        ASSERT_FALSE(batch.empty());
        EXPECT_EQ(differingPixels(batch, fast, 0, 0, std::string("opacity_") + c.name), 0u);
        // The tile of cell (0, 0) over the black background, at the opacity.
        const float opacity = std::stof(c.opacity);
        const std::uint32_t colour = fixtures::tmxTileColor(0);
        auto scaled = [opacity](std::uint32_t channel) {
            return static_cast<std::uint32_t>(static_cast<float>(channel & 0xFFu) * opacity);
        };
        const std::uint32_t expected =
            scaled(colour >> 24) << 24 | scaled(colour >> 16) << 16 | scaled(colour >> 8) << 8 | 0xFFu;
        // (The frame's alpha is whatever the blending left there.)
        const int top = test::GLTestContext::kHeight - 40 - 48;
        const std::uint32_t drawn = pixelOf(fast, 48, top + 8) | 0xFFu;
        EXPECT_TRUE(test::GLTestContext::near(drawn, expected, 3)) << std::hex << drawn << " expected " << expected;
    }
}

// Hexagonal maps of either stagger axis and index, 2 x 2 and 5 x 5 cells of
// opaque tiles that overlap: the fast map draws them exactly as the batch
// map does, tiles in the same places and in the same order.
TEST_F(TMXEditorMapsTest, TheFastMapLaysHexagonalMapsOutAsTheBatchMapDoes)
{
    writeImage("opaque.png", fixtures::tmxOpaqueTilesetImage(4, 2, 16, 4));
    for (const char* axis : {"x", "y"}) {
        for (const char* index : {"odd", "even"}) {
            for (int side : {2, 5}) {
                const std::string name = std::string("hex_") + axis + "_" + index + "_" + std::to_string(side);
                SCOPED_TRACE(name);
                std::vector<std::uint32_t> gids;
                for (int i = 0; i < side * side; ++i)
                    gids.push_back(static_cast<std::uint32_t>(i % 8 + 1));
                TmxMap map = oneLayer(side, side, gids);
                map.orientation = "hexagonal";
                map.tileWidth = 16;
                map.tileHeight = 14;
                map.attributes =
                    std::string(" staggeraxis=\"") + axis + "\" staggerindex=\"" + index + "\" hexsidelength=\"8\"";
                map.tilesets.push_back(fixtures::TmxTileset());
                map.tilesets[0].image = "opaque.png";
                const std::string file = writeMap(name, map);
                const Frame batch = drawMap(file, MapKind::Batch);
                const Frame fast = drawMap(file, MapKind::Fast);
                ASSERT_FALSE(batch.empty());
                // Every tile shows some of its colour.
                for (int tile = 0; tile < std::min(side * side, 8); ++tile)
                    EXPECT_GT(countPixels(batch, fixtures::tmxTileColor(tile)), 0u) << tile;
                EXPECT_EQ(differingPixels(batch, fast, 0, 0, name), 0u);
            }
        }
    }
}

// On a staggered map along x the columns pushed down lie in front of their
// neighbours, half a tile lower: where the opaque 16 x 16 tiles of a 3 x 1
// layer (16 x 8 cells, columns 8 apart) overlap, the lower one shows, also
// after the middle tile is taken out (as a child sprite, which empties its
// cell) and set again. Points are in the map, y up.
TEST_F(TMXEditorMapsTest, StaggeredColumnsPushedDownAreDrawnInFront)
{
    writeImage("opaque.png", fixtures::tmxOpaqueTilesetImage(4, 2, 16, 4));
    struct Seen {
        int x, y, column;
    };
    struct Case {
        const char* index;
        std::vector<Seen> seen;
    };
    const std::vector<Case> cases = {
        // Column 1 spans y 0..16, columns 0 and 2 y 4..20.
        {"odd", {{12, 10, 1}, {20, 10, 1}, {4, 10, 0}, {28, 10, 2}, {12, 18, 0}, {20, 18, 2}}},
        // Columns 0 and 2 span y 0..16, column 1 y 4..20.
        {"even", {{12, 10, 0}, {20, 10, 2}, {16, 18, 1}, {4, 2, 0}, {28, 2, 2}}},
        // An axis without an index: the map editor reads it odd.
        {"", {{12, 10, 1}, {20, 10, 1}, {4, 10, 0}, {28, 10, 2}, {12, 18, 0}, {20, 18, 2}}},
    };
    for (const Case& c : cases) {
        const std::string name = std::string("staggered_x_") + (*c.index ? c.index : "no_index");
        SCOPED_TRACE(name);
        TmxMap map = smallMap("staggered", 16, 8, "");
        map.attributes = std::string(" staggeraxis=\"x\"") +
                         (*c.index ? std::string(" staggerindex=\"") + c.index + "\"" : std::string());
        map.width = map.layers[0].width = 3;
        map.height = map.layers[0].height = 1;
        map.layers[0].gids = {1, 2, 3};
        map.tilesets.push_back(fixtures::TmxTileset());
        map.tilesets[0].image = "opaque.png";
        TMXTiledMap* tiled = TMXTiledMap::create(writeMap(name, map));
        ASSERT_NE(tiled, nullptr);
        tiled->setPosition(40, 40);
        show(tiled);
        TMXLayer* layer = tiled->getLayer("layer");
        ASSERT_NE(layer, nullptr);
        for (bool setAgain : {false, true}) {
            if (setAgain) {
                layer->removeChild(layer->getTileAt(Vec2(1, 0)), true);
                const std::vector<std::uint32_t> left = {
                    layer->getTileGIDAt(Vec2(0, 0)), layer->getTileGIDAt(Vec2(1, 0)), layer->getTileGIDAt(Vec2(2, 0))};
                EXPECT_EQ(left, (std::vector<std::uint32_t>{1, 0, 3}));
                layer->setTileGID(2, Vec2(1, 0));
                runFrames(1);
            }
            for (const Seen& at : c.seen) {
                const std::uint32_t drawn = pixelAt(static_cast<float>(40 + at.x), static_cast<float>(40 + at.y));
                EXPECT_EQ(drawn, fixtures::tmxTileColor(at.column))
                    << (setAgain ? "set again, " : "") << "at " << at.x << "," << at.y << ": " << std::hex << drawn;
            }
        }
    }
}

// On a hexagonal map, tiles with the 60-degree (the diagonal bit) or the
// 120-degree rotation flag are drawn as the same tiles without it, never
// mirrored across their diagonal, and each flag is named once; a script
// setting the diagonal bit on such a layer gets the same, with a line. The
// tiles' quarters differ, so any flip or turn would show.
TEST_F(TMXEditorMapsTest, HexagonalRotationFlagsAreNamedAndDrawnUnrotated)
{
    writeImage("quartered.png", fixtures::tmxQuarteredTilesetImage(4, 2, 16));
    constexpr std::uint32_t turn60 = kTMXTileDiagonalFlag, turn120 = kTMXTileRotatedHexagonal120Flag;
    const std::string line60 = "hexagonal 60-degree rotation flag", line120 = "hexagonal 120-degree rotation flag";
    struct Case {
        const char* name;
        std::vector<std::uint32_t> gids;
        int lines60, lines120;
    };
    const std::vector<Case> cases = {
        {"turn120", {1 | turn120, 2, 3, 4 | turn120}, 0, 1},
        {"turn60", {1 | turn60, 2, 3 | turn60, 4}, 1, 0},
        {"both", {1 | turn60 | turn120, 2 | kTMXTileHorizontalFlag, 3, 4 | turn60}, 1, 1},
    };
    auto countLines = [this](const std::string& text) { return static_cast<int>(logCapture->count(text)); };
    for (MapKind kind : {MapKind::Batch, MapKind::Fast}) {
        for (const Case& c : cases) {
            const std::string name = std::string("rotation_") + c.name + "_" + kindName(kind);
            SCOPED_TRACE(name);
            TmxMap map = oneLayer(2, 2, c.gids);
            map.orientation = "hexagonal";
            map.attributes = " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"";
            map.tilesets.push_back(fixtures::TmxTileset());
            map.tilesets[0].image = "quartered.png";
            logCapture->clear();
            const Frame rotated = drawMap(writeMap(name, map), kind);
            EXPECT_EQ(countLines(line60), c.lines60);
            EXPECT_EQ(countLines(line120), c.lines120);
            for (std::uint32_t& gid : map.layers[0].gids)
                gid &= ~(turn60 | turn120);
            const Frame plain = drawMap(writeMap(name + "_plain", map), kind);
            ASSERT_FALSE(rotated.empty());
            EXPECT_GT(countPixels(plain, fixtures::tmxQuarterColor(0, fixtures::TmxQuarter::TopRight)), 0u);
            EXPECT_EQ(differingPixels(plain, rotated, 0, 0, name), 0u);
        }
    }

    // setTileGID on a hexagonal layer of either map.
    TmxMap map = oneLayer(2, 2, {1, 2, 3, 4});
    map.orientation = "hexagonal";
    map.attributes = " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"";
    map.tilesets.push_back(fixtures::TmxTileset());
    map.tilesets[0].image = "quartered.png";
    const std::string file = writeMap("set_tile", map);
    map.layers[0].gids[0] = 2 | kTMXTileHorizontalFlag;
    const std::string expectedFile = writeMap("set_tile_expected", map);
    for (MapKind kind : {MapKind::Batch, MapKind::Fast}) {
        SCOPED_TRACE(kindName(kind));
        const Frame expected = drawMap(expectedFile, kind);
        logCapture->clear();
        std::uint32_t flags = 0;
        if (kind == MapKind::Batch) {
            TMXTiledMap* batch = TMXTiledMap::create(file);
            ASSERT_NE(batch, nullptr);
            batch->getLayer("layer")->setTileGID(2, Vec2(0, 0), turn60 | kTMXTileHorizontalFlag);
            EXPECT_EQ(batch->getLayer("layer")->getTileGIDAt(Vec2(0, 0), &flags), 2u);
            batch->setPosition(40, 40);
            show(batch);
        } else {
            experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(file);
            ASSERT_NE(fast, nullptr);
            fast->getLayer("layer")->setTileGID(2, Vec2(0, 0), turn60 | kTMXTileHorizontalFlag);
            EXPECT_EQ(fast->getLayer("layer")->getTileGIDAt(Vec2(0, 0), &flags), 2u);
            fast->setPosition(40, 40);
            show(fast);
        }
        EXPECT_EQ(flags, kTMXTileHorizontalFlag);
        EXPECT_TRUE(
            loggedContaining("layer \"layer\": on a hexagonal map the flag 0x20000000 is a 60-degree rotation"));
        const Frame drawn = test::GLTestContext::get()->readPixels();
        EXPECT_EQ(differingPixels(expected, drawn, 0, 0, std::string("set_tile_") + kindName(kind)), 0u);
    }
}

} // namespace
} // namespace e2d
