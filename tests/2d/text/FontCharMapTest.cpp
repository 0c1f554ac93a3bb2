/*
 * Checks fonts cut out of a grid image, where each cell of fixed size becomes one letter, numbered
 * row by row from a first character code. SetUp writes two generated images into the fixture's
 * resource tree, and the tests name them relative to "res/". A grid can be described by an image
 * path with cell sizes, by a property list or by a texture already loaded. Tests of sharing and
 * cache keys go through FontAtlasCache, while tests of scaling and of most refusals call
 * FontCharMap::create directly.
 */
#include "2d/text/FontFixture.h"
#include "fixtures/ImageFixtures.h"

#include "2d/core/TextureCache.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontCharMap.h"

#include <cstdio>
#include <string>

namespace e2d {
namespace {

using test::FontFixture;

class FontCharMapTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested again before the tree is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // With cells of 16 x 32 this image divides exactly into 16 columns and 2 rows, while the
        // 250 x 70 one leaves 10 pixels at the right and 6 at the bottom.
        writeImage("maps/grid.png", 256, 64);
        writeImage("maps/ragged.png", 250, 70);
    }

    // PNG data contains zero bytes, so the string is built from an iterator pair rather than from
    // a C string.
    void writeImage(const std::string& name, int w, int h)
    {
        const fixtures::Bytes png = fixtures::png(fixtures::pattern(w, h, 4));
        tree.write("res/" + name, std::string(png.begin(), png.end()));
    }

    // The image name goes into the XML unescaped, and snprintf cuts the whole list at 1023
    // characters, so names must be short and free of markup characters.
    void writePlist(const std::string& name, const std::string& image, int w, int h, int first)
    {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>textureFilename</key><string>%s</string>"
                      "<key>itemWidth</key><integer>%d</integer>"
                      "<key>itemHeight</key><integer>%d</integer>"
                      "<key>firstChar</key><integer>%d</integer>"
                      "</dict></plist>\n",
                      image.c_str(), w, h, first);
        tree.write("res/" + name, text);
    }

    // A missing letter is recorded as a failure but the test goes on with d as it is, because a
    // function that returns a value cannot use ASSERT_TRUE.
    static FontLetterDefinition letter(FontAtlas* atlas, char32_t code)
    {
        FontLetterDefinition d;
        EXPECT_TRUE(atlas->getLetterDefinitionForChar(code, d)) << "U+" << std::hex << unsigned(code);
        return d;
    }
};

TEST_F(FontCharMapTest, CellsOfAnImageBecomeLettersInCodeOrder)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap("maps/grid.png", 16, 32, 32);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("maps/grid.png", 16, 32, 32), atlas);
    // The key is cell width, cell height, first code and then the path as the caller gave it.
    EXPECT_EQ(FontAtlasCache::findAtlas("16 32 32 maps/grid.png"), atlas);

    EXPECT_EQ(atlas->getLetterDefinitions().size(), 32u);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 32);
    // The atlas page is the texture cache's own texture, which is keyed by the full path and not
    // by the relative name.
    EXPECT_EQ(atlas->getTexture(0), director->getTextureCache()->getTextureForKey(tree.path("res/maps/grid.png")));
    struct Cell {
        char32_t code;
        float u, v;
    } cells[] = {{32, 0, 0}, {33, 16, 0}, {47, 240, 0}, {48, 0, 32}, {63, 240, 32}};
    // Code 47 is cell 47 - 32 = 15, the last of row 0, so u = 15 * 16 = 240. Code 48 is cell 16
    // and starts row 1 at v = 32.
    for (const Cell& c : cells) {
        const FontLetterDefinition d = letter(atlas, c.code);
        EXPECT_FLOAT_EQ(d.u, c.u) << unsigned(c.code);
        EXPECT_FLOAT_EQ(d.v, c.v) << unsigned(c.code);
        EXPECT_FLOAT_EQ(d.width, 16);
        EXPECT_FLOAT_EQ(d.height, 32);
        EXPECT_EQ(d.xAdvance, 16);
        EXPECT_EQ(d.textureId, 0);
    }
    FontLetterDefinition none;
    // The 32 cells cover codes 32 to 63, so 64 and 31 are the nearest codes on either side.
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(64, none));
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(31, none));

    // The 99 shows that a character map leaves the count untouched when it returns no kerning.
    int count = 99;
    EXPECT_EQ(atlas->getFont()->getHorizontalKerningForText(U"ab", count), nullptr);
    EXPECT_EQ(count, 99);
    EXPECT_EQ(atlas->getFont()->getFontMaxHeight(), 0);
}

TEST_F(FontCharMapTest, PartialCellsAreDroppedAndScaleLeavesTheAdvanceInPixels)
{
    FontAtlas* ragged = FontAtlasCache::getFontAtlasCharMap("maps/ragged.png", 16, 32, 0);
    ASSERT_NE(ragged, nullptr);
    // 250 / 16 gives 15 whole columns and 70 / 32 gives 2 whole rows. The first code is 0, so code
    // 15 opens the second row.
    EXPECT_EQ(ragged->getLetterDefinitions().size(), 15u * 2u);
    EXPECT_FLOAT_EQ(letter(ragged, 15).v, 32);

    // The factor covers both the font and its atlas, and is put back before the ASSERT so that an
    // early return cannot leave it at 2.
    director->setContentScaleFactor(2);
    FontCharMap* font = FontCharMap::create("maps/grid.png", 16, 32, 32);
    ASSERT_NE(font, nullptr);
    FontAtlas* scaled = font->createFontAtlas();
    director->setContentScaleFactor(1);
    ASSERT_NE(scaled, nullptr);
    const FontLetterDefinition d = letter(scaled, 33);
    // Code 33 is the second cell, 16 pixels in, which is 8 points at scale 2. Only xAdvance keeps
    // its 16 pixels.
    EXPECT_FLOAT_EQ(d.u, 8);
    EXPECT_FLOAT_EQ(d.v, 0);
    EXPECT_FLOAT_EQ(d.width, 8);
    EXPECT_FLOAT_EQ(d.height, 16);
    EXPECT_EQ(d.xAdvance, 16);
    // This atlas was made outside FontAtlasCache, so the test has to give up the reference itself.
    scaled->release();
}

TEST_F(FontCharMapTest, PropertyListNamesTheImageBesideIt)
{
    writePlist("maps/digits.plist", "grid.png", 32, 32, '0');
    writePlist("maps/broken.plist", "missing.png", 32, 32, '0');
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap("maps/digits.plist");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(FontAtlasCache::findAtlas("maps/digits.plist"), atlas);
    // 256 / 32 = 8 columns and 64 / 32 = 2 rows make 16 letters.
    EXPECT_EQ(atlas->getLetterDefinitions().size(), 16u);
    EXPECT_FLOAT_EQ(letter(atlas, '9').u, 32); // 8 cells a row: '9' is the second of row 1
    EXPECT_FLOAT_EQ(letter(atlas, '0' + 8).v, 32);

    EXPECT_EQ(FontCharMap::create("maps/broken.plist"), nullptr);
    // An image named outside the list's folder is not looked for, even where it exists.
    writePlist("maps/climbing.plist", "../maps/grid.png", 32, 32, '0');
    writePlist("maps/absolute.plist", tree.path("res/maps/grid.png"), 32, 32, '0');
    EXPECT_EQ(FontCharMap::create("maps/climbing.plist"), nullptr);
    EXPECT_EQ(FontCharMap::create("maps/absolute.plist"), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("maps/broken.plist"), nullptr);
    // A failed load must not leave an entry under its key.
    EXPECT_EQ(FontAtlasCache::findAtlas("maps/broken.plist"), nullptr);
}

TEST_F(FontCharMapTest, TextureKeyAndRefusedCellSizes)
{
    Texture2D* texture = director->getTextureCache()->addImage("maps/grid.png");
    ASSERT_NE(texture, nullptr);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasCharMap(texture, 16, 32, 32);
    ASSERT_NE(atlas, nullptr);
    // A texture has no path to serve as key, so its GL name stands in, followed by cell width,
    // cell height and first code.
    const std::string key = "name:" + std::to_string(texture->getName()) + "_16_32_32";
    EXPECT_EQ(FontAtlasCache::findAtlas(key), atlas);

    EXPECT_EQ(FontCharMap::create(texture, 0, 32, 32), nullptr);
    EXPECT_EQ(FontCharMap::create(texture, 16, -1, 32), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasCharMap("maps/grid.png", 0, 0, 0), nullptr);
    // A null texture is noticed only when the atlas is made, whereas a missing image file, as in
    // the last check, already fails in create.
    FontCharMap* empty = FontCharMap::create(static_cast<Texture2D*>(nullptr), 16, 16, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->createFontAtlas(), nullptr);
    EXPECT_EQ(FontCharMap::create("maps/none.png", 16, 16, 0), nullptr);
}

} // namespace
} // namespace e2d
