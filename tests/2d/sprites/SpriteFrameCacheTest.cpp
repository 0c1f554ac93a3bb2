/*
 * Writes small property-list sheets, has the shared SpriteFrameCache load them, and checks the
 * frames, names and log lines that result. The cache is a single instance, so frames from one step
 * stay for the next within a test, and sheet and frame names are chosen so that an earlier step
 * cannot satisfy a later check. Each test follows the same path: write a sheet, add it, look
 * frames up by name, then remove or reload. Two tests instead hand raw sheet bytes to the fuzz
 * entry point, which reports trouble as text.
 */
#include "2d/sprites/SpriteFixture.h"
#include "fuzz/2d/SpriteSheetFuzz.h"

#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/PoolManager.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::SpriteFixture;

// The capture covers the test body alone: it starts after the base fixture is set up and stops
// before that is torn down, so log lines from either do not count.
class SpriteFrameCacheTest : public SpriteFixture {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        logCapture.emplace();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so that the capture does not outlive the fixture
        // it was started under.
        logCapture.reset();
        SpriteFixture::TearDown();
    }
    // Dereferences the optional unchecked, so it may be called only between SetUp and TearDown.
    bool loggedContaining(const std::string& text) const { return logCapture->contains(text); }
    // An optional because the capture must begin in SetUp and end in TearDown, not with the
    // lifetime of the fixture object.
    std::optional<test::LogCapture> logCapture;
};

// One frame entry written in the keys of its format, with the values the loaded frame must report
// in pixels.
struct SheetCase {
    const char* label;
    int format;
    std::string entry;
    Rect rect;
    bool rotated;
    Vec2 offset;
    Size original;
};

TEST_F(SpriteFrameCacheTest, EachSheetFormatMakesItsFrame)
{
    // Each format has its own trap. Format 0 gives originalWidth as -40 and must report 40. Format
    // 1 has no rotated key, which means not rotated. Format 2 keeps the 8 x 4 size as written
    // although the frame is rotated. Format 3 takes its size from spriteSize and only the origin
    // from textureRect, so {{2,0},{99,99}} with {6,8} becomes Rect(2, 0, 6, 8).
    const std::vector<SheetCase> cases = {
        {"format 0", 0,
         real("x", 8) + real("y", 0) + real("width", 8) + real("height", 6) + real("offsetX", 1) + real("offsetY", -1) +
             integer("originalWidth", -40) + integer("originalHeight", 12),
         Rect(8, 0, 8, 6), false, Vec2(1, -1), Size(40, 12)},
        {"format 1", 1, str("frame", "{{0,8},{8,8}}") + str("offset", "{2,3}") + str("sourceSize", "{10,10}"),
         Rect(0, 8, 8, 8), false, Vec2(2, 3), Size(10, 10)},
        {"format 2", 2,
         str("frame", "{{8,8},{8,4}}") + boolean("rotated", true) + str("offset", "{0,0}") + str("sourceSize", "{8,4}"),
         Rect(8, 8, 8, 4), true, Vec2(0, 0), Size(8, 4)},
        {"format 3", 3,
         str("spriteSize", "{6,8}") + str("spriteOffset", "{-1,0}") + str("spriteSourceSize", "{8,8}") +
             str("textureRect", "{{2,0},{99,99}}") + boolean("textureRotated", false) + strings("aliases", {}),
         Rect(2, 0, 6, 8), false, Vec2(-1, 0), Size(8, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The format number goes into both names (sheet2.plist holds f2), so no case can pass on a
        // frame left in the cache by the one before.
        const std::string sheet = "sheet" + std::to_string(c.format) + ".plist";
        writePlist(sheet, dict("frames", dict("f" + std::to_string(c.format), c.entry)) + metadata(c.format));
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        EXPECT_TRUE(SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet));
        SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("f" + std::to_string(c.format));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getRectInPixels(), c.rect);
        EXPECT_EQ(frame->isRotated(), c.rotated);
        EXPECT_EQ(frame->getOffsetInPixels(), c.offset);
        EXPECT_EQ(frame->getOriginalSizeInPixels(), c.original);
        // Compares pointers: the frame must hold the very texture cached under this key, not a
        // second one made from the same image.
        EXPECT_EQ(frame->getTexture(), director->getTextureCache()->getTextureForKey("atlas.png"));
    }
}

TEST_F(SpriteFrameCacheTest, AliasesPolygonAnchorAndRemovalByAlias)
{
    // A square as two triangles: eight numbers make four x y pairs, and six indices share the
    // corners 0 and 2.
    const std::string entry = str("spriteSize", "{8,8}") + str("spriteOffset", "{0,0}") +
                              str("spriteSourceSize", "{8,8}") + str("textureRect", "{{0,0},{8,8}}") +
                              boolean("textureRotated", false) + strings("aliases", {"a1", "a2"}) +
                              str("vertices", "0 0 8 0 8 8 0 8") + str("verticesUV", "0 0 8 0 8 8 0 8") +
                              str("triangles", "0 1 2 0 2 3") + str("anchor", "{0.25,0.5}");
    writePlist("poly.plist", dict("frames", dict("hero.png", entry)) + metadata(3));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("poly.plist");
    SpriteFrame* frame = cache->getSpriteFrameByName("hero.png");
    ASSERT_NE(frame, nullptr);
    // An alias must lead to the same object as the real name, not to a copy.
    EXPECT_EQ(cache->getSpriteFrameByName("a1"), frame);
    EXPECT_EQ(cache->getSpriteFrameByName("a2"), frame);
    ASSERT_TRUE(frame->hasPolygonInfo());
    const auto& tri = frame->getPolygonInfo().getTriangles();
    EXPECT_EQ(tri.vertCount, 4);
    EXPECT_EQ(tri.indexCount, 6);
    // y is flipped against the source height; u, v against the sheet size.
    EXPECT_FLOAT_EQ(tri.verts[0].vertices.y, 8.0f);
    // Vertex 2 has 8 in verticesUV and the atlas is 16 texels wide, so u is 8 / 16 = 0.5. Vertex 0
    // above has y 0 in the list, which becomes 8 - 0 = 8.
    EXPECT_FLOAT_EQ(tri.verts[2].texCoords.u, 0.5f);
    EXPECT_EQ(frame->getAnchorPoint(), Vec2(0.25f, 0.5f));

    // Removing by one alias must take the real name and the other alias too, or those would still
    // find a removed frame. The sheet then stops counting as loaded, so a later add reads it
    // again.
    cache->removeSpriteFrameByName("a1");
    EXPECT_EQ(cache->getSpriteFrameByName("hero.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a1"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("a2"), nullptr);
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("poly.plist"));
}

TEST_F(SpriteFrameCacheTest, SheetsLoadOnceFirstSheetWinsAndUnusedFramesGo)
{
    const std::string a = dict("frames", dict("shared", real("x", 0) + real("width", 8) + real("height", 8)) +
                                             dict("onlyA", real("x", 8) + real("width", 8) + real("height", 8)));
    const std::string b =
        dict("frames", dict("shared", real("x", 8) + real("y", 8) + real("width", 4) + real("height", 4)));
    // No metadata: format 0, texture named after the sheet.
    writePlist("atlas.plist", a);
    // The metadata names the texture here; without it the image would be looked for under the
    // sheet's own name.
    writePlist("other.plist", b + metadata(0));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile("atlas.plist");
    cache->addSpriteFramesWithFile("other.plist");
    ASSERT_NE(cache->getSpriteFrameByName("shared"), nullptr);
    // The first sheet gives "shared" no y, which reads as 0, hence Rect(0, 0, 8, 8). Had the
    // second sheet replaced the frame, this would be Rect(8, 8, 4, 4).
    EXPECT_EQ(cache->getSpriteFrameByName("shared")->getRectInPixels(), Rect(0, 0, 8, 8));

    // A second load of a loaded sheet does not read the file.
    writePlist("atlas.plist", dict("frames", dict("late", real("width", 1) + real("height", 1))));
    cache->addSpriteFramesWithFile("atlas.plist");
    // "late" stands only in the rewritten text, so finding it here would mean the file had been
    // read again.
    EXPECT_EQ(cache->getSpriteFrameByName("late"), nullptr);

    SpriteFrame* held = cache->getSpriteFrameByName("onlyA");
    // An outside reference marks this frame as in use for the sweep below.
    held->retain();
    // As at the end of a frame: the frames' creation references are gone.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The pool must be cleared first: while it still held its references, "shared" would look used
    // and stay. Now "shared" goes and the retained "onlyA" stays.
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->getSpriteFrameByName("shared"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("onlyA"), held);
    // Losing one of its frames is enough to end the sheet's loaded state, even though "onlyA" is
    // still there.
    EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded("atlas.plist"));
    // Now the file is read again and only the missing frames are added.
    cache->addSpriteFramesWithFile("atlas.plist");
    EXPECT_NE(cache->getSpriteFrameByName("late"), nullptr);
    // The file no longer lists "onlyA", yet the frame already in the cache must survive the reload
    // as the same object.
    EXPECT_EQ(cache->getSpriteFrameByName("onlyA"), held);
    // Pairs with the retain above; held is not used after this line.
    held->release();

    cache->removeSpriteFramesFromFile("atlas.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("late"), nullptr);
    // A sheet that was never loaded has no texture to reload, and the call says so with false.
    EXPECT_FALSE(cache->reloadTexture("never.plist"));
    cache->addSpriteFramesWithFile("other.plist");
    EXPECT_TRUE(cache->reloadTexture("other.plist"));
    // The first "shared" went as unused and the rewritten atlas.plist does not bring it back, so
    // this time the second sheet supplies it.
    EXPECT_EQ(cache->getSpriteFrameByName("shared")->getRectInPixels(), Rect(8, 8, 4, 4));
    // What is left uses the atlas, whichever sheet it came from, so removal by texture brings the
    // count to 0.
    cache->removeSpriteFramesFromTexture(director->getTextureCache()->getTextureForKey("atlas.png"));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteFrameCacheTest, ParseIntegerListSplitsAtEverySpace)
{
    // Two spaces in a row enclose an empty piece, and an empty piece reads as 0. For the same
    // reason the empty string gives {0} and not an empty list.
    EXPECT_EQ(SpriteFrameCache::parseIntegerList("1 2  3"), (std::vector<int>{1, 2, 0, 3}));
    EXPECT_EQ(SpriteFrameCache::parseIntegerList(""), (std::vector<int>{0}));
}

TEST_F(SpriteFrameCacheTest, MalformedSheetsAreRefusedWithALogLine)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // A complete format 0 entry, so the sheets built from it are refused for their metadata and
    // not for the frame.
    const std::string good = real("width", 8) + real("height", 8);

    writePlist("format9.plist", dict("frames", dict("f9", good)) + metadata(9));
    cache->addSpriteFramesWithFile("format9.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("f9"), nullptr);
    // The capture is not cleared between steps, so each bad sheet has a name of its own; a line
    // about an earlier one cannot satisfy a later check.
    EXPECT_TRUE(loggedContaining("format9.plist"));

    // The texture path climbs out of the sheet's folder with "..", which refuses the sheet as a
    // whole.
    writePlist("escape.plist", dict("frames", dict("fe", good)) + metadata(0, "../outside.png"));
    cache->addSpriteFramesWithFile("escape.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("fe"), nullptr);
    EXPECT_TRUE(loggedContaining("escape.plist"));

    // Bad entries are skipped one by one; the good one still loads.
    const std::string polygonBad = str("spriteSize", "{8,8}") + str("spriteSourceSize", "{8,8}") +
                                   str("textureRect", "{{0,0},{8,8}}") + str("vertices", "0 0 8 0 8 8") +
                                   str("verticesUV", "0 0 8 0 8 8") + str("triangles", "0 1 7");
    // Two entries must be dropped whole: notADict is a string where a dictionary belongs, and
    // badAliases gives its aliases as a string instead of an array.
    const std::string frames =
        key("notADict") + "<string>x</string>" + dict("badAliases", str("spriteSize", "{8,8}") + str("aliases", "a")) +
        dict("badMesh", polygonBad) + dict("fine", str("spriteSize", "{8,8}") + str("textureRect", "{{0,0},{8,8}}"));
    writePlist("mixed.plist", key("frames") + "<dict>" + frames + "</dict>" + metadata(3));
    cache->addSpriteFramesWithFile("mixed.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("notADict"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("badAliases"), nullptr);
    // A bad mesh costs the frame its mesh only. Three vertices allow the indices 0 to 2, so index
    // 7 is refused and the frame stays as a plain rectangle.
    ASSERT_NE(cache->getSpriteFrameByName("badMesh"), nullptr);
    EXPECT_FALSE(cache->getSpriteFrameByName("badMesh")->hasPolygonInfo());
    EXPECT_NE(cache->getSpriteFrameByName("fine"), nullptr);
    EXPECT_TRUE(loggedContaining("notADict"));
    EXPECT_TRUE(loggedContaining("badAliases"));
    EXPECT_TRUE(loggedContaining("index 7"));

    // Property-list text works without a file and records no sheet.
    const std::string text =
        "<?xml version=\"1.0\"?><plist><dict>" + dict("frames", dict("inline", good)) + "</dict></plist>";
    // Bare text has no path to derive a texture from, so the caller passes one.
    cache->addSpriteFramesWithFileContent(text, director->getTextureCache()->getTextureForKey("atlas.png"));
    EXPECT_NE(cache->getSpriteFrameByName("inline"), nullptr);
    // With no sheet on record, the frames to remove are found through the same text.
    cache->removeSpriteFramesFromFileContent(text);
    EXPECT_EQ(cache->getSpriteFrameByName("inline"), nullptr);
}

// A sheet whose file cannot be read (no search path holds it, or what is
// there is no regular file) adds nothing and says so in one line naming it
// and why, once per call, whichever way the texture is given: no texture
// is looked for after it, and it is read again on the next call.
TEST_F(SpriteFrameCacheTest, ASheetThatCannotBeReadIsOneLineNamingIt)
{
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    Texture2D* texture = director->getTextureCache()->addImage("atlas.png");
    ASSERT_NE(texture, nullptr);
    tree.makeDir("ui/folder.plist");
    // Opening a FIFO for reading waits until a writer appears, so a loader that opened the path
    // before looking at its type would hang here.
    ASSERT_EQ(::mkfifo(tree.path("ui/fifo.plist").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.plist", tree.path("ui/link.plist").c_str()), 0);
    const struct {
        const char* sheet;
        const char* why;
    } kinds[] = {
        {"ui/absent.plist", "no such file in the search paths"},
        {"ui/fifo.plist", "not a regular file (a FIFO)"},
        {"ui/folder.plist", "not a regular file (a folder)"},
        {"ui/link.plist", "a broken link (to 'gone.plist', which does not exist)"},
    };
    // The three overloads take the texture from the sheet, by name or as an object.
    const std::function<void(const std::string&)> adds[] = {
        [&](const std::string& sheet) { cache->addSpriteFramesWithFile(sheet); },
        [&](const std::string& sheet) { cache->addSpriteFramesWithFile(sheet, "atlas.png"); },
        [&](const std::string& sheet) { cache->addSpriteFramesWithFile(sheet, texture); },
    };
    for (const auto& kind : kinds) {
        for (std::size_t way = 0; way < std::size(adds); ++way) {
            SCOPED_TRACE(std::string(kind.sheet) + ", way " + std::to_string(way));
            for (int call = 0; call < 2; ++call) {
                // Cleared before each call so that the exact comparison below sees that call
                // alone. One extra line, for instance about a texture, fails it.
                logCapture->clear();
                adds[way](kind.sheet);
                EXPECT_EQ(logCapture->lines(),
                          (std::vector<std::string>{std::string("SpriteFrameCache: sheet \"") + kind.sheet +
                                                    "\" refused: " + kind.why + "; no frames are added"}));
            }
            EXPECT_FALSE(cache->isSpriteFramesWithFileLoaded(kind.sheet));
        }
    }
}

TEST_F(SpriteFrameCacheTest, NinePatchFramesWithHugeOrBrokenNumbersGetNoInsets)
{
    writeImage("hostile.png", spriteSheetFuzzPixels());
    Texture2D* texture = director->getTextureCache()->addImage(tree.path("hostile.png"));
    ASSERT_NE(texture, nullptr);
    // The shape of a few hundred bytes of sheet that used to turn 1e16 into
    // a pixel position.
    const char* const frames[] = {"{{0,0},{1e16,16}}", "{{0,0},{16,1e16}}", "{{1e16,0},{16,16}}", "{{0,-1e16},{8,8}}",
                                  "{{0,0},{1e39,16}}"};
    // The oversized number sits in turn in the width, height, x and y. 1e39 lies above the largest
    // float, about 3.4e38, so it cannot even be held as a finite one.
    for (const char* frame : frames) {
        for (bool rotated : {false, true}) {
            // Built by hand because the input goes in as raw bytes. The frame name ends in .9.png,
            // which marks a nine-patch image, and that is what brings the insets into play.
            const std::string sheet =
                std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>metadata</key><dict>"
                            "<key>format</key><integer>2</integer></dict><key>frames</key><dict>"
                            "<key>a.9.png</key><dict><key>frame</key><string>") +
                frame + "</string>" + (rotated ? "<key>rotated</key><true/>" : "") +
                "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{16,16}</string>"
                "</dict></dict></dict></plist>";
            // An empty string is a pass; any other result is text that the failure message prints.
            EXPECT_EQ(runSpriteSheetInput(reinterpret_cast<const uint8_t*>(sheet.data()), sheet.size(), texture,
                                          tree.path("animations.plist")),
                      "")
                << frame << (rotated ? " rotated" : "");
        }
    }
}

TEST_F(SpriteFrameCacheTest, FuzzCorpusSheetsAndAnimationsStayConsistent)
{
    writeImage("fuzzsheet.png", spriteSheetFuzzPixels());
    Texture2D* texture = director->getTextureCache()->addImage(tree.path("fuzzsheet.png"));
    ASSERT_NE(texture, nullptr);
    const std::filesystem::path dir = std::filesystem::path(E2D_2D_FUZZ_CORPUS_DIR) / "sprite_sheet";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses round the first iterator keep this from being parsed as a function
        // declaration. Stream buffer iterators also keep whitespace bytes, which formatted reading
        // would skip.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runSpriteSheetInput(bytes.data(), bytes.size(), texture, tree.path("animations.plist")), "")
            << entry.path();
        ++files;
    }
    // Without this floor an empty corpus folder would pass with nothing checked.
    EXPECT_GE(files, 5);
}

} // namespace
} // namespace e2d
