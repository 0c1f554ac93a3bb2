/*
 * Checks that a map layer decodes encoded map bytes and answers walkability, see-through, area and
 * coordinate queries from them. The tests take the small map of sampleSpec, alter fields where
 * needed, encode it with encodeMap and load it from memory through loadInto or from a temporary
 * folder. Within a test, later expectations build on the flags, switches and area states set
 * before them, so the order of the calls matters. The last test also changes the shared FileUtils
 * instance and resource root, and resets both at its end.
 */
#include "game/world/MapFileFixture.h"

#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/TempTree.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace e2d;

namespace {

// Callers pass temporary strings, so the layer must be done with the bytes when this returns.
bool loadInto(MapBackgroundLayer& layer, const std::string& bytes)
{
    return layer.loadMapBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "generated");
}

// Packs a cell: bit 0 is see-through, bits 1 to 7 the state, bits 8 to 15 the area. State 6 in
// area 3 gives 768 + 12 = 780. A state above 127 would spill into the area bits.
uint16_t cellValue(int state, int area, bool alpha)
{
    return static_cast<uint16_t>((area << 8) | (state << 1) | (alpha ? 1 : 0));
}

// A 6 x 4 map: row 0 states 0..5, row 1 state 6 and 7 and area cells, row 2
// see-through cells; area 3 non-PK, area 4 PK.
mapfx::MapSpec sampleSpec()
{
    mapfx::MapSpec spec;
    spec.logicWidth = 6;
    spec.logicHeight = 4;
    spec.pixesWidth = 300;
    spec.pixesHeight = 136;
    // Cells are appended row by row, so their order here fixes their coordinates: the ninth one,
    // index 8, is read back as (2, 1) because 1 * 6 + 2 = 8.
    for (int s = 0; s < 6; ++s)
        spec.cells.push_back(cellValue(s, 0, false));
    spec.cells.push_back(cellValue(6, 0, false));
    spec.cells.push_back(cellValue(7, 0, false));
    spec.cells.push_back(cellValue(6, 3, false));
    spec.cells.push_back(cellValue(0, 3, false));
    spec.cells.push_back(cellValue(6, 4, false));
    spec.cells.push_back(cellValue(0, 0, false));
    // This is cell (0, 2), the thirteenth of 24; the other eleven are not written and must read as
    // 0.
    spec.cells.push_back(cellValue(0, 0, true));
    spec.areas = {{3, 0}, {4, 1}, {5, 2}};
    return spec;
}

TEST(MapBackgroundLayerTest, LoadsHeaderRunsAndAreas)
{
    // Version 6 carries four more bytes after the version number, so equal results for both show
    // that the reader steps over them.
    for (int16_t version : {5, 6}) {
        SCOPED_TRACE(version);
        mapfx::MapSpec spec = sampleSpec();
        spec.version = version;
        MapBackgroundLayer layer;
        ASSERT_TRUE(loadInto(layer, mapfx::encodeMap(spec)));
        EXPECT_EQ(layer.getVersion(), version);
        EXPECT_EQ(layer.getLogicWidth(), 6);
        EXPECT_EQ(layer.getLogicHeight(), 4);
        EXPECT_EQ(layer.getPixesWidth(), 300);
        EXPECT_EQ(layer.getPixesHeight(), 136);
        EXPECT_EQ(layer.getTileWidth(), 256);
        EXPECT_EQ(layer.getCellValue(2, 1), cellValue(6, 3, false));
        // Runs covering fewer cells leave the rest 0.
        EXPECT_EQ(layer.getCellValue(5, 3), 0);
        EXPECT_FALSE(layer.getAreaPk(3));
        EXPECT_TRUE(layer.getAreaPk(4));
        EXPECT_FALSE(layer.getAreaPk(5)) << "only the byte 1 means PK";
        EXPECT_TRUE(layer.getAreaPk(99)) << "an unlisted area is PK";
    }
}

TEST(MapBackgroundLayerTest, WalkabilityStateAndAlpha)
{
    MapBackgroundLayer layer;
    ASSERT_TRUE(loadInto(layer, mapfx::encodeMap(sampleSpec())));
    struct Case {
        int x, y;
        bool blocked;
        int state;
    };
    // The expected state is the cell value without its lowest bit, so the area stays in it: 780 >>
    // 1 = 390 = (3 << 7) | 6. States 6 and 7 block while 5 does not, and a cell outside the grid
    // counts as blocked with state 1.
    const Case cases[] = {
        {0, 0, false, 0},      {5, 0, false, 5}, {0, 1, true, 6}, {1, 1, true, 7}, {2, 1, true, (3 << 7) | 6},
        {3, 1, false, 3 << 7}, {-1, 0, true, 1}, {6, 0, true, 1}, {0, 4, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(layer.getLogicBlock(c.x, c.y), c.blocked);
        EXPECT_EQ(layer.getLogicState(c.x, c.y), c.state);
    }
    EXPECT_FALSE(layer.posIsInMap(6, 0));
    EXPECT_FALSE(layer.posIsInMap(-1, 0));
    EXPECT_TRUE(layer.posIsInMap(5, 3));

    // Area states decide once checking is on; areas not recorded keep the cell's rule.
    layer.setAreaBlockState(3, false);
    EXPECT_FALSE(layer.getLogicBlock(2, 1));
    EXPECT_TRUE(layer.getLogicBlock(4, 1)) << "area 4 has no recorded state";
    layer.setAreaBlockState(3, true);
    EXPECT_TRUE(layer.getLogicBlock(3, 1));

    EXPECT_TRUE(layer.checkCellIsAlpha(0, 2, false));
    EXPECT_FALSE(layer.checkCellIsAlpha(1, 2, true));
    EXPECT_FALSE(layer.checkCellIsAlpha(9, 9, true));
    // With the last argument true, a flag one or two rows further down makes a cell see-through as
    // well: the flag at row 2 serves rows 1 and 0, but not row 2 itself.
    layer.setGhostBlock(1, 2, MapBackgroundLayer::kFlagOther);
    EXPECT_TRUE(layer.checkCellIsAlpha(1, 0, true));
    EXPECT_TRUE(layer.checkCellIsAlpha(1, 1, true));
    EXPECT_FALSE(layer.checkCellIsAlpha(1, 1, false));
    EXPECT_FALSE(layer.checkCellIsAlpha(1, 2, true)) << "y + 2 must lie inside the grid";
}

TEST(MapBackgroundLayerTest, SwitchesGateTheDynamicFlags)
{
    MapBackgroundLayer layer;
    ASSERT_TRUE(loadInto(layer, mapfx::encodeMap(sampleSpec())));
    // Row 3 holds only zero cells, so a block reported there can come from nothing but these
    // flags.
    layer.setGhostBlock(0, 3, MapBackgroundLayer::kFlagPlayer);
    layer.setGhostBlock(1, 3, MapBackgroundLayer::kFlagMonster);
    layer.setGhostBlock(2, 3, MapBackgroundLayer::kFlagOther);
    layer.setGhostBlock(-1, 3, 7); // ignored
    layer.setGhostBlock(99, 3, 7);
    struct Case {
        int switch0, switch1;
        bool player, monster, other;
    };
    // Switch 0 lets the player flag block and switch 1 the monster flag, each only at the value 1;
    // 2 leaves both off. The other flag blocks in none of these combinations.
    for (const Case& c :
         {Case{0, 0, false, false, false}, Case{1, 0, true, false, false}, Case{0, 1, false, true, false},
          Case{1, 1, true, true, false}, Case{2, 2, false, false, false}}) {
        layer.setSwitch(0, c.switch0);
        layer.setSwitch(1, c.switch1);
        EXPECT_EQ(layer.getLogicBlock(0, 3), c.player);
        EXPECT_EQ(layer.getLogicBlock(1, 3), c.monster);
        EXPECT_EQ(layer.getLogicBlock(2, 3), c.other);
    }
    // Index 8 is the last one that keeps a value; a write to 9 is dropped and reads back as 0.
    layer.setSwitch(9, 5);
    EXPECT_EQ(layer.getSwitch(9), 0);
    layer.setSwitch(8, 5);
    EXPECT_EQ(layer.getSwitch(8), 5);
    layer.resetMapBlockBySprite();
    EXPECT_EQ(layer.getDynamicFlags(0, 3), 0);

    // Opens cell (2, 1), so that finding it blocked after the map change proves the recorded state
    // was dropped.
    layer.setAreaBlockState(3, false);
    layer.changeMapAndResNotChange("m2", "Second");
    EXPECT_EQ(layer.getMapID(), "m2");
    EXPECT_EQ(layer.getSwitch(8), 0);
    EXPECT_TRUE(layer.getLogicBlock(2, 1)) << "area states are forgotten";
    EXPECT_TRUE(layer.needsRedraw());
}

TEST(MapBackgroundLayerTest, CellPixelConversions)
{
    MapBackgroundLayer layer;
    ASSERT_TRUE(loadInto(layer, mapfx::encodeMap(sampleSpec())));
    struct Case {
        int x, y;
        float px, py;
    };
    // Cells are 50 by 34 pixels and pixel y grows upwards from the bottom, so a position is the
    // cell's top-left corner: cell (5, 3) gives x = 250 and y = 136 - 3 * 34 = 34.
    for (const Case& c : {Case{0, 0, 0, 136}, Case{1, 0, 50, 136}, Case{0, 1, 0, 102}, Case{5, 3, 250, 34}}) {
        const e2d::Vec2 p = layer.logicPos2PixesPos(c.x, c.y);
        EXPECT_EQ(p, e2d::Vec2(c.px, c.py));
        EXPECT_EQ(layer.pixesPos2LogicPos(p.x, p.y), e2d::Vec2(float(c.x), float(c.y)));
        // The cell centre maps back to the cell too.
        EXPECT_EQ(layer.pixesPos2LogicPos(p.x + 25, p.y - 17), e2d::Vec2(float(c.x), float(c.y)));
    }
    // Unsigned pixel arithmetic: a cell below the map wraps, as the map tools expect.
    EXPECT_EQ(layer.logicPos2PixesPos(0, 5).y, static_cast<float>(uint32_t(136) - 170u));
    // The division truncates towards zero instead of rounding down: -10 / 50 gives 0, and (136 -
    // 200) / 34, about -1.9, gives -1.
    EXPECT_EQ(layer.pixesPos2LogicPos(-10, 200), e2d::Vec2(0, -1));
    // The quotient is far beyond the range of an int, so the truncation has to stay in floating
    // point.
    EXPECT_EQ(layer.pixesPos2LogicPos(3e38f, 0).x, std::trunc(3e38f / 50.0f));
}

TEST(MapBackgroundLayerTest, MalformedFilesAreRefused)
{
    MapBackgroundLayer layer;
    EXPECT_FALSE(layer.loadMapBytes(nullptr, 0, "empty"));

    // The cell count is 3.6 billion although the file stays tiny, so the size must be refused from
    // the header, not from the data.
    mapfx::MapSpec huge = sampleSpec();
    huge.logicWidth = 60000;
    huge.logicHeight = 60000;
    EXPECT_FALSE(loadInto(layer, mapfx::encodeMap(huge)));

    mapfx::MapSpec flat = sampleSpec();
    flat.logicHeight = 0;
    EXPECT_FALSE(loadInto(layer, mapfx::encodeMap(flat)));

    mapfx::MapSpec noTiles = sampleSpec();
    noTiles.tileWidth = 0;
    EXPECT_FALSE(loadInto(layer, mapfx::encodeMap(noTiles)));

    mapfx::MapSpec overflow = sampleSpec();
    // Equal cells merge, so this is a single run of 25 for a grid of 24: one cell too many is
    // enough for a refusal.
    overflow.cells.assign(6 * 4 + 1, 0);
    EXPECT_FALSE(loadInto(layer, mapfx::encodeMap(overflow)));
    EXPECT_FALSE(layer.hasGrid()) << "a refused file leaves no grid";

    // Truncated inside the runs: what is missing reads as zeros.
    std::string bytes = mapfx::encodeMap(sampleSpec());
    // The area table takes 2 + 3 * 2 = 8 bytes, so cutting 12 also removes the last run and the
    // length byte of the one before. Area 3 is then unlisted and reads as PK.
    bytes.resize(bytes.size() - 12);
    ASSERT_TRUE(loadInto(layer, bytes));
    EXPECT_TRUE(layer.getAreaPk(3));

    // A forged run count past the end of the bytes ends with the bytes.
    std::string forged = mapfx::encodeMap(sampleSpec());
    // Without the extra version 6 bytes, the run count sits at bytes 15 to 18, low byte first;
    // these two are its high bytes. Cutting at 24 leaves five bytes of runs, one whole run and
    // part of a second.
    forged[17] = '\x7f';
    forged[18] = '\x7f';
    EXPECT_TRUE(loadInto(layer, forged.substr(0, 24)));
}

TEST(MapBackgroundLayerTest, InitMapReadsThroughTheSearchPaths)
{
    e2d::test::TempTree tree;
    tree.makeDir("res/map");
    tree.write("res/map/m7.mapo", mapfx::encodeMap(sampleSpec()));
    // The root is set before the old instance is dropped, and the search path is added afterwards
    // because it belongs to the new instance.
    e2d::FileUtilsLinux::setResourceRoot(tree.root());
    e2d::FileUtils::destroyInstance();
    e2d::FileUtils::getInstance()->addSearchPath("res/");

    std::unique_ptr<WorldMap> map = MapLayerWorldMap::load("1001", "Town", "m7");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapID(), "1001");
    EXPECT_EQ(map->getResName(), "m7");
    EXPECT_EQ(map->getLogicWidth(), 6);
    EXPECT_EQ(map->logicPos2PixesPos(1, 1), e2d::Vec2(50, 102));
    ASSERT_NE(MapLayerWorldMap::layerOf(map.get()), nullptr);
    EXPECT_EQ(MapLayerWorldMap::layerOf(map.get())->getMapName(), "Town");
    EXPECT_EQ(MapLayerWorldMap::load("1002", "Nowhere", "missing"), nullptr);

    MapBackgroundLayer layer;
    EXPECT_FALSE(layer.InitMap("1002", "Nowhere", "missing"));
    // The resource name is kept even when loading fails, so a name alone does not mean that a map
    // is loaded.
    EXPECT_EQ(layer.getResName(), "missing");

    // Names from the server are parts of file names: none may leave its folder.
    tree.write("res/m8.mapo", mapfx::encodeMap(sampleSpec()));
    EXPECT_FALSE(layer.InitMap("1003", "Up", "../m8"));
    EXPECT_FALSE(layer.InitMap("../1003", "Up", "m7"));
    EXPECT_TRUE(layer.InitMap("1003", "Here", "m7"));

    e2d::FileUtils::destroyInstance();
    e2d::FileUtilsLinux::setResourceRoot("res/");
}

} // namespace
