// The TMX reader: every data encoding, the map, layer, object and property
// records, external tile sets, tile rectangles, and the refusal of
// malformed maps with a log line.

#include "2d/tilemaps/TMXMapInfo.h"
#include "2d/tilemaps/TMXLayerInfo.h"
#include "2d/tilemaps/TMXObjectGroup.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "fixtures/TmxFixtures.h"
#include "fuzz/2d/TmxMapFuzz.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using fixtures::TmxEncoding;
using fixtures::TmxMap;

// Gives each test below a captured log and a temporary folder, and drops what the test left in the
// autorelease pool. The tests share one path: describe a small map as a TmxMap, turn it into TMX
// text with fixtures::tmx, sometimes edit that text to get what the fixture cannot write, read it
// through TMXMapInfo::createWithXML or create, then compare the records and the captured lines.
// Tests that go through several cases clear the log before each, so that a line from one case
// cannot satisfy or fail the next.
class TMXMapInfoTest : public testing::Test {
protected:
    // The capture sits in an optional so that it starts and ends at chosen moments: here before
    // the test body, and in TearDown before the pool is emptied.
    void SetUp() override { logCapture.emplace(); }
    void TearDown() override
    {
        // The capture ends first, so that whatever is logged while the pool lets its objects go is
        // no longer collected.
        logCapture.reset();
        // The tests do not release the infos they are given, so the pool is emptied by hand here.
        // An info and its layers may be used up to this point and no later.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // A 3 x 2 map with one tile set and one layer as large as the map. The gids run row by row: by
    // default 1, 2 and an empty cell (0) in the first row, then 3, tile 5 with the horizontal flip
    // bit (0x80000000) and 6 in the second. The sizes do not follow the list, so a caller passing
    // a number of gids other than six must set the map's and the layer's size itself.
    static TmxMap smallMap(TmxEncoding encoding, std::vector<std::uint32_t> gids = {1, 2, 0, 3, 0x80000005u, 6})
    {
        TmxMap map;
        map.width = 3;
        map.height = 2;
        map.encoding = encoding;
        map.tilesets.push_back(fixtures::TmxTileset());
        fixtures::TmxLayer layer;
        layer.width = 3;
        layer.height = 2;
        layer.gids = std::move(gids);
        map.layers.push_back(layer);
        return map;
    }

    bool loggedContaining(const std::string& text) const { return logCapture->contains(text); }

    std::optional<test::LogCapture> logCapture;
    test::TempTree tree;
};

// Copies a layer's tiles into a vector that can be compared as a whole. A layer whose data was
// refused has a null _tiles and gives an empty vector, so a comparison with expected tiles fails
// with a readable difference instead of reading through null.
std::vector<std::uint32_t> tilesOf(const TMXLayerInfo* layer)
{
    if (!layer->_tiles)
        return {};
    return std::vector<std::uint32_t>(layer->_tiles, layer->_tiles + layer->getTileCount());
}

// The same six gids are written in every encoding the fixture knows and must come back bit for
// bit, with nothing lost to byte order, sign or decimal reading.
TEST_F(TMXMapInfoTest, EveryEncodingGivesTheSameTiles)
{
    // The last two gids have high bits set: 0x80000005 is tile 5 flipped horizontally, 0xE0000006
    // is tile 6 with the horizontal, vertical and diagonal flags together. As both are above
    // 0x7FFFFFFF, reading them as signed 32-bit numbers would spoil them.
    const std::vector<std::uint32_t> gids = {1, 2, 0, 3, 0x80000005u, 0xE0000006u};
    for (TmxEncoding encoding : fixtures::allTmxEncodings()) {
        SCOPED_TRACE(fixtures::tmxEncodingName(encoding));
        TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(smallMap(encoding, gids)), "");
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getLayers().size(), 1u);
        EXPECT_EQ(tilesOf(info->getLayers().at(0)), gids);
        // Once the map is read, the reader must have stopped collecting element text, also for the
        // encoding that has no text in its data element.
        EXPECT_FALSE(info->isStoringCharacters());
    }
}

// The encoding belongs to each data element and not to the map, so what the first layer sets must
// not be carried into the second.
TEST_F(TMXMapInfoTest, LayersMayMixEncodings)
{
    TmxMap map = smallMap(TmxEncoding::Gzip);
    std::string text = fixtures::tmx(map);
    // A second layer in csv after a gzip one is read as csv.
    const std::string csvLayer = "<layer name=\"b\" width=\"3\" height=\"2\">" +
                                 fixtures::tmxData({9, 8, 7, 6, 5, 4}, TmxEncoding::Csv) + "</layer>";
    // TmxMap holds one encoding for all its layers, so the csv layer is put into the finished
    // text, just before the map's closing tag.
    text.insert(text.find("</map>"), csvLayer);
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers().size(), 2u);
    EXPECT_EQ(tilesOf(info->getLayers().at(1)), (std::vector<std::uint32_t>{9, 8, 7, 6, 5, 4}));
    // The flags gather over all layers: the gzip layer gives Base64 and Gzip, the csv layer adds
    // CSV, and reading the second does not wipe those of the first.
    EXPECT_EQ(info->getLayerAttribs(),
              TMXLayerAttribNone | TMXLayerAttribBase64 | TMXLayerAttribGzip | TMXLayerAttribCSV);
}

// Two tables: first the map's orientation and stagger attributes with their defaults, then a
// layer's visibility, opacity and offset.
TEST_F(TMXMapInfoTest, MapAndLayerAttributes)
{
    struct Case {
        const char* name;
        std::string orientation;
        std::string attributes;
        int orientationValue, axis, index, side;
        // staggerStated tells a map that says how it is staggered from one that merely ends up
        // with the default values; "staggered, neither" and an explicit y and even give the same
        // axis and index and differ only here.
        bool staggerStated;
    };
    // The starting values are axis y and index even. Either attribute with a known value makes the
    // stagger stated, while "z" and "third" count as not given. The hexagon's side is cut to a
    // whole number, so 6.7 is read as 6.
    const std::vector<Case> cases = {
        {"orthogonal, defaults", "orthogonal", "", TMXOrientationOrtho, TMXStaggerAxis_Y, TMXStaggerIndex_Even, 0,
         false},
        {"isometric", "isometric", "", TMXOrientationIso, TMXStaggerAxis_Y, TMXStaggerIndex_Even, 0, false},
        {"hexagonal along x, odd", "hexagonal", " staggeraxis=\"x\" staggerindex=\"odd\" hexsidelength=\"6.7\"",
         TMXOrientationHex, TMXStaggerAxis_X, TMXStaggerIndex_Odd, 6, true},
        {"staggered", "staggered", " staggeraxis=\"y\" staggerindex=\"even\"", TMXOrientationStaggered,
         TMXStaggerAxis_Y, TMXStaggerIndex_Even, 0, true},
        {"staggered, index only", "staggered", " staggerindex=\"odd\"", TMXOrientationStaggered, TMXStaggerAxis_Y,
         TMXStaggerIndex_Odd, 0, true},
        {"staggered, neither", "staggered", "", TMXOrientationStaggered, TMXStaggerAxis_Y, TMXStaggerIndex_Even, 0,
         false},
        // An axis without an index: odd, as the map editor reads it.
        {"staggered, axis only", "staggered", " staggeraxis=\"x\"", TMXOrientationStaggered, TMXStaggerAxis_X,
         TMXStaggerIndex_Odd, 0, true},
        {"hexagonal, axis only", "hexagonal", " staggeraxis=\"y\" hexsidelength=\"4\"", TMXOrientationHex,
         TMXStaggerAxis_Y, TMXStaggerIndex_Odd, 4, true},
        {"unknown values change nothing", "oblique", " staggeraxis=\"z\" staggerindex=\"third\"", TMXOrientationOrtho,
         TMXStaggerAxis_Y, TMXStaggerIndex_Even, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TmxMap map = smallMap(TmxEncoding::Csv);
        map.orientation = c.orientation;
        map.attributes = c.attributes;
        TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getOrientation(), c.orientationValue);
        EXPECT_EQ(info->getStaggerAxis(), c.axis);
        EXPECT_EQ(info->getStaggerIndex(), c.index);
        EXPECT_EQ(info->isStaggerStated(), c.staggerStated);
        EXPECT_EQ(info->getHexSideLength(), c.side);
        // The map's size is counted in tiles, the tile size in pixels.
        EXPECT_EQ(info->getMapSize(), Size(3, 2));
        EXPECT_EQ(info->getTileSize(), Size(16, 16));
    }

    struct LayerCase {
        std::string attributes;
        bool visible;
        int opacity;
    };
    // Both "0" and "false" hide a layer. Opacity goes from the range 0 to 1 to the range 0 to 255
    // and is cut, not rounded: 0.5 x 255 = 127.5 gives 127. Without the attribute it is 255.
    for (const LayerCase& c : std::vector<LayerCase>{{"", true, 255},
                                                     {" visible=\"0\"", false, 255},
                                                     {" visible=\"false\" opacity=\"0.5\"", false, 127},
                                                     {" visible=\"1\" opacity=\"0\"", true, 0}}) {
        SCOPED_TRACE(c.attributes);
        TmxMap map = smallMap(TmxEncoding::Csv);
        // The offset is added in every case, one part of it negative, to show that it is kept as
        // written, in tiles and with its sign.
        map.layers[0].attributes = c.attributes + " x=\"2\" y=\"-1\"";
        TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
        ASSERT_NE(info, nullptr);
        const TMXLayerInfo* layer = info->getLayers().at(0);
        EXPECT_EQ(layer->_visible, c.visible);
        EXPECT_EQ(layer->_opacity, c.opacity);
        EXPECT_EQ(layer->_offset, Vec2(2, -1));
    }
}

// One map carries properties at every level, so that each set must end up at its own record: map,
// layer, tile, object group and object.
TEST_F(TMXMapInfoTest, PropertiesObjectsAndPoints)
{
    TmxMap map = smallMap(TmxEncoding::Csv);
    // Only the map grows; the layer stays 3 x 2, which the reader accepts. With tiles 32 high the
    // map is 10 x 32 = 320 pixels high, the figure from which object heights are counted below.
    map.height = 10; // objects count y from a 10-tile-high map
    map.tileHeight = 32;
    map.layers[0].body = "  <properties><property name=\"p\" value=\"first\"/><property name=\"p\" value=\"second\"/>"
                         "<property name=\"bare\"/></properties>\n";
    map.tilesets[0].body =
        "  <tile id=\"2\"><properties><property name=\"kind\" value=\"water\"/></properties></tile>\n";
    map.head = " <properties><property name=\"author\" value=\"me\"/><property name=\"author\" value=\"you\"/>"
               "</properties>\n";
    map.tail = R"(
 <objectgroup name="things" x="2" y="0">
  <properties><property name="g" value="1"/></properties>
  <object name="door" type="exit" x="12.5" y="40" width="20" height="30">
   <properties><property name="to" value="a"/><property name="to" value="b"/></properties>
  </object>
  <object x="0" y="0"><polygon points="0,0 10,0 10,10"/></object>
  <object name="path" x="1" y="1"><polyline points="1,2  3,4"/></object>
 </objectgroup>
)";
    TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
    ASSERT_NE(info, nullptr);
    ValueMap& layerProperties = info->getLayers().at(0)->getProperties();
    // Where a name is given twice, the properties of a layer and of the map keep the first value,
    // unlike those of an object further down.
    EXPECT_EQ(layerProperties["p"].asString(), "first");
    // A property without a value attribute is kept under its name as a null value.
    EXPECT_TRUE(layerProperties["bare"].isNull());
    EXPECT_EQ(info->getProperties().at("author").asString(), "me");
    // Tile properties are keyed by first GID + id.
    ASSERT_EQ(info->getTileProperties().count(3), 1u);
    // The tile set starts at GID 1 and the tile has id 2, which makes the key 1 + 2 = 3.
    EXPECT_EQ(info->getTileProperties().at(3).asValueMap().at("kind").asString(), "water");

    ASSERT_EQ(info->getObjectGroups().size(), 1u);
    TMXObjectGroup* group = info->getObjectGroups().at(0);
    EXPECT_EQ(group->getGroupName(), "things");
    // Only the tile height was changed above, so tiles are still 16 wide and x="2" becomes 2 x 16
    // = 32 pixels.
    EXPECT_EQ(group->getPositionOffset(), Vec2(32, 0)); // x in tiles
    EXPECT_EQ(group->getProperty("g").asString(), "1");
    EXPECT_TRUE(group->getProperty("absent").isNull());
    const ValueMap door = group->getObject("door");
    EXPECT_EQ(door.at("type").asString(), "exit");
    // The object's x of 12.5 is cut to 12 before the group's offset of 32 is added.
    EXPECT_FLOAT_EQ(door.at("x").asFloat(), 44.0f);         // 32 + 12
    // TMX counts y downwards from the top, the engine upwards from the bottom, so the object's
    // lower edge is 320 - 40 - 30 = 250.
    EXPECT_FLOAT_EQ(door.at("y").asFloat(), 320 - 40 - 30); // map height - y - height
    EXPECT_FLOAT_EQ(door.at("width").asFloat(), 20.0f);
    EXPECT_EQ(door.at("to").asString(), "b"); // objects keep the last definition
    // An object without a name answers to the empty name.
    const ValueMap unnamed = group->getObject("");
    ASSERT_EQ(unnamed.count("points"), 1u);
    const ValueVector& points = unnamed.at("points").asValueVector();
    ASSERT_EQ(points.size(), 3u);
    // The second point is "10,0": its x gets the group's offset, 32 + 10 = 42.
    EXPECT_EQ(points[1].asValueMap().at("x").asInt(), 42);
    // The y of a point stays as written, 10; it is not turned round against the map's height as an
    // object's y is.
    EXPECT_EQ(points[2].asValueMap().at("y").asInt(), 10);
    // Two spaces in a row give an empty point.
    const ValueMap path = group->getObject("path");
    const ValueVector& line = path.at("polylinePoints").asValueVector();
    // "1,2  3,4" is split at each single space into "1,2", an empty piece and "3,4". The empty
    // piece keeps its place as an empty map, so whoever goes through the points must expect
    // entries without x and y.
    ASSERT_EQ(line.size(), 3u);
    EXPECT_TRUE(line[1].asValueMap().empty());
}

// The rules for the white space and the surplus that hand-edited or differently written data may
// hold: what adds a tile, what adds none, and what reads as 0.
TEST_F(TMXMapInfoTest, CsvAndPlainTilesEdgeCases)
{
    std::string text = fixtures::tmx(smallMap(TmxEncoding::Csv));
    const std::size_t begin = text.find("<data");
    // "</data>" is 7 characters long, so end lies just past the closing tag and the whole element
    // is exchanged, its attributes included.
    const std::size_t end = text.find("</data>") + 7;
    // Blank lines and a trailing comma add no tile.
    text.replace(begin, end - begin, "<data encoding=\"csv\">\n1,2,\n 3,4,\r\n5,6\n   </data>");
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "");
    ASSERT_NE(info, nullptr);
    // Six values come out, though the text also has a Windows line end, a blank before the 3 and a
    // last line of nothing but blanks. Any of these counted as a tile would make seven, and too
    // many tiles refuse the layer.
    EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));

    // Only blank lines are dropped: blanks after the last comma of a row are
    // a piece of their own, read as 0.
    for (const char* data : {"<data encoding=\"csv\">1,2,\n3,  ,5,6\n  </data>",
                             "<data encoding=\"csv\">\n1,2,3,\n \t \n0,5,6\n</data>"}) {
        SCOPED_TRACE(data);
        std::string blanks = fixtures::tmx(smallMap(TmxEncoding::Csv));
        const std::size_t from = blanks.find("<data");
        blanks.replace(from, blanks.find("</data>") + 7 - from, data);
        info = TMXMapInfo::createWithXML(blanks, "");
        ASSERT_NE(info, nullptr);
        // Both texts give the same tiles for different reasons. In the first, the two blanks
        // between the commas after 3 are the fourth tile, read as 0. In the second, the line of
        // blanks and a tab is dropped and the 0 is the one written on the next line; were that
        // line kept, there would be seven tiles.
        EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 3, 0, 5, 6}));
    }
    // The last row of a 2 x 2 layer, "3," and then blanks.
    TmxMap square = smallMap(TmxEncoding::Csv, {1, 2, 3, 4});
    // All four sizes change together, so that the reader asks for 2 x 2 = 4 tiles.
    square.width = square.height = square.layers[0].width = square.layers[0].height = 2;
    std::string blankEnd = fixtures::tmx(square);
    // The blanks stand after a comma on a row that also holds the 3, so this is no blank line:
    // they are the fourth tile, read as 0. Dropped, they would leave three tiles and the layer
    // would be refused.
    blankEnd.replace(blankEnd.find("1,2,3,4"), 7, "1,2,\n3,  ");
    info = TMXMapInfo::createWithXML(blankEnd, "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 3, 0}));

    // Plain tiles beyond width x height are ignored.
    std::string plain = fixtures::tmx(smallMap(TmxEncoding::Xml));
    // The two tiles go in before the closing tag and so come seventh and eighth. The layer is full
    // after six and keeps its tiles, where csv data with a seventh value is refused.
    plain.insert(plain.find("  </data>"), "<tile gid=\"99\"/><tile gid=\"98\"/>");
    info = TMXMapInfo::createWithXML(plain, "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 0, 3, 0x80000005u, 6}));
}

// A tile set file does not say where its GIDs start, because several maps may use it at different
// places. The map's reference supplies the number, and it must be in force while the file itself
// is read.
TEST_F(TMXMapInfoTest, ExternalTilesetsTakeTheirFirstGidFromTheMap)
{
    fixtures::TmxTileset external;
    external.name = "outside";
    external.tileWidth = 8;
    external.tileHeight = 8;
    external.spacing = 2;
    external.body = " <tile id=\"0\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>\n";
    tree.write("sets/outside.tsx", fixtures::tmxTilesetFile(external));
    // The first two cells draw from the external set, whose GIDs start at 11, and the last from
    // the map's own, which starts at 1.
    TmxMap map = smallMap(TmxEncoding::Csv, {11, 12, 0, 0, 0, 1});
    fixtures::TmxTileset reference;
    reference.firstGid = 11;
    reference.source = "sets/outside.tsx";
    map.tilesets.push_back(reference);
    tree.write("map.tmx", fixtures::tmx(map));

    // The map is read from a file here because the tile set's relative name needs the map's folder
    // to be found.
    TMXMapInfo* info = TMXMapInfo::create(tree.path("map.tmx"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 2u);
    TMXTilesetInfo* set = info->getTilesets().at(1);
    EXPECT_EQ(set->_name, "outside");
    EXPECT_EQ(set->_firstGid, 11u);
    EXPECT_EQ(set->_spacing, 2);
    EXPECT_EQ(set->_tileSize, Size(8, 8));
    // Two forms of the image's name are kept: the one written in the tile set file, and below it
    // the path it was resolved to.
    EXPECT_EQ(set->_originSourceImage, "tiles.png");
    EXPECT_EQ(set->_sourceImage, tree.path("sets/tiles.png")); // beside its tile set file
    EXPECT_EQ(info->getExternalTilesetFileName(), "sets/outside.tsx");
    // Tile id 0 under first GID 11 gives key 11. The key is made while the tile set file is being
    // read, so this fails if the map's number is applied only afterwards.
    EXPECT_EQ(info->getTileProperties().count(11), 1u);
}

// A map or tile set file that cannot be had (no search path holds it, or
// what is there is no regular file, is empty or is no XML) is one line
// naming it and why, and nothing after it.
TEST_F(TMXMapInfoTest, AFileThatCannotBeReadIsOneLineNamingIt)
{
    tree.makeDir("kinds/folder");
    // Opening a FIFO for reading waits until someone writes to it, so a reader that opened the
    // file before looking at its kind would hang here instead of failing.
    ASSERT_EQ(::mkfifo(tree.path("kinds/fifo").c_str(), 0600), 0);
    // The link's target is not there, and the line has to speak of the link and its target, not
    // only of a missing file.
    ASSERT_EQ(::symlink("gone", tree.path("kinds/link").c_str()), 0);
    tree.write("kinds/empty", "");
    tree.write("kinds/notxml", "<map><layer></map>");
    const struct {
        const char* file;
        std::string why; // at its start
    } kinds[] = {
        {"kinds/fifo", "not a regular file (a FIFO)"},
        {"kinds/folder", "not a regular file (a folder)"},
        {"kinds/link", "a broken link (to 'gone', which does not exist)"},
        {"kinds/empty", "the file is empty"},
        {"kinds/notxml", "not well-formed XML: "},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        logCapture->clear();
        // A map file that cannot be read gives no info at all. The same file as a tile set,
        // further down, costs the map only that tile set.
        EXPECT_EQ(TMXMapInfo::create(tree.path(kind.file)), nullptr);
        ASSERT_EQ(logCapture->size(), 1u) << testing::PrintToString(logCapture->lines());
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the text. What follows is left open, such as the XML reader's own words
        // after "not well-formed XML: ".
        EXPECT_EQ(logCapture->line(0).rfind("TMX: map \"" + tree.path(kind.file) + "\" refused: " + kind.why, 0), 0u)
            << logCapture->line(0);

        // The same file as a map's external tile set.
        logCapture->clear();
        TmxMap map = smallMap(TmxEncoding::Csv);
        fixtures::TmxTileset reference;
        reference.firstGid = 11;
        reference.source = kind.file;
        map.tilesets.push_back(reference);
        tree.write("map.tmx", fixtures::tmx(map));
        // The map itself is sound and still loads; exactly one line tells of the tile set it goes
        // without.
        ASSERT_NE(TMXMapInfo::create(tree.path("map.tmx")), nullptr);
        ASSERT_EQ(logCapture->size(), 1u) << testing::PrintToString(logCapture->lines());
        EXPECT_EQ(logCapture->line(0).rfind("TMX: " + tree.path("map.tmx") + ": external tile set \"" + kind.file +
                                                "\" could not be read: " + kind.why,
                                            0),
                  0u)
            << logCapture->line(0);
    }
}

// A map or tile set file that no search path holds is named as the map
// gave it, in one line.
TEST_F(TMXMapInfoTest, MissingFilesAreNamed)
{
    // The name is relative and lies in no search path, so there is no full path to show and the
    // line repeats the name as it was asked for.
    EXPECT_EQ(TMXMapInfo::create("maps/absent.tmx"), nullptr);
    EXPECT_EQ(logCapture->lines(),
              (std::vector<std::string>{"TMX: map \"maps/absent.tmx\" refused: no such file in the search paths"}));

    logCapture->clear();
    TmxMap map = smallMap(TmxEncoding::Csv);
    fixtures::TmxTileset reference;
    reference.firstGid = 11;
    reference.source = "sets/absent.tsx";
    map.tilesets.push_back(reference);
    tree.write("map.tmx", fixtures::tmx(map));
    // As with unreadable tile set files, the map loads without the set. The line names the map by
    // its path and the set by its name in the map.
    ASSERT_NE(TMXMapInfo::create(tree.path("map.tmx")), nullptr);
    EXPECT_EQ(logCapture->lines(), (std::vector<std::string>{"TMX: " + tree.path("map.tmx") +
                                                             ": external tile set \"sets/absent.tsx\" "
                                                             "could not be read: no such file"}));
}

// The rectangle of a tile is worked out from its place in the set: the GID less the first GID,
// divided into column and row by the number of tiles that fit across the image.
TEST_F(TMXMapInfoTest, TileRectangles)
{
    TMXTilesetInfo set;
    set._tileSize = Size(32, 32);
    set._imageSize = Size(64, 64);
    set._firstGid = 1;
    // GID 4 less the first GID 1 is place 3. The image is 64 / 32 = 2 tiles wide, so that is
    // column 1, row 1, at 32, 32.
    EXPECT_TRUE(set.getRectForGID(4).equals(Rect(32, 32, 32, 32)));
    // The flip bits are taken off before the place is worked out; left on, they would make it an
    // enormous number.
    EXPECT_TRUE(set.getRectForGID(4 | kTMXTileHorizontalFlag).equals(set.getRectForGID(4)));
    EXPECT_EQ(set.getTileCount(), 4u);
    set._spacing = 2;
    set._margin = 1;
    set._imageSize = Size(67, 67); // 1 + 32 + 2 + 32
    // Each step is now the tile and the gap, 32 + 2 = 34, counted from the margin: 1 + 34 = 35 in
    // both directions.
    EXPECT_TRUE(set.getRectForGID(4).equals(Rect(35, 35, 32, 32)));
    EXPECT_EQ(set.getTileCount(), 4u);
    set._imageSize = Size(0, 0); // before the image is known: one row
    // With no image width there is nothing to divide by, so the tiles are taken to lie in one row:
    // GID 3 is place 2, at 1 + 2 x 34 = 69, with the margin as its y.
    EXPECT_TRUE(set.getRectForGID(3).equals(Rect(69, 1, 32, 32)));
    // A rectangle is still given for an unknown image, but no tile is counted.
    EXPECT_EQ(set.getTileCount(), 0u);
}

// Malformed input falls into two kinds. What breaks the structure or the sizes refuses the whole
// map; what breaks only a layer's data leaves the map and the layer's record, with null tiles.
TEST_F(TMXMapInfoTest, MalformedMapsAreRefusedWithALogLine)
{
    auto replaceData = [](std::string text, const std::string& data) {
        const std::size_t begin = text.find("<data");
        const std::size_t end = text.find("</data>") + 7;
        return text.replace(begin, end - begin, data);
    };
    const std::string csv = fixtures::tmx(smallMap(TmxEncoding::Csv));
    // Exchanges the first place where the text occurs in the sound map. If the fixture's output
    // changes so that it no longer occurs, find gives npos and replace throws, so a case cannot
    // quietly test the sound map instead.
    auto withAttribute = [&csv](const std::string& from, const std::string& to) {
        std::string text = csv;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // A tile takes 4 bytes, so 24 bytes are the six tiles of the 3 x 2 layer and 20 bytes are
    // five. The bytes are plain, not compressed, which is why the right number of them still fails
    // when the data element says gzip.
    const std::string sixTiles = fixtures::base64Encode(fixtures::Bytes(24, 1));
    const std::string fiveTiles = fixtures::base64Encode(fixtures::Bytes(20, 1));
    struct Case {
        const char* name;
        std::string text;
        // mapRefused chooses between the two outcomes. The log text need only occur somewhere in a
        // line; an empty one means that nothing is asked of the log.
        bool mapRefused; // otherwise only the layer's tiles are
        const char* log;
    };
    // Some values sit just past an edge. A spacing of -16 beside tiles 16 wide makes the step from
    // tile to tile 0. Data inflating to 28 bytes is more than the 24 the layer needs and is
    // reported as not inflating, while 20 bytes inflate well and are reported as too few.
    const std::vector<Case> cases = {
        {"map without width", withAttribute(" width=\"3\" height=\"2\" tilewidth", " height=\"2\" tilewidth"), true,
         "\"width\" is missing"},
        {"map with a zero tile height", withAttribute("tileheight=\"16\">\n <tileset", "tileheight=\"0\">\n <tileset"),
         true, "\"tileheight\" is missing or not positive"},
        {"layer without a size",
         withAttribute("<layer name=\"layer\" width=\"3\" height=\"2\"", "<layer name=\"layer\""), true,
         "has no positive width and height"},
        {"layers past the map's cells",
         std::string("<map width=\"2048\" height=\"2048\" tilewidth=\"8\" tileheight=\"8\">") +
             [] {
                 std::string layers;
                 // Each layer has 2048 x 2048 = 4194304 cells, so the first four make exactly
                 // 16777216, which is still allowed, and "l4" is the first to go past. No layer is
                 // too large alone; only their sum is.
                 for (int i = 0; i < 5; ++i)
                     layers += "<layer name=\"l" + std::to_string(i) + "\" width=\"2048\" height=\"2048\"/>";
                 return layers;
             }() +
             "</map>",
         true, "layer \"l4\" brings the map's layers past 16777216 cells"},
        {"a huge layer", withAttribute("<layer name=\"layer\" width=\"3\"", "<layer name=\"layer\" width=\"3000000\""),
         true, "exceeds"},
        {"tile set without a tile size", withAttribute(" tilewidth=\"16\" tileheight=\"16\">\n  <image", ">\n  <image"),
         true, "has no positive tile size"},
        {"negative spacing", withAttribute("name=\"tiles\"", "name=\"tiles\" spacing=\"-16\""), true,
         "negative spacing"},
        {"not XML", "<map width=\"3\"", true, "not well-formed"},
        {"empty text", "", true, ""},
        {"bad base64", replaceData(csv, "<data encoding=\"base64\">!!!!</data>"), false, "does not decode"},
        {"short base64 data", replaceData(csv, "<data encoding=\"base64\">" + fiveTiles + "</data>"), false,
         "20 bytes, 6 tiles"},
        {"gzip that does not inflate",
         replaceData(csv, "<data encoding=\"base64\" compression=\"gzip\">" + sixTiles + "</data>"), false,
         "does not inflate"},
        {"inflated to the wrong size",
         replaceData(csv, "<data encoding=\"base64\" compression=\"zlib\">" +
                              fixtures::base64Encode(fixtures::zlib(fixtures::Bytes(28, 1))) + "</data>"),
         false, "does not inflate"},
        {"inflated short",
         replaceData(csv, "<data encoding=\"base64\" compression=\"zlib\">" +
                              fixtures::base64Encode(fixtures::zlib(fixtures::Bytes(20, 1))) + "</data>"),
         false, "the data holds 20 bytes"},
        {"unknown compression",
         replaceData(csv, "<data encoding=\"base64\" compression=\"lzma\">" + sixTiles + "</data>"), false,
         "compression \"lzma\" is not supported"},
        {"unknown encoding", replaceData(csv, "<data encoding=\"hex\">00</data>"), false, "encoding \"hex\""},
        {"csv with too few tiles", replaceData(csv, "<data encoding=\"csv\">1,2,3</data>"), false,
         "csv data holds 3 tiles, 6"},
        {"csv with too many tiles", replaceData(csv, "<data encoding=\"csv\">1,2,3,4,5,6,7</data>"), false,
         "more than 6 tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logCapture->clear();
        TMXMapInfo* info = TMXMapInfo::createWithXML(c.text, "");
        if (c.mapRefused) {
            EXPECT_EQ(info, nullptr);
        } else {
            ASSERT_NE(info, nullptr);
            // The layer is still in the list although its data was refused, so code that goes
            // through the layers must check _tiles for null.
            EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
        }
        if (*c.log) {
            EXPECT_TRUE(loggedContaining(c.log)) << (logCapture->empty() ? "nothing logged" : logCapture->last());
        }
    }
}

// A map's text must not be able to name files outside the folders it belongs to, be it by
// climbing, by an absolute path, or by a tile set file that leads back to itself.
TEST_F(TMXMapInfoTest, NamesFromTheMapStayBelowItsFolder)
{
    for (const char* name : {"../outside.tsx", "/etc/tileset.tsx"}) {
        SCOPED_TRACE(name);
        logCapture->clear();
        TmxMap map = smallMap(TmxEncoding::Csv);
        fixtures::TmxTileset reference;
        reference.firstGid = 11;
        reference.source = name;
        map.tilesets.push_back(reference);
        // The same name serves as the external tile set's source and as the image of the map's own
        // tile set, so both uses go through the check in one map.
        map.tilesets[0].image = name;
        tree.write("map.tmx", fixtures::tmx(map));
        TMXMapInfo* info = TMXMapInfo::create(tree.path("map.tmx"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getTilesets().size(), 1u); // the external one was not read
        // A refused image leaves its tile set in the list with an empty path; a refused tile set
        // file, checked above, leaves no record at all.
        EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "");
        EXPECT_TRUE(loggedContaining("must stay inside the resource search paths or the map's folder"));
    }

    // A tile set file that names itself is read a bounded number of times.
    fixtures::TmxTileset self;
    self.body = " <tileset firstgid=\"1\" source=\"self.tsx\"/>\n";
    // Reading this file meets a reference to the same file, which would start the next read
    // without end. The bound on nesting is what stops it.
    tree.write("self.tsx",
               "<tileset name=\"s\" tilewidth=\"8\" tileheight=\"8\"><tileset source=\"self.tsx\"/></tileset>");
    TmxMap map = smallMap(TmxEncoding::Csv);
    fixtures::TmxTileset reference;
    reference.source = "self.tsx";
    map.tilesets.push_back(reference);
    tree.write("loop.tmx", fixtures::tmx(map));
    logCapture->clear();
    // Too deep a nesting refuses the whole map, unlike a tile set file that is missing or refused
    // by its name, which is only left out.
    EXPECT_EQ(TMXMapInfo::create(tree.path("loop.tmx")), nullptr);
    EXPECT_TRUE(loggedContaining("nested deeper than"));
}

// A map naming one large tile set file again and again reads it each time,
// up to a bound for all its tile set files together.
TEST_F(TMXMapInfoTest, ExternalTileSetFilesAreBoundedInAllEachNamingCounted)
{
    const std::size_t quarter = 8u * 1024u * 1024u; // a quarter of the bound
    // The bulk is one XML comment, so the file weighs much in bytes while giving a single plain
    // tile set to keep.
    const std::string head = "<tileset name=\"big\" tilewidth=\"8\" tileheight=\"8\"><!--";
    const std::string tail = "--></tileset>";
    // The padding is the quarter less the head and the tail, which makes the file exactly 8388608
    // bytes long.
    tree.write("big.tsx", head + std::string(quarter - head.size() - tail.size(), 'x') + tail);
    // Four namings come to 4 x 8388608 = 33554432 bytes, exactly the bound, and are read; the
    // fifth goes past it. The file is the same one each time, so counting it once would let both
    // maps through.
    for (const int namings : {4, 5}) {
        SCOPED_TRACE(namings);
        TmxMap map = smallMap(TmxEncoding::Csv);
        for (int i = 0; i < namings; ++i) {
            fixtures::TmxTileset reference;
            reference.firstGid = 11 + i;
            reference.source = "big.tsx";
            map.tilesets.push_back(reference);
        }
        tree.write("many.tmx", fixtures::tmx(map));
        logCapture->clear();
        TMXMapInfo* info = TMXMapInfo::create(tree.path("many.tmx"));
        if (namings == 4) {
            ASSERT_NE(info, nullptr);
            // The map's own tile set and four from the file: naming one file several times gives a
            // record for each, with its own first GID.
            EXPECT_EQ(info->getTilesets().size(), 5u);
        } else {
            EXPECT_EQ(info, nullptr);
            EXPECT_TRUE(loggedContaining("its external tile set files pass 33554432 bytes in all, each naming counted "
                                         "(\"big.tsx\")"));
        }
    }
}

// The bound is on one read of a map: an info read again counts its tile set
// files from nothing, whatever the read before it took.
TEST_F(TMXMapInfoTest, AnInfoReadAgainCountsItsTileSetFilesAfresh)
{
    const std::size_t quarter = TMXMapInfo::kMaxTilesetBytes / 4;
    const std::string head = "<tileset name=\"big\" tilewidth=\"8\" tileheight=\"8\"><!--";
    const std::string tail = "--></tileset>";
    tree.write("big.tsx", head + std::string(quarter - head.size() - tail.size(), 'x') + tail);
    TmxMap map = smallMap(TmxEncoding::Csv);
    // Three namings take three quarters of the bound. A count carried over from the first read
    // would reach six quarters in the second and refuse it.
    for (int i = 0; i < 3; ++i) {
        fixtures::TmxTileset reference;
        reference.firstGid = 11 + i;
        reference.source = "big.tsx";
        map.tilesets.push_back(reference);
    }
    tree.write("three.tmx", fixtures::tmx(map));

    TMXMapInfo* info = new TMXMapInfo();
    // Handing the info to the pool at once means that an assertion leaving the test early still
    // lets it be released.
    info->autorelease();
    ASSERT_TRUE(info->initWithTMXFile(tree.path("three.tmx")));
    // The second read runs on the same object, which is why the info is made by hand and not
    // through create.
    EXPECT_TRUE(info->initWithTMXFile(tree.path("three.tmx")));
    EXPECT_FALSE(loggedContaining("external tile set files pass")) << logCapture->line(0);
}

// Maps in a folder of their own sharing one tile set image and one tile set
// file a folder up: names may climb as long as they stay inside a search
// path.
TEST_F(TMXMapInfoTest, NamesMayReachAnythingInsideTheSearchPaths)
{
    TmxMap map = smallMap(TmxEncoding::Csv);
    map.tilesets[0].image = "../sewer_tileset.png";
    fixtures::TmxTileset shared;
    shared.firstGid = 11;
    shared.source = "../shared/set.tsx";
    map.tilesets.push_back(shared);
    fixtures::TmxTileset sharedFile;
    sharedFile.name = "shared";
    // shared/ and maps/ both lie directly below game/, so this name leads to
    // game/sewer_tileset.png from either folder.
    sharedFile.image = "../sewer_tileset.png"; // relative to the map's folder
    tree.write("game/shared/set.tsx", fixtures::tmxTilesetFile(sharedFile));
    tree.write("game/maps/desert.tmx", fixtures::tmx(map));

    // Outside the search paths the map's own folder is the only root.
    TMXMapInfo* info = TMXMapInfo::create(tree.path("game/maps/desert.tmx"));
    ASSERT_NE(info, nullptr);
    // From game/maps the name climbs to game/, above the map's own folder, and no search path
    // covers that yet. The image is refused while the map still loads.
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "");
    EXPECT_TRUE(loggedContaining("tile set image \"../sewer_tileset.png\" refused: names must stay inside the "
                                 "resource search paths or the map's folder"));

    FileUtils* files = FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the search paths are kept here and put back
    // below, or later tests would resolve names against this test's folder.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(tree.path("game"));
    logCapture->clear();
    info = TMXMapInfo::create(tree.path("game/maps/desert.tmx"));
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 2u);
    // The stored path has its ".." folded away, while the name as written stays in
    // _originSourceImage.
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, tree.path("game/sewer_tileset.png"));
    EXPECT_EQ(info->getTilesets().at(0)->_originSourceImage, "../sewer_tileset.png");
    EXPECT_EQ(info->getTilesets().at(1)->_name, "shared");
    EXPECT_EQ(info->getTilesets().at(1)->_firstGid, 11u);
    EXPECT_EQ(info->getTilesets().at(1)->_sourceImage, tree.path("game/sewer_tileset.png"));
    EXPECT_FALSE(loggedContaining("refused")) << logCapture->line(0);

    // Names that leave every root stay refused: climbing above the search
    // path, absolute names elsewhere, names that only look inside.
    for (const std::string& name : {std::string("../../outside.png"), std::string("/etc/tiles.png"),
                                    std::string("../../game2/tiles.png"), tree.path("game/../other/tiles.png")}) {
        SCOPED_TRACE(name);
        logCapture->clear();
        // Two of these names would pass a careless comparison of text. "../../game2/tiles.png"
        // leads to a neighbour whose path also begins with the letters of game, and
        // "game/../other" begins with the search path but leaves it again. The path has to be
        // normalised and compared by whole folder names.
        map.tilesets[0].image = name;
        map.tilesets.resize(1);
        tree.write("game/maps/escape.tmx", fixtures::tmx(map));
        info = TMXMapInfo::create(tree.path("game/maps/escape.tmx"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "");
        EXPECT_TRUE(loggedContaining("refused: names must stay inside the resource search paths"));
    }
    // An absolute name inside a search path is kept.
    map.tilesets[0].image = tree.path("game/sewer_tileset.png");
    tree.write("game/maps/absolute.tmx", fixtures::tmx(map));
    info = TMXMapInfo::create(tree.path("game/maps/absolute.tmx"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, tree.path("game/sewer_tileset.png"));
    files->setSearchPaths(searchPaths);

    // A map given as text resolves against its resource path the same way.
    map.tilesets[0].image = "../sewer_tileset.png";
    // From "maps" the name climbs one folder and stays within the place the resource path is read
    // from: "maps/../sewer_tileset.png" becomes "sewer_tileset.png".
    info = TMXMapInfo::createWithXML(fixtures::tmx(map), "maps");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "sewer_tileset.png");
    info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
    ASSERT_NE(info, nullptr);
    // With an empty resource path there is no folder to climb out of, so the same name leaves the
    // root and is refused.
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "");
}

// An external tile set's image is looked for beside its tile set file, as
// the map editor names it, then where the map's names are read, so that
// maps whose image sits beside the map draw too; a name that leaves every
// root both ways is refused in one line naming it and its tile set file.
TEST_F(TMXMapInfoTest, AnExternalTilesetsImageIsLookedForBesideItsFileFirst)
{
    FileUtils* files = FileUtils::getInstance();
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(tree.path("game"));
    const std::string game = tree.path("game") + "/";
    struct Case {
        const char* what;
        std::string tileset;           // as the map names it
        std::string image;             // as the tile set file names it
        std::vector<std::string> made; // files there, below game/
        std::string found;             // "" when refused
    };
    // In "inside the roots only as read from the map" the tile set file is game/ground.tsx: from
    // there "../maps/ground.png" leaves game/, but from game/maps it leads to
    // game/maps/ground.png, so the second reading is taken. When the image is in neither place,
    // the path beside the tile set file is kept.
    const std::vector<Case> cases = {
        {"beside the tile set file",
         "../tilesets/ground.tsx",
         "ground.png",
         {"tilesets/ground.png"},
         game + "tilesets/ground.png"},
        {"beside the map only", "../tilesets/ground.tsx", "ground.png", {"maps/ground.png"}, game + "maps/ground.png"},
        {"in both places",
         "../tilesets/ground.tsx",
         "ground.png",
         {"tilesets/ground.png", "maps/ground.png"},
         game + "tilesets/ground.png"},
        {"in neither", "../tilesets/ground.tsx", "ground.png", {}, game + "tilesets/ground.png"},
        {"a folder up from the tile set file",
         "../tilesets/ground.tsx",
         "../img/ground.png",
         {"img/ground.png"},
         game + "img/ground.png"},
        {"inside the roots only as read from the map",
         "../ground.tsx",
         "../maps/ground.png",
         {"maps/ground.png"},
         game + "maps/ground.png"},
        {"the tile set file beside the map", "ground.tsx", "ground.png", {"maps/ground.png"}, game + "maps/ground.png"},
        {"leaving the roots", "../tilesets/ground.tsx", "../../elsewhere/ground.png", {}, ""},
        {"far above", "../tilesets/ground.tsx", "../../../../../../../../etc/passwd", {}, ""},
        {"absolute", "../tilesets/ground.tsx", "/etc/passwd", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folders are emptied for each case, because an image left by an earlier one would be
        // found in a place where this case says there is none.
        std::filesystem::remove_all(tree.path("game"));
        std::filesystem::remove_all(tree.path("elsewhere"));
        // This file exists exactly where "../../elsewhere/ground.png" leads from the tile set
        // file, so that case must be refused for where the name goes and not because nothing is
        // there.
        tree.write("elsewhere/ground.png", "not read here");
        for (const std::string& file : c.made)
            tree.write("game/" + file, "not read here");
        fixtures::TmxTileset setFile;
        setFile.name = "ground";
        setFile.image = c.image;
        tree.write("game/maps/" + c.tileset, fixtures::tmxTilesetFile(setFile));
        TmxMap map = smallMap(TmxEncoding::Csv, {11, 11, 0, 0, 0, 0});
        // The map's own tile set is removed, which leaves the external one at index 0.
        map.tilesets.clear();
        fixtures::TmxTileset reference;
        reference.firstGid = 11;
        reference.source = c.tileset;
        map.tilesets.push_back(reference);
        tree.write("game/maps/level.tmx", fixtures::tmx(map));
        logCapture->clear();

        TMXMapInfo* info = TMXMapInfo::create(tree.path("game/maps/level.tmx"));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->getTilesets().size(), 1u) << testing::PrintToString(logCapture->lines());
        EXPECT_EQ(info->getTilesets().at(0)->_originSourceImage, c.image);
        EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, c.found);
        const std::vector<std::string> refusal = {
            "TMX: " + tree.path("game/maps/level.tmx") + ": tile set image \"" + c.image + "\" of tile set file \"" +
            std::filesystem::path(game + "maps/" + c.tileset).lexically_normal().generic_string() +
            "\" refused: names must stay inside the resource search paths or the map's folder"};
        // The whole log is compared, so a refused name gives exactly one line although it was
        // tried in two places, and a name found only in the second place gives none.
        EXPECT_EQ(logCapture->lines(), c.found.empty() ? refusal : std::vector<std::string>());
    }
    files->setSearchPaths(searchPaths);
}

// Moves the process into a folder and the file lookup onto a resource root
// given as the client's option is, with the client's start-up search paths;
// puts both back when it goes.
class ClientStart {
public:
    ClientStart(const std::string& workingFolder, const std::string& resourceRoot)
    {
        char here[4096];
        // If the working folder cannot be had, the destructor goes back to "/", which is there on
        // any Linux system.
        _previous = ::getcwd(here, sizeof here) ? here : "/";
        // A fatal assertion leaves its function with a return and cannot be used in a constructor,
        // hence EXPECT and not ASSERT.
        EXPECT_EQ(::chdir(workingFolder.c_str()), 0) << workingFolder;
        FileUtilsLinux::setResourceRoot(resourceRoot);
        // The old instance goes after the root is set, so the getInstance below builds a new one
        // under the new root and working folder, free of search paths that earlier code added.
        FileUtils::destroyInstance();
        FileUtils* files = FileUtils::getInstance();
        // Relative search paths count from the resource root, not from the working folder: in the
        // test below game/src/ stays refused even when the client starts in game/ and "src" is a
        // search path.
        files->addSearchPath("res/");
        files->addSearchPath("src/64bit");
        files->addSearchPath("src");
    }
    ~ClientStart()
    {
        // The instance with this start's search paths is dropped first, so the next user of
        // FileUtils gets a new one under the root and folder restored here.
        FileUtils::destroyInstance();
        FileUtilsLinux::setResourceRoot("res/");
        EXPECT_EQ(::chdir(_previous.c_str()), 0);
    }
    // A copy would run the destructor twice and put the folder and root back while the other
    // object still counts on them.
    ClientStart(const ClientStart&) = delete;
    ClientStart& operator=(const ClientStart&) = delete;

private:
    std::string _previous;
};

// A map in a folder of its own names its tile set images a folder up, as the
// map editor writes them: they are inside the resource root wherever the
// client was started and however its root was named, and names that leave
// the root and every search path are refused.
TEST_F(TMXMapInfoTest, NamesAFolderUpStayInsideTheResourceRootWhereverTheClientStarts)
{
    // Physical paths: the lookup reads a relative root against the working
    // folder as the system gives it.
    const std::string root = std::filesystem::canonical(tree.root()).generic_string() + "/";
    const std::string res = root + "game/res/";
    struct Name {
        std::string name;
        std::string found; // "" when refused
    };
    // The maps lie in game/res/map/, so one ".." reaches the root game/res/ and two reach game/.
    // "../../res/tiles.png" goes out and comes back in: what counts is where the name ends, not
    // the way it takes.
    const std::vector<Name> names = {
        {"../tiles.png", res + "tiles.png"},
        {"../img/tiles.png", res + "img/tiles.png"},
        {"../src/tiles.png", res + "src/tiles.png"},
        {"../../tiles.png", ""},     // the game's folder, above the root
        {"../../src/tiles.png", ""}, // a folder named as a search path, above the root
        {"../../res/tiles.png", res + "tiles.png"},
        {"../../../elsewhere/tiles.png", ""},
        {"/etc/tiles.png", ""},
        {root + "game/src/tiles.png", ""},
        {res + "img/tiles.png", res + "img/tiles.png"},
    };
    // One map file is written for each name, numbered by its place in the list, so that every
    // start below reads the very same files.
    for (std::size_t i = 0; i < names.size(); ++i) {
        TmxMap map = smallMap(TmxEncoding::Csv);
        map.tilesets[0].image = names[i].name;
        tree.write("game/res/map/" + std::to_string(i) + ".tmx", fixtures::tmx(map));
    }
    // There are files in refused places too, such as game/tiles.png and game/src/tiles.png. A
    // refusal therefore comes from the rule on names and not from a missing file.
    for (const char* file : {"game/res/tiles.png", "game/res/img/tiles.png", "game/res/src/tiles.png", "game/tiles.png",
                             "game/src/tiles.png", "elsewhere/tiles.png"})
        tree.write(file, "not read here");

    struct Start {
        const char* what;
        std::string workingFolder;
        std::string resourceRoot;
    };
    // All five spell the same folder, game/res/, so the table of names must give the same results
    // for each.
    const std::vector<Start> starts = {
        {"the game's folder, a relative root", root + "game", "res"},
        {"the game's folder, an absolute root", root + "game", res},
        {"the resource root, the root \".\"", res, "."},
        {"elsewhere, a relative root", root + "elsewhere", "../game/res"},
        {"elsewhere, an absolute root", root + "elsewhere", root + "game/res"},
    };
    for (const Start& start : starts) {
        // The object lives for one turn of the loop, so the working folder and the root are put
        // back before the next start is set up.
        ClientStart client(start.workingFolder, start.resourceRoot);
        for (std::size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(std::string(start.what) + ": " + names[i].name);
            logCapture->clear();
            const std::string mapFile = "map/" + std::to_string(i) + ".tmx";
            TMXMapInfo* info = TMXMapInfo::create(mapFile);
            ASSERT_NE(info, nullptr);
            const std::string& mapPath = info->getTMXFileName();
            // The map's path may still carry dots from the way the root was given, so it is folded
            // for this comparison. The refusal below quotes it just as the info returns it.
            ASSERT_EQ(std::filesystem::path(mapPath).lexically_normal().generic_string(), res + mapFile);
            EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, names[i].found);
            const std::vector<std::string> refusal = {
                "TMX: " + mapPath + ": tile set image \"" + names[i].name +
                "\" refused: names must stay inside the resource search paths or the map's folder"};
            EXPECT_EQ(logCapture->lines(), names[i].found.empty() ? refusal : std::vector<std::string>());
        }
        // A map given as text finds its resource path through the lookup,
        // not in the working folder.
        const std::string here = std::filesystem::canonical(start.workingFolder).generic_string() + "/";
        // Both paths are canonical and the start's folder lies in the tree, so cutting off the
        // root's length gives the folder's name within the tree.
        tree.write(here.substr(root.size()) + "maps/tiles.png", "not read here");
        TmxMap map = smallMap(TmxEncoding::Csv);
        map.tilesets[0].image = here + "maps/tiles.png";
        TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "maps");
        ASSERT_NE(info, nullptr);
        // The image lies in maps/ below the working folder. Only when that folder is the resource
        // root itself is it also inside the resources and kept. In the other starts it would be
        // accepted only if "maps" were wrongly read against the working folder.
        EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, here == res ? map.tilesets[0].image : std::string());
    }
}

// An image layer's image belongs to no tile set, and its properties to no
// record; the layers around it keep their tiles.
TEST_F(TMXMapInfoTest, ImageLayersAreReadPast)
{
    TmxMap map = smallMap(TmxEncoding::Base64);
    const std::string imageLayer = " <imagelayer name=\"sky\" offsetx=\"4\">\n  <image source=\"sky.png\" width=\"64\" "
                                   "height=\"64\"/>\n  <properties><property name=\"p\" value=\"1\"/></properties>\n"
                                   " </imagelayer>\n";
    map.head = imageLayer; // right after the map's start, where properties would go to the map
    // A second copy follows the tile layers, where an image or properties taken by mistake would
    // fall to the records read just before.
    map.tail = imageLayer;
    TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 1u);
    EXPECT_EQ(info->getTilesets().at(0)->_originSourceImage, "tiles.png");
    // If the image inside the image layer were read like any other, "sky.png" would replace the
    // image of the last tile set.
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "tiles.png");
    EXPECT_EQ(info->getProperties().count("p"), 0u);
    ASSERT_EQ(info->getLayers().size(), 1u);
    EXPECT_EQ(tilesOf(info->getLayers().at(0)), (std::vector<std::uint32_t>{1, 2, 0, 3, 0x80000005u, 6}));
    EXPECT_TRUE(loggedContaining("image layer \"sky\" is not read"));
}

// A tile set of one image per tile keeps no image (its tiles cannot be cut
// from one), with one line naming it; the tile sets around it are kept.
TEST_F(TMXMapInfoTest, TileSetsOfSeparateImagesAreRefused)
{
    TmxMap map = smallMap(TmxEncoding::Csv, {1, 2, 9, 10, 1, 2});
    fixtures::TmxTileset icons;
    icons.firstGid = 9;
    icons.name = "icons";
    // The fixture writes an image element even for an empty name; it is cut out of the text below,
    // so that the set truly has none of its own.
    icons.image = "";
    icons.body = "  <tile id=\"0\"><image width=\"16\" height=\"16\" source=\"a.png\"/></tile>\n"
                 "  <tile id=\"1\"><properties><property name=\"k\" value=\"v\"/></properties>\n"
                 "   <image width=\"16\" height=\"16\" source=\"b.png\"/></tile>\n";
    map.tilesets.push_back(icons);
    fixtures::TmxTileset after;
    after.firstGid = 20;
    after.name = "after";
    after.image = "after.png";
    map.tilesets.push_back(after);
    std::string text = fixtures::tmx(map);
    const std::string noImage = "<image source=\"\"/>";
    text.replace(text.find(noImage), noImage.size(), ""); // no image of its own
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets().size(), 3u);
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "tiles.png");
    EXPECT_EQ(info->getTilesets().at(1)->_sourceImage, "");
    EXPECT_EQ(info->getTilesets().at(2)->_sourceImage, "after.png");
    // The property of tile id 1 is kept under 9 + 1 = 10, although the image in the same tile is
    // not.
    EXPECT_EQ(info->getTileProperties().count(10), 1u);
    EXPECT_EQ(logCapture->count("tile set \"icons\" is made of separate tile images"), 1u);
    // One line in all: the set's second tile image brings no second line, nor is the set also
    // reported as naming no image.
    EXPECT_EQ(logCapture->size(), 1u) << logCapture->last();
}

// A tile set that names no image at all says so once; the layer that draws
// from it then gets no node without a line of its own.
TEST_F(TMXMapInfoTest, TileSetsWithoutAnImageAreNamed)
{
    TmxMap map = smallMap(TmxEncoding::Csv);
    map.tilesets[0].name = "bare";
    std::string text = fixtures::tmx(map);
    const std::string image = "<image source=\"tiles.png\"/>";
    // The image element is removed whole, not emptied, as a set with no image element is the case
    // meant here.
    text.replace(text.find(image), image.size(), "");
    TMXMapInfo* info = TMXMapInfo::createWithXML(text, "");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getTilesets().at(0)->_sourceImage, "");
    ASSERT_EQ(logCapture->size(), 1u);
    EXPECT_NE(logCapture->line(0).find("tile set \"bare\" names no image"), std::string::npos) << logCapture->line(0);
}

// An image's colour key: six hex digits, "#" allowed before them; anything
// else is dropped with a line naming it.
TEST_F(TMXMapInfoTest, ColourKeysAreReadFromTheImage)
{
    struct Case {
        const char* attribute;
        bool keyed;
        Color3B colour;
        bool logs;
    };
    // The digits are read in either case. The short form "f0f", a digit that is not hexadecimal
    // and an eight-digit value with alpha are each dropped with a line; a missing attribute is no
    // fault and logs nothing.
    const std::vector<Case> cases = {
        {" trans=\"ff00ff\"", true, Color3B(255, 0, 255), false},
        {" trans=\"#1A2b3C\"", true, Color3B(0x1A, 0x2B, 0x3C), false},
        {"", false, Color3B(), false},
        {" trans=\"f0f\"", false, Color3B(), true},
        {" trans=\"ff00zz\"", false, Color3B(), true},
        {" trans=\"ff00ff00\"", false, Color3B(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        logCapture->clear();
        TmxMap map = smallMap(TmxEncoding::Csv);
        map.tilesets[0].imageAttributes = c.attribute;
        TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
        ASSERT_NE(info, nullptr);
        const TMXTilesetInfo* tileset = info->getTilesets().at(0);
        EXPECT_EQ(tileset->_hasTransparentColor, c.keyed);
        if (c.keyed) {
            EXPECT_EQ(tileset->_transparentColor, c.colour);
        }
        // Checked in both directions, so a good key or none must stay silent just as a bad one
        // must be named.
        EXPECT_EQ(loggedContaining("colour key"), c.logs);
    }
}

// The hexagonal rotation bits are cleared from the tiles in every encoding,
// the flip bits kept: the 120-degree bit on any map, the diagonal bit (a
// 60-degree turn) on hexagonal maps only; one line a map names each flag
// with the tiles of all its layers.
TEST_F(TMXMapInfoTest, TheHexagonalRotationFlagsAreClearedWithOneLineEach)
{
    // turn60 is the same bit as the diagonal flip; only the map's orientation tells which of the
    // two is meant.
    constexpr std::uint32_t turn60 = kTMXTileDiagonalFlag, turn120 = kTMXTileRotatedHexagonal120Flag,
                            flipX = kTMXTileHorizontalFlag;
    struct Case {
        const char* orientation;
        std::vector<std::uint32_t> gids, cleared;
        std::vector<std::string> lines;
    };
    // Each map holds its layer twice, so the counts are double those of the list. In the first
    // case three gids carry the 120-degree bit, one of them with no tile under it, which gives 2 x
    // 3 = 6 and a cleared 0. In the second, three carry the 60-degree bit and two the other,
    // giving 6 and 4. In the orthogonal one the diagonal bits stay, and 2 x 1 = 2 are counted.
    const std::vector<Case> cases = {
        {"hexagonal",
         {1 | turn120, 2, 0, 3 | turn120 | flipX, turn120, 6},
         {1, 2, 0, 3 | flipX, 0, 6},
         {": 6 tiles in 2 layers carry the hexagonal 120-degree rotation flag (0x10000000)"}},
        {"hexagonal",
         {1 | turn60, 2 | turn60 | turn120, 0, 3 | turn60 | flipX, 5, 6 | turn120},
         {1, 2, 0, 3 | flipX, 5, 6},
         {": 6 tiles in 2 layers carry the hexagonal 60-degree",
          ": 4 tiles in 2 layers carry the hexagonal 120-degree"}},
        {"orthogonal",
         {1 | turn60, 2 | turn60 | turn120, 0, 3 | turn60 | flipX, 5, 6},
         {1 | turn60, 2 | turn60, 0, 3 | turn60 | flipX, 5, 6},
         {": 2 tiles in 2 layers carry the hexagonal 120-degree"}},
    };
    for (const Case& c : cases) {
        for (TmxEncoding encoding : fixtures::allTmxEncodings()) {
            SCOPED_TRACE(std::string(c.orientation) + " " + std::to_string(c.lines.size()) + " lines, " +
                         fixtures::tmxEncodingName(encoding));
            logCapture->clear();
            TmxMap map = smallMap(encoding, c.gids);
            map.orientation = c.orientation;
            map.layers.push_back(map.layers[0]);
            map.layers[1].name = "second";
            TMXMapInfo* info = TMXMapInfo::createWithXML(fixtures::tmx(map), "");
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(tilesOf(info->getLayers().at(0)), c.cleared);
            EXPECT_EQ(tilesOf(info->getLayers().at(1)), c.cleared);
            // An assertion, because the loop below asks for as many lines as the case lists.
            ASSERT_EQ(logCapture->size(), c.lines.size());
            for (std::size_t i = 0; i < c.lines.size(); ++i)
                EXPECT_NE(logCapture->line(i).find(c.lines[i]), std::string::npos) << logCapture->line(i);

            // The same map cut short fails to read: its refusal, no rotation line.
            logCapture->clear();
            std::string cut = fixtures::tmx(map);
            // The cut falls at the second layer's closing tag, after the data of both layers.
            // Rotated tiles have been met by then, so the rotation line must wait until the whole
            // map has been read.
            cut.resize(cut.rfind("</layer>"));
            EXPECT_EQ(TMXMapInfo::createWithXML(cut, ""), nullptr);
            EXPECT_FALSE(logCapture->empty());
            EXPECT_EQ(loggedContaining("rotation flag"), false);
        }
    }
}

// Data in chunks (an infinite map), in every encoding: the layer keeps no
// tiles and the line says why.
TEST_F(TMXMapInfoTest, InfiniteMapsAreRefusedNamingTheChunks)
{
    // The plain tile encoding is among these, so chunks must be noticed both around text and
    // around tile elements.
    for (TmxEncoding encoding : fixtures::allTmxEncodings()) {
        SCOPED_TRACE(fixtures::tmxEncodingName(encoding));
        logCapture->clear();
        TmxMap map = smallMap(encoding);
        map.attributes = " infinite=\"1\"";
        // The second layer keeps ordinary data and is read in full below, although the map says
        // infinite="1": the chunks in a layer decide, not the map's attribute.
        map.layers.push_back(map.layers[0]);
        map.layers[1].name = "finite";
        std::string text = fixtures::tmx(map);
        const std::size_t data = text.find("<data");
        const std::size_t open = text.find('>', data) + 1;
        // The later place is edited first, since an insertion at open would move the closing tag
        // but leaves open itself valid this way round. The layer's data ends up in a first chunk,
        // followed by an empty second one.
        text.insert(text.find("</data>", open), "</chunk><chunk x=\"16\" y=\"0\" width=\"3\" height=\"2\"></chunk>");
        text.insert(open, "<chunk x=\"0\" y=\"0\" width=\"3\" height=\"2\">");
        TMXMapInfo* info = TMXMapInfo::createWithXML(text, "");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getLayers().at(0)->_tiles, nullptr);
        EXPECT_EQ(tilesOf(info->getLayers().at(1)), (std::vector<std::uint32_t>{1, 2, 0, 3, 0x80000005u, 6}));
        EXPECT_TRUE(loggedContaining("layer \"layer\": its data is in chunks: infinite maps are not read"));
        // The layer gets only the line about chunks, with no further complaint about the number of
        // tiles.
        EXPECT_FALSE(loggedContaining("expected")) << logCapture->last();
    }
}

// Runs the fuzzer's own entry point over its stored inputs, so that they are tried in an ordinary
// test run too.
TEST_F(TMXMapInfoTest, FuzzCorpusInputsAreReadSafely)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_2D_FUZZ_CORPUS_DIR) / "tmx_map";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being taken for the
        // declaration of a function.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The runner returns an empty string when it has nothing to object to; otherwise its text
        // is shown together with the input's path.
        EXPECT_EQ(runTmxMapInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without a lower limit the test would pass on an empty folder without having read a single
    // input.
    EXPECT_GE(files, 20);
}

} // namespace
} // namespace e2d
