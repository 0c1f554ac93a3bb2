// Tile map nodes: every orientation in every data encoding read back in
// pixels (sprite-batch layers and fast layers), layer positions, tile
// operations, flips, and the refusals of bad tiles and coordinates.

#include "2d/tilemaps/TmxMapFixture.h"

#include "2d/sprites/Sprite.h"
#include "2d/tilemaps/FastTMXLayer.h"
#include "2d/tilemaps/FastTMXTiledMap.h"
#include "2d/tilemaps/TMXLayer.h"
#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTiledMap.h"
#include "platform/FileUtils.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <functional>

namespace e2d {
namespace {

using fixtures::TmxEncoding;
using fixtures::TmxMap;

// GIDs of a 4 x 3 layer: every tile of the set, two empty cells.
const std::vector<std::uint32_t> kSmallGids = {1, 2, 3, 4, 5, 0, 7, 8, 2, 3, 0, 6};

struct OrientationCase {
    const char* name;
    const char* orientation;
    int tileWidth, tileHeight;
    const char* attributes;
    bool fastMapShows; // the fast map lays this orientation out (else it refuses the layer)
};

const std::vector<OrientationCase>& orientationCases()
{
    static const std::vector<OrientationCase> cases = {
        {"orthogonal", "orthogonal", 16, 16, "", true},
        {"isometric", "isometric", 16, 8, "", true},
        {"hexagonal along y", "hexagonal", 16, 16, " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"", true},
        {"hexagonal along x", "hexagonal", 16, 16, " staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"8\"",
         true},
        {"staggered", "staggered", 16, 8, " staggeraxis=\"y\" staggerindex=\"odd\"", false},
    };
    return cases;
}

class TMXTiledMapTest : public test::TmxMapFixture {
protected:
    TmxMap orientedMap(const OrientationCase& c, TmxEncoding encoding)
    {
        TmxMap map = oneLayer(4, 3, kSmallGids, encoding);
        map.orientation = c.orientation;
        map.tileWidth = c.tileWidth;
        map.tileHeight = c.tileHeight;
        map.attributes = c.attributes;
        map.layers[0].name = "ground";
        return map;
    }

    // Every cell's tile centre shows its tile's colour; empty cells show
    // the background. positionAt gives the cell's corner in points.
    void expectCellsDrawn(const std::function<Vec2(int, int)>& positionAt, const Vec2& origin)
    {
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t gid = kSmallGids[static_cast<std::size_t>(x + y * 4)];
                const Vec2 centre = origin + positionAt(x, y) + Vec2(8, 8);
                const std::uint32_t expected =
                    gid == 0 ? 0x000000FFu : fixtures::tmxTileColor(static_cast<int>(gid) - 1);
                if (gid == 0)
                    continue; // a neighbour's transparent part may lie there
                EXPECT_TRUE(test::GLTestContext::near(pixelAt(centre.x, centre.y), expected, 3))
                    << "cell " << x << "," << y << " at " << centre.x << "," << centre.y << ": " << std::hex
                    << pixelAt(centre.x, centre.y) << " expected " << expected;
            }
        }
    }
};

TEST_F(TMXTiledMapTest, EveryOrientationAndEncodingDrawsItsTiles)
{
    for (const OrientationCase& c : orientationCases()) {
        for (TmxEncoding encoding : fixtures::allTmxEncodings()) {
            SCOPED_TRACE(std::string(c.name) + ", " + fixtures::tmxEncodingName(encoding));
            const std::string file = writeMap("map", orientedMap(c, encoding));

            TMXTiledMap* map = TMXTiledMap::create(file);
            ASSERT_NE(map, nullptr);
            map->setPosition(40, 40);
            show(map);
            TMXLayer* layer = map->getLayer("ground");
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 10);
            expectCellsDrawn([layer](int x, int y) { return layer->getPositionAt(Vec2(x, y)); }, Vec2(40, 40));

            logCapture->clear();
            experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(file);
            ASSERT_NE(fast, nullptr);
            fast->setPosition(40, 40);
            show(fast);
            experimental::TMXLayer* fastLayer = fast->getLayer("ground");
            EXPECT_EQ(loggedContaining("layer \"ground\" refused: the fast map does not lay out staggered maps"),
                      !c.fastMapShows);
            if (!c.fastMapShows) {
                EXPECT_EQ(fastLayer, nullptr);
                EXPECT_EQ(fast->getChildrenCount(), 0u);
                const std::vector<std::uint8_t> frame = test::GLTestContext::get()->readPixels();
                std::size_t drawn = 0;
                for (std::size_t i = 0; i < frame.size(); i += 4)
                    drawn += (frame[i] | frame[i + 1] | frame[i + 2]) != 0;
                EXPECT_EQ(drawn, 0u);
                continue;
            }
            ASSERT_NE(fastLayer, nullptr);
            EXPECT_EQ(fastLayer->getVisibleQuadCount(), 10);
            expectCellsDrawn([fastLayer](int x, int y) { return fastLayer->getPositionAt(Vec2(x, y)); },
                             Vec2(40, 40) + fastLayer->getPosition());
        }
    }
}

// A map as the editor writes it: in a folder of its own, its tile set image
// a folder up (shared with other maps), an image layer after its tile layer
// and a tile set of separate images, refused with one line. Every tile shows.
TEST_F(TMXTiledMapTest, MapsAsTheEditorWritesThemDrawEveryTile)
{
    TmxMap map = oneLayer(4, 3, kSmallGids, TmxEncoding::Zlib);
    map.layers[0].name = "ground";
    map.tilesets.push_back(fixtures::TmxTileset());
    map.tilesets[0].image = "../tiles.png";
    fixtures::TmxTileset icons;
    icons.firstGid = 100;
    icons.name = "icons";
    icons.body = "  <tile id=\"0\"><image width=\"16\" height=\"16\" source=\"../tiles.png\"/></tile>\n";
    map.tilesets.push_back(icons);
    map.tail = " <imagelayer name=\"sky\"><image source=\"sky.png\" width=\"64\" height=\"64\"/></imagelayer>\n"
               " <layer name=\"icons\" width=\"1\" height=\"1\"><data encoding=\"csv\">100</data></layer>\n";
    std::string text = fixtures::tmx(map);
    const std::string iconsImage = "<image source=\"tiles.png\"/>\n  <tile id";
    text.replace(text.find(iconsImage), iconsImage.size(), "<tile id");
    tree.write("maps/desert.tmx", text);

    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(tree.root());
    TMXTiledMap* classic = TMXTiledMap::create(tree.path("maps/desert.tmx"));
    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(tree.path("maps/desert.tmx"));
    files->setSearchPaths(searchPaths);
    ASSERT_NE(classic, nullptr);
    ASSERT_NE(fast, nullptr);
    fast->retain(); // past the frame that shows the classic map
    EXPECT_EQ(classic->getLayer("icons"), nullptr);
    EXPECT_EQ(fast->getLayer("icons"), nullptr);
    EXPECT_TRUE(loggedContaining("tile set \"icons\" is made of separate tile images"));
    EXPECT_FALSE(loggedContaining("past the tile set"));
    // That line is the only one about the tile set: the layer drawing from
    // it is left out without one of its own.
    EXPECT_FALSE(loggedContaining("cannot be loaded"));

    classic->setPosition(40, 40);
    show(classic);
    TMXLayer* layer = classic->getLayer("ground");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 10);
    expectCellsDrawn([layer](int x, int y) { return layer->getPositionAt(Vec2(x, y)); }, Vec2(40, 40));

    fast->setPosition(40, 40);
    show(fast);
    fast->release();
    experimental::TMXLayer* fastLayer = fast->getLayer("ground");
    ASSERT_NE(fastLayer, nullptr);
    EXPECT_EQ(fastLayer->getVisibleQuadCount(), 10);
    expectCellsDrawn([fastLayer](int x, int y) { return fastLayer->getPositionAt(Vec2(x, y)); }, Vec2(40, 40));
}

TEST_F(TMXTiledMapTest, LayerPositionsAndSizes)
{
    std::vector<std::uint32_t> full(100, 1);
    TmxMap ortho = oneLayer(10, 10, full);
    ortho.tileWidth = ortho.tileHeight = 32;
    TMXTiledMap* map = TMXTiledMap::create(writeMap("ortho", ortho));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPositionAt(Vec2(0, 0)), Vec2(0, 288));
    EXPECT_EQ(layer->getPositionAt(Vec2(9, 9)), Vec2(288, 0));
    EXPECT_EQ(layer->getContentSize(), Size(320, 320));
    EXPECT_EQ(map->getContentSize(), Size(320, 320));
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 100);
    // The batch starts with room for 35% of the cells.
    TMXMapInfo* info = TMXMapInfo::create(tree.path("ortho.tmx"));
    ASSERT_NE(info, nullptr);
    TMXLayer* fresh = TMXLayer::create(info->getTilesets().at(0), info->getLayers().at(0), info);
    ASSERT_NE(fresh, nullptr);
    info->getLayers().at(0)->_ownTiles = false;
    EXPECT_EQ(fresh->getTextureAtlas()->getCapacity(), 36);

    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(tree.path("ortho.tmx"));
    ASSERT_NE(fast, nullptr);
    EXPECT_EQ(fast->getLayer("layer")->getPositionAt(Vec2(0, 0)), Vec2(0, 288));
    EXPECT_EQ(fast->getLayer("layer")->getPositionAt(Vec2(9, 9)), Vec2(288, 0));

    TmxMap iso = ortho;
    iso.orientation = "isometric";
    iso.tileWidth = 64;
    map = TMXTiledMap::create(writeMap("iso", iso));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLayer("layer")->getPositionAt(Vec2(0, 0)), Vec2(288, 288));
    EXPECT_EQ(map->getMapOrientation(), TMXOrientationIso);
}

// Where cells of a 4 x 4 layer go, worked out by hand from what the map
// file means: the bottom-left corner of each cell's tile in the map node
// (layer position plus getPositionAt), y up from the bottom row. Staggered
// rows (along y) step half a tile height and columns (along x) half a tile
// width; hexagonal rows step (tile height + side) / 2, columns (tile width
// + side) / 2; the stagger index names the rows or columns pushed half a
// tile right (along y) or down (along x). A staggered map naming neither
// axis nor index pushes its odd rows right. A layer moved by (x, y) tiles
// puts its cell (0, 0) where the map's cell (x, y) is. Both maps place the
// tiles there and draw them there (the fast map refuses staggered maps).
TEST_F(TMXTiledMapTest, CellsGoWhereTheMapFileSays)
{
    struct Cell {
        int x, y;
        float left, bottom;
    };
    struct Case {
        const char* name;
        const char* orientation;
        int tileWidth, tileHeight;
        const char* attributes;
        std::vector<Cell> cells;
        const char* layerAttributes = "";
    };
    const std::vector<Cell> oddRowsRight = {{0, 0, 0, 12}, {1, 0, 16, 12}, {0, 1, 8, 8},
                                            {3, 1, 56, 8}, {2, 2, 32, 4},  {1, 3, 24, 0}};
    const std::vector<Case> cases = {
        {"orthogonal 16x16", "orthogonal", 16, 16, "", {{0, 0, 0, 48}, {3, 0, 48, 48}, {1, 2, 16, 16}, {3, 3, 48, 0}}},
        {"isometric 16x8",
         "isometric",
         16,
         8,
         "",
         {{0, 0, 24, 24}, {1, 0, 32, 20}, {0, 1, 16, 20}, {3, 0, 48, 12}, {0, 3, 0, 12}, {3, 3, 24, 0}}},
        {"staggered 16x8 odd rows right", "staggered", 16, 8, " staggeraxis=\"y\" staggerindex=\"odd\"", oddRowsRight},
        {"staggered, no stagger named", "staggered", 16, 8, "", oddRowsRight},
        {"staggered 16x8 even rows right",
         "staggered",
         16,
         8,
         " staggeraxis=\"y\" staggerindex=\"even\"",
         {{0, 0, 8, 12}, {1, 0, 24, 12}, {0, 1, 0, 8}, {3, 1, 48, 8}, {2, 2, 40, 4}, {1, 3, 16, 0}}},
        // Columns 8 apart; the map is 4 x 8 + 4 high.
        {"staggered 16x8 odd columns down",
         "staggered",
         16,
         8,
         " staggeraxis=\"x\" staggerindex=\"odd\"",
         {{0, 0, 0, 28}, {1, 0, 8, 24}, {2, 1, 16, 20}, {3, 2, 24, 8}, {0, 3, 0, 4}, {1, 3, 8, 0}}},
        {"staggered 16x8 even columns down",
         "staggered",
         16,
         8,
         " staggeraxis=\"x\" staggerindex=\"even\"",
         {{0, 0, 0, 24}, {1, 0, 8, 28}, {2, 1, 16, 16}, {3, 2, 24, 12}, {0, 3, 0, 0}, {1, 3, 8, 4}}},
        // The layer's rows keep their own stagger: its odd row 1 lies half
        // a tile left of its rows 0 and 2.
        {"staggered 16x8 even rows right, layer a row down",
         "staggered",
         16,
         8,
         " staggeraxis=\"y\" staggerindex=\"even\"",
         {{0, 0, 0, 8}, {1, 0, 16, 8}, {0, 1, -8, 4}, {2, 3, 24, -4}},
         " y=\"1\""},
        {"staggered 16x8 odd columns down, layer a column right",
         "staggered",
         16,
         8,
         " staggeraxis=\"x\" staggerindex=\"odd\"",
         {{0, 0, 8, 24}, {1, 0, 16, 20}, {0, 1, 8, 16}, {3, 2, 32, 4}},
         " x=\"1\""},
        // Rows 11 apart: (14 + 8) / 2.
        {"hexagonal along y, odd rows right",
         "hexagonal",
         16,
         14,
         " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"8\"",
         {{0, 0, 0, 33}, {1, 0, 16, 33}, {0, 1, 8, 22}, {3, 1, 56, 22}, {2, 2, 32, 11}, {1, 3, 24, 0}}},
        {"hexagonal along y, even rows right",
         "hexagonal",
         16,
         14,
         " staggeraxis=\"y\" staggerindex=\"even\" hexsidelength=\"8\"",
         {{0, 0, 8, 33}, {1, 0, 24, 33}, {0, 1, 0, 22}, {3, 1, 48, 22}, {2, 2, 40, 11}, {1, 3, 16, 0}}},
        // Columns 12 apart: (16 + 8) / 2; the map is 4 x 14 + 7 high.
        {"hexagonal along x, odd columns down",
         "hexagonal",
         16,
         14,
         " staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"8\"",
         {{0, 0, 0, 49}, {1, 0, 12, 42}, {2, 1, 24, 35}, {3, 2, 36, 14}, {0, 3, 0, 7}, {1, 3, 12, 0}}},
        {"hexagonal along x, even columns down",
         "hexagonal",
         16,
         14,
         " staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"8\"",
         {{0, 0, 0, 42}, {1, 0, 12, 49}, {2, 1, 24, 28}, {3, 2, 36, 21}, {0, 3, 0, 0}, {1, 3, 12, 7}}},
    };
    std::vector<std::uint32_t> gids;
    for (std::uint32_t i = 0; i < 16; ++i)
        gids.push_back(i % 8 + 1);
    const Vec2 origin(40, 40);
    for (const Case& c : cases) {
        TmxMap map = oneLayer(4, 4, gids);
        map.orientation = c.orientation;
        map.tileWidth = c.tileWidth;
        map.tileHeight = c.tileHeight;
        map.attributes = c.attributes;
        map.layers[0].attributes = c.layerAttributes;
        const std::string file = writeMap("cells", map);
        const bool staggered = std::string(c.orientation) == "staggered";
        for (bool fastMap : {false, true}) {
            if (fastMap && staggered)
                continue;
            SCOPED_TRACE(std::string(c.name) + (fastMap ? ", fast" : ", batch"));
            Node* node = fastMap ? static_cast<Node*>(experimental::TMXTiledMap::create(file))
                                 : static_cast<Node*>(TMXTiledMap::create(file));
            ASSERT_NE(node, nullptr);
            ASSERT_EQ(node->getChildrenCount(), 1u);
            node->setPosition(origin);
            show(node);
            Node* layer = node->getChildren().at(0);
            for (const Cell& cell : c.cells) {
                const Vec2 at(static_cast<float>(cell.x), static_cast<float>(cell.y));
                const Vec2 placed =
                    layer->getPosition() + (fastMap ? static_cast<experimental::TMXLayer*>(layer)->getPositionAt(at)
                                                    : static_cast<TMXLayer*>(layer)->getPositionAt(at));
                EXPECT_EQ(placed, Vec2(cell.left, cell.bottom)) << "cell " << cell.x << "," << cell.y;
                // The tile's centre square shows there.
                const Vec2 centre = origin + Vec2(cell.left + 8, cell.bottom + 8);
                const std::uint32_t colour = fixtures::tmxTileColor(static_cast<int>(gids[cell.x + cell.y * 4]) - 1);
                EXPECT_TRUE(test::GLTestContext::near(pixelAt(centre.x, centre.y), colour, 3))
                    << "cell " << cell.x << "," << cell.y << ": " << std::hex << pixelAt(centre.x, centre.y)
                    << " expected " << colour;
            }
        }
    }
}

// A staggered or hexagonal layer is as large as its tiles reach: n rows
// (columns) of a stagger advance by half a tile and half the side each, and
// the last reaches a whole tile further, for odd and even n alike. A
// staggered map naming neither axis nor index keeps a size of whole tiles;
// one naming either takes the parser's default for the other.
TEST_F(TMXTiledMapTest, StaggeredLayersAreAsLargeAsTheirStaggerMakesThem)
{
    struct Case {
        const char* orientation;
        int cells; // the layer is cells x cells
        const char* attributes;
        Size size;
    };
    // Tiles 16 x 8; hexagonal sides 4 along y (of the 8 high tile) and 8
    // along x (of the 16 wide tile).
    const std::vector<Case> cases = {
        {"staggered", 5, "", Size(80, 40)},
        {"staggered", 4, "", Size(64, 32)},
        {"staggered", 5, " staggeraxis=\"y\" staggerindex=\"odd\"", Size(88, 24)},
        {"staggered", 4, " staggeraxis=\"y\" staggerindex=\"odd\"", Size(72, 20)},
        {"staggered", 5, " staggeraxis=\"y\" staggerindex=\"even\"", Size(88, 24)},
        {"staggered", 5, " staggerindex=\"odd\"", Size(88, 24)},
        {"staggered", 5, " staggeraxis=\"x\" staggerindex=\"odd\"", Size(48, 44)},
        {"staggered", 4, " staggeraxis=\"x\" staggerindex=\"odd\"", Size(40, 36)},
        {"staggered", 5, " staggeraxis=\"x\" staggerindex=\"even\"", Size(48, 44)},
        {"staggered", 5, " staggeraxis=\"x\"", Size(48, 44)},
        {"hexagonal", 5, " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"4\"", Size(88, 32)},
        {"hexagonal", 4, " staggeraxis=\"y\" staggerindex=\"odd\" hexsidelength=\"4\"", Size(72, 26)},
        {"hexagonal", 5, " staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"8\"", Size(64, 44)},
        {"hexagonal", 4, " staggeraxis=\"x\" staggerindex=\"even\" hexsidelength=\"8\"", Size(52, 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.cells) + c.attributes);
        TmxMap staggered = oneLayer(c.cells, c.cells, std::vector<std::uint32_t>(c.cells * c.cells, 1));
        staggered.orientation = c.orientation;
        staggered.tileWidth = 16;
        staggered.tileHeight = 8;
        staggered.attributes = c.attributes;
        TMXTiledMap* map = TMXTiledMap::create(writeMap("size", staggered));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->getLayer("layer"), nullptr);
        EXPECT_EQ(map->getLayer("layer")->getContentSize(), c.size);
        EXPECT_EQ(map->getContentSize(), c.size);
    }
}

TEST_F(TMXTiledMapTest, LayersAreNumberedAmongTheVisibleOnes)
{
    TmxMap three = oneLayer(2, 1, {1, 2});
    three.layers.push_back(three.layers[0]);
    three.layers.push_back(three.layers[0]);
    three.layers[0].name = "first";
    three.layers[1].name = "hidden";
    three.layers[1].attributes = " visible=\"0\"";
    three.layers[2].name = "third";
    TMXTiledMap* map = TMXTiledMap::create(writeMap("three", three));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getLayerNum(), 2);
    EXPECT_EQ(map->getLayer("hidden"), nullptr);
    EXPECT_EQ(map->getLayer("first")->getTag(), 0);
    EXPECT_EQ(map->getLayer("third")->getTag(), 1);
    EXPECT_EQ(map->getLayer("third")->getLocalZOrder(), 1);
    map->setTag(5);
    EXPECT_EQ(map->getDescription(), "<TMXTiledMap | Tag = 5, Layers = 2");
    EXPECT_EQ(map->getLayer("first")->getDescription(), "<TMXLayer | tag = 0, size = 16,16>");
    EXPECT_EQ(TMXTiledMap::create(tree.path("absent.tmx")), nullptr);
    TMXTiledMap* empty = TMXTiledMap::createWithXML("not a map", "");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getChildrenCount(), 0u);
}

// A layer draws from one tile set, the last whose first tile number one of
// its cells reaches: in both maps, cells naming tiles of an earlier set are
// not drawn, and one line a layer says how many there are.
TEST_F(TMXTiledMapTest, ALayerDrawsFromOneTileSetAndNamesTheCellsOfOthers)
{
    TmxMap map = oneLayer(2, 2, {1, 9, 2, 10});
    map.tilesets.push_back(fixtures::TmxTileset());
    map.tilesets.push_back(fixtures::TmxTileset());
    map.tilesets[1].firstGid = 9;
    map.tilesets[1].name = "second";
    map.layers.push_back(map.layers[0]);
    map.layers[1].name = "mixed";
    map.layers[1].gids = {9, 1, 1, 1};
    map.layers.push_back(map.layers[0]);
    map.layers[2].name = "first only";
    map.layers[2].gids = {0, 0, 0, 3};
    const std::string file = writeMap("mixed", map);
    auto linesNaming = [this](const std::string& text) { return static_cast<std::ptrdiff_t>(logCapture->count(text)); };
    for (bool fastMap : {false, true}) {
        SCOPED_TRACE(fastMap ? "fast" : "batch");
        logCapture->clear();
        Node* node = nullptr;
        if (fastMap) {
            experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(file);
            ASSERT_NE(fast, nullptr);
            node = fast;
        } else {
            TMXTiledMap* batch = TMXTiledMap::create(file);
            ASSERT_NE(batch, nullptr);
            EXPECT_EQ(batch->getLayer("layer")->getTextureAtlas()->getTotalQuads(), 2);
            EXPECT_EQ(batch->getLayer("mixed")->getTextureAtlas()->getTotalQuads(), 1);
            EXPECT_EQ(batch->getLayer("first only")->getTextureAtlas()->getTotalQuads(), 1);
            node = batch;
        }
        EXPECT_EQ(linesNaming("layer \"layer\": 2 cells name tiles of other tile sets than \"second\" "
                              "(tile numbers below 9)"),
                  1);
        EXPECT_EQ(linesNaming("layer \"mixed\": 3 cells name tiles of other tile sets than \"second\""), 1);
        EXPECT_EQ(linesNaming("other tile sets"), 2);
        // The first layer alone.
        for (Node* child : node->getChildren())
            child->setVisible(child->getTag() == 0);
        node->setPosition(40, 40);
        show(node);
        // Cell (1, 0) holds tile 9, the second set's first tile; cell (0, 0)
        // holds tile 1 of the first set and shows nothing.
        EXPECT_TRUE(test::GLTestContext::near(pixelAt(40 + 24, 40 + 24), fixtures::tmxTileColor(0), 3))
            << std::hex << pixelAt(64, 64);
        EXPECT_TRUE(test::GLTestContext::near(pixelAt(40 + 8, 40 + 24), 0x000000FFu, 3)) << std::hex << pixelAt(48, 64);
        EXPECT_TRUE(test::GLTestContext::near(pixelAt(40 + 24, 40 + 8), fixtures::tmxTileColor(1), 3))
            << std::hex << pixelAt(64, 48);
    }
}

TEST_F(TMXTiledMapTest, TileOperationsOfTheBatchLayer)
{
    TMXTiledMap* map = TMXTiledMap::create(writeMap("ops", oneLayer(4, 3, kSmallGids)));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer");
    TextureAtlas* atlas = layer->getTextureAtlas();
    ASSERT_EQ(atlas->getTotalQuads(), 10);

    Sprite* tile = layer->getTileAt(Vec2(1, 0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), tile);
    EXPECT_EQ(tile->getPosition(), layer->getPositionAt(Vec2(1, 0)));
    EXPECT_EQ(layer->getTileAt(Vec2(1, 1)), nullptr); // an empty cell

    layer->removeTileAt(Vec2(1, 0));
    EXPECT_EQ(tile->getParent(), nullptr);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 0)), 0u);
    EXPECT_EQ(atlas->getTotalQuads(), 9);

    layer->setTileGID(4, Vec2(1, 1)); // into an empty cell: a new quad in key order
    EXPECT_EQ(layer->getTileGIDAt(Vec2(1, 1)), 4u);
    EXPECT_EQ(atlas->getTotalQuads(), 10);
    EXPECT_TRUE(std::is_sorted(layer->getAtlasIndexArray().begin(), layer->getAtlasIndexArray().end()));

    std::uint32_t flags = 0;
    layer->setTileGID(7, Vec2(0, 0), kTMXTileHorizontalFlag);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0), &flags), 7u);
    EXPECT_EQ(flags, kTMXTileHorizontalFlag);
    layer->setTileGID(7, Vec2(0, 0), kTMXTileHorizontalFlag); // the same: nothing changes
    layer->setTileGID(0, Vec2(0, 0));                         // 0 removes it
    EXPECT_EQ(atlas->getTotalQuads(), 9);

    // A child sprite changes with its cell.
    Sprite* child = layer->getTileAt(Vec2(3, 2));
    layer->setTileGID(2, Vec2(3, 2));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 2)), 2u);
    EXPECT_EQ(layer->getTileAt(Vec2(3, 2)), child);
    layer->removeChild(child, true); // empties the cell
    EXPECT_EQ(layer->getTileGIDAt(Vec2(3, 2)), 0u);
    EXPECT_EQ(atlas->getTotalQuads(), 8);
}

TEST_F(TMXTiledMapTest, FlipFlagsTurnAndMirrorTiles)
{
    struct Case {
        std::uint32_t flags;
        float rotation;
        bool flippedX, flippedY;
    };
    const std::vector<Case> cases = {
        {kTMXTileDiagonalFlag | kTMXTileHorizontalFlag, 90, false, false},
        {kTMXTileDiagonalFlag, 270, true, false},
        {kTMXTileDiagonalFlag | kTMXTileVerticalFlag, 270, false, false},
        {kTMXTileDiagonalFlag | kTMXTileHorizontalFlag | kTMXTileVerticalFlag, 90, true, false},
        {kTMXTileHorizontalFlag, 0, true, false},
        {kTMXTileVerticalFlag, 0, false, true},
    };
    TMXTiledMap* map = TMXTiledMap::create(writeMap("flips", oneLayer(1, 1, {1})));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Sprite* sprite = Sprite::create();
        sprite->setContentSize(Size(16, 16));
        layer->setupTileSprite(sprite, Vec2(0, 0), 1 | c.flags);
        EXPECT_FLOAT_EQ(sprite->getRotation(), c.rotation);
        EXPECT_EQ(sprite->isFlippedX(), c.flippedX);
        EXPECT_EQ(sprite->isFlippedY(), c.flippedY);
    }
}

// Every combination of the three flip bits, drawn by both maps: each
// quarter of the cell shows the quarter of the tile that the flips bring
// there (the diagonal bit swaps the tile's axes first).
TEST_F(TMXTiledMapTest, FlipFlagsDrawTheTileMirroredAndTurned)
{
    using Q = fixtures::TmxQuarter;
    const fixtures::Bytes png = fixtures::png(fixtures::tmxQuarteredTilesetImage(4, 2, 16));
    tree.write("quartered.png", std::string(png.begin(), png.end()));
    constexpr std::uint32_t H = kTMXTileHorizontalFlag, V = kTMXTileVerticalFlag, D = kTMXTileDiagonalFlag;
    struct Case {
        const char* name;
        std::uint32_t flags;
        // The tile's quarters seen at the cell's top left, top right,
        // bottom left and bottom right.
        Q topLeft, topRight, bottomLeft, bottomRight;
    };
    const std::vector<Case> cases = {
        {"none", 0, Q::TopLeft, Q::TopRight, Q::BottomLeft, Q::BottomRight},
        {"horizontal", H, Q::TopRight, Q::TopLeft, Q::BottomRight, Q::BottomLeft},
        {"vertical", V, Q::BottomLeft, Q::BottomRight, Q::TopLeft, Q::TopRight},
        {"both", H | V, Q::BottomRight, Q::BottomLeft, Q::TopRight, Q::TopLeft},
        {"diagonal", D, Q::TopLeft, Q::BottomLeft, Q::TopRight, Q::BottomRight},
        {"diagonal_horizontal", D | H, Q::BottomLeft, Q::TopLeft, Q::BottomRight, Q::TopRight},
        {"diagonal_vertical", D | V, Q::TopRight, Q::BottomRight, Q::TopLeft, Q::BottomLeft},
        {"all", D | H | V, Q::BottomRight, Q::TopRight, Q::BottomLeft, Q::TopLeft},
    };
    for (const Case& c : cases) {
        TmxMap map = oneLayer(1, 1, {2 | c.flags});
        map.tilesets.push_back(fixtures::TmxTileset());
        map.tilesets[0].image = "quartered.png";
        const std::string file = writeMap(std::string("flip_") + c.name, map);
        for (bool fastMap : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fastMap ? ", fast" : ", batch"));
            Node* node = fastMap ? static_cast<Node*>(experimental::TMXTiledMap::create(file))
                                 : static_cast<Node*>(TMXTiledMap::create(file));
            ASSERT_NE(node, nullptr);
            node->setPosition(60, 60);
            show(node);
            const struct {
                float x, y;
                Q quarter;
            } seen[] = {{64, 72, c.topLeft}, {72, 72, c.topRight}, {64, 64, c.bottomLeft}, {72, 64, c.bottomRight}};
            for (const auto& at : seen) {
                const std::uint32_t expected = fixtures::tmxQuarterColor(1, at.quarter);
                EXPECT_TRUE(test::GLTestContext::near(pixelAt(at.x, at.y), expected, 3))
                    << "at " << at.x << "," << at.y << ": " << std::hex << pixelAt(at.x, at.y) << " expected "
                    << expected;
            }
        }
    }
}

TEST_F(TMXTiledMapTest, AutomaticVertexZ)
{
    TmxMap ortho = oneLayer(3, 10, std::vector<std::uint32_t>(30, 1));
    ortho.layers[0].body = "  <properties><property name=\"cc_vertexz\" value=\"automatic\"/>"
                           "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties>\n";
    TMXTiledMap* map = TMXTiledMap::create(writeMap("vz", ortho));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer");
    EXPECT_FLOAT_EQ(layer->getTileAt(Vec2(0, 0))->getPositionZ(), -10.0f);
    EXPECT_FLOAT_EQ(layer->getTileAt(Vec2(0, 9))->getPositionZ(), -1.0f);

    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(tree.path("vz.tmx"));
    ASSERT_NE(fast, nullptr);
    show(fast);
    // One command per row, each at its own global order.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 10);
    EXPECT_EQ(fast->getLayer("layer")->getVertexZForPos(Vec2(0, 3)), -7);

    TmxMap hex = ortho;
    hex.orientation = "hexagonal";
    hex.attributes = " hexsidelength=\"8\"";
    experimental::TMXTiledMap* fastHex = experimental::TMXTiledMap::create(writeMap("vzhex", hex));
    ASSERT_NE(fastHex, nullptr);
    EXPECT_EQ(fastHex->getLayer("layer")->getVertexZForPos(Vec2(2, 3)), 0);
}

TEST_F(TMXTiledMapTest, BadTilesAndCoordinatesAreRefusedWithALogLine)
{
    // GID 50 is past the 8 tiles of the set: left out, with a log line.
    TMXTiledMap* map = TMXTiledMap::create(writeMap("past", oneLayer(3, 1, {1, 50, 2})));
    ASSERT_NE(map, nullptr);
    TMXLayer* layer = map->getLayer("layer");
    EXPECT_EQ(layer->getTextureAtlas()->getTotalQuads(), 2);
    EXPECT_TRUE(loggedContaining("past the tile set"));
    EXPECT_EQ(layer->getTileAt(Vec2(1, 0)), nullptr);

    logCapture->clear();
    layer->setTileGID(60, Vec2(0, 0));
    EXPECT_TRUE(loggedContaining("is not in the tile set"));
    EXPECT_EQ(layer->getTileGIDAt(Vec2(0, 0)), 1u);

    for (const Vec2& outside : {Vec2(-1, 0), Vec2(3, 0), Vec2(0, 1), Vec2(1e9f, 0)}) {
        logCapture->clear();
        EXPECT_EQ(layer->getTileAt(outside), nullptr);
        layer->setTileGID(2, outside);
        layer->removeTileAt(outside);
        EXPECT_TRUE(loggedContaining("is outside the"));
    }

    layer->releaseMap();
    logCapture->clear();
    EXPECT_EQ(layer->getTileAt(Vec2(0, 0)), nullptr);
    EXPECT_TRUE(loggedContaining("was released"));

    experimental::TMXTiledMap* fast = experimental::TMXTiledMap::create(tree.path("past.tmx"));
    ASSERT_NE(fast, nullptr);
    show(fast);
    EXPECT_EQ(fast->getLayer("layer")->getVisibleQuadCount(), 2);
    logCapture->clear();
    EXPECT_EQ(fast->getLayer("layer")->getTileAt(Vec2(5, 5)), nullptr);
    EXPECT_TRUE(loggedContaining("is outside the"));

    // A layer image that does not load gives no layer node.
    TmxMap missing = oneLayer(1, 1, {1});
    fixtures::TmxTileset set;
    set.image = "absent.png";
    missing.tilesets.push_back(set);
    map = TMXTiledMap::create(writeMap("missing", missing));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 0u);
    EXPECT_EQ(map->getLayerNum(), 1);
}

TEST_F(TMXTiledMapTest, AMissingMapIsNamedInOneLine)
{
    const std::function<Node*(const std::string&)> makers[] = {
        [](const std::string& name) { return TMXTiledMap::create(name); },
        [](const std::string& name) { return experimental::TMXTiledMap::create(name); },
    };
    for (const auto& make : makers) {
        logCapture->clear();
        EXPECT_EQ(make("maps/absent.tmx"), nullptr);
        EXPECT_EQ(logCapture->lines(),
                  (std::vector<std::string>{"TMX: map \"maps/absent.tmx\" refused: no such file in the search paths"}));
    }
}

TEST_F(TMXTiledMapTest, ABatchLayerHoldsAtMostOneAtlasOfTiles)
{
    const int side = 130; // 16,900 tiles
    TMXTiledMap* map =
        TMXTiledMap::create(writeMap("big", oneLayer(side, side, std::vector<std::uint32_t>(side * side, 1))));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getChildrenCount(), 0u);
    EXPECT_TRUE(loggedContaining("a batch holds at most"));
}

// The fast map shows at most its bound of tiles over all layers: a layer
// that would pass it gets no node (it still counts in the numbering), the
// layers after it are counted on.
TEST_F(TMXTiledMapTest, TheFastMapHoldsAtMostItsBoundOfTiles)
{
    EXPECT_EQ(experimental::TMXTiledMap::getMaxTiles(), experimental::TMXTiledMap::kDefaultMaxTiles);
    // At the default: one full layer of 1024 x 1024 tiles, then one tile more.
    const int side = 1024;
    TmxMap big =
        oneLayer(side, side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 1), TmxEncoding::Zlib);
    big.layers[0].name = "full";
    big.layers.push_back(big.layers[0]);
    big.layers[1].name = "one more";
    std::fill(big.layers[1].gids.begin(), big.layers[1].gids.end(), 0u);
    big.layers[1].gids[5] = 2;
    experimental::TMXTiledMap* map = experimental::TMXTiledMap::create(writeMap("big", big));
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->getLayer("full"), nullptr);
    EXPECT_EQ(map->getLayer("one more"), nullptr);
    EXPECT_TRUE(loggedContaining("layer \"one more\" refused: its 1 tiles take the map past 1048576 tiles "
                                 "(1048576 in the layers before it)"));

    // A smaller bound: the second layer would pass it, the third fits.
    experimental::TMXTiledMap::setMaxTiles(5);
    TmxMap three = oneLayer(2, 2, {1, 2, 3, 0});
    three.layers.push_back(three.layers[0]);
    three.layers.push_back(three.layers[0]);
    three.layers[0].name = "first";
    three.layers[1].name = "second";
    three.layers[2].name = "third";
    three.layers[2].gids = {0, 0, 4, 5};
    map = experimental::TMXTiledMap::create(writeMap("three", three));
    experimental::TMXTiledMap::setMaxTiles(0);
    EXPECT_EQ(experimental::TMXTiledMap::getMaxTiles(), experimental::TMXTiledMap::kDefaultMaxTiles);
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->getLayer("first"), nullptr);
    EXPECT_EQ(map->getLayer("second"), nullptr);
    ASSERT_NE(map->getLayer("third"), nullptr);
    EXPECT_EQ(map->getLayer("third")->getTag(), 2);
    show(map);
    EXPECT_EQ(map->getLayer("first")->getVisibleQuadCount() + map->getLayer("third")->getVisibleQuadCount(), 5);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(8, 8), fixtures::tmxTileColor(3), 3)) << std::hex << pixelAt(8, 8);
}

TEST_F(TMXTiledMapTest, TheFastLayerDrawsOnlyTheCellsInView)
{
    // 150 x 120 cells of 16 points: 2,400 x 1,920 points, 18,000 quads in
    // two blocks of 16-bit indices.
    const int W = 150, H = 120;
    std::vector<std::uint32_t> gids(static_cast<std::size_t>(W * H));
    for (std::size_t i = 0; i < gids.size(); ++i)
        gids[i] = static_cast<std::uint32_t>(i % 8 + 1);
    experimental::TMXTiledMap* map = experimental::TMXTiledMap::create(writeMap("wide", oneLayer(W, H, gids)));
    ASSERT_NE(map, nullptr);
    experimental::TMXLayer* layer = map->getLayer("layer");
    show(map);
    // The window shows 16 x 16 cells of the bottom-left corner, give or
    // take a row and column of tiles reaching in.
    EXPECT_GT(layer->getVisibleQuadCount(), 16 * 16 - 1);
    EXPECT_LT(layer->getVisibleQuadCount(), 19 * 19);
    auto colourOf = [&](int x, int y) { return fixtures::tmxTileColor(static_cast<int>(gids[x + y * W]) - 1); };
    // Cell (0, H - 1) has its corner at the origin.
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(8, 8), colourOf(0, H - 1), 3));

    // Scroll so that cells of the first rows (quads of the first block) and
    // of the last rows (the second block) are in view.
    map->setPosition(-100 * 16, -(H - 10) * 16);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(8, 8), colourOf(100, 9), 3)) << std::hex << pixelAt(8, 8);
    map->setPosition(-100 * 16, 0);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(24, 40), colourOf(101, H - 3), 3)) << std::hex << pixelAt(24, 40);

    // A cell turned into a sprite leaves the quads; its number stays.
    const int before = layer->getVisibleQuadCount();
    Sprite* sprite = layer->getTileAt(Vec2(101, H - 3));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getPosition(), layer->getPositionAt(Vec2(101, H - 3)));
    runFrames(1);
    EXPECT_EQ(layer->getVisibleQuadCount(), before - 1);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(101, H - 3)), gids[101 + (H - 3) * W]);
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(24, 40), colourOf(101, H - 3), 3));
    EXPECT_EQ(layer->getChildrenCount(), 1u);
    layer->removeTileAt(Vec2(101, H - 3));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getTileGIDAt(Vec2(101, H - 3)), 0u);
}

} // namespace
} // namespace e2d
