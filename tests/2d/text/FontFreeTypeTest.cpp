/*
 * Checks fonts rendered from a TrueType file: sharing of the file's bytes, kerning, outlined
 * bitmaps, prepared glyph sets and distance maps. Most tests get their fonts from the font()
 * helper, which returns autoreleased objects that need no release. The test that counts users of
 * the file takes over the references itself to control when each font dies. The distance map test
 * works on a block of bytes and opens no font.
 */
#include "2d/text/FontFixture.h"

#include "2d/text/FontAtlas.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/GlyphDistanceMap.h"

#include <memory>
#include <vector>

namespace e2d {
namespace {

using test::FontFixture;

class FontFreeTypeTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!haveFont())
            E2D_MISSING_DEPENDENCY("no DejaVu Sans on this machine (tools/install-deps.sh installs it)");
    }

    // The outline comes second here but last in FontFreeType::create, so that tests can leave out
    // the glyph set.
    static FontFreeType* font(float size, int outline = 0, int glyphs = 0, const char* custom = nullptr)
    {
        return FontFreeType::create(test::fontFixtureFile(), size, glyphs, custom, false, outline);
    }
};

TEST_F(FontFreeTypeTest, FontsOfOneFileShareTheFileBytesUntilTheLastGoes)
{
    const std::string file = test::fontFixtureFile();
    FontFreeType* small = font(10);
    FontFreeType* large = font(40);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    // Retaining and then clearing the pool leaves one reference on each font, so the release calls
    // below destroy them at a known point.
    small->retain();
    large->retain();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(file), 2u);
    EXPECT_LT(small->getFontMaxHeight(), large->getFontMaxHeight());
    small->release();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(file), 1u);
    large->release();
    EXPECT_EQ(FontFreeType::getFontDataUseCount(file), 0u);

    // A file that is not there, or not a font, leaves nothing behind.
    tree.write("res/not-a-font.ttf", "plain text, no font tables");
    EXPECT_EQ(FontFreeType::create("missing.ttf", 12, 0, nullptr, false, 0), nullptr);
    // This file exists, so the failure comes later than for the missing one, yet its use count
    // must end at 0 as well.
    EXPECT_EQ(FontFreeType::create("not-a-font.ttf", 12, 0, nullptr, false, 0), nullptr);
    EXPECT_EQ(FontFreeType::getFontDataUseCount("missing.ttf"), 0u);
    EXPECT_EQ(FontFreeType::getFontDataUseCount("not-a-font.ttf"), 0u);
}

TEST_F(FontFreeTypeTest, KerningTableGivesAPairAmountAfterTheFirstLetter)
{
    FontFreeType* f = font(48);
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->hasKerning());
    int count = -1;
    // The caller owns the array, which has one entry per letter. Entry i is the adjustment between
    // letters i - 1 and i, so "AVA" gives 0, then A-V, then V-A.
    std::unique_ptr<int[]> kerning(f->getHorizontalKerningForText(U"AVA", count));
    ASSERT_NE(kerning, nullptr);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_LT(kerning[1], 0);
    EXPECT_LT(kerning[2], 0);

    std::unique_ptr<int[]> one(f->getHorizontalKerningForText(U"A", count));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(one[0], 0);
    // Empty text gives no array but does set the count to 0, unlike a character map, which leaves
    // it alone.
    EXPECT_EQ(f->getHorizontalKerningForText(U"", count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(FontFreeTypeTest, OutlinedGlyphIsTheUnionOfGlyphAndStrokeInTwoChannels)
{
    FontFreeType* plain = font(32);
    FontFreeType* outlined = font(32, 3);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_FLOAT_EQ(outlined->getOutlineSize(), 3.0f);
    EXPECT_FLOAT_EQ(plain->getOutlineSize(), 0.0f);

    long pw = 0, ph = 0, ow = 0, oh = 0;
    Rect pr, orect;
    int pa = 0, oa = 0;
    // Ownership differs between the two fonts: this bitmap is not freed here, while the outlined
    // one below is a new array that the caller deletes.
    unsigned char* pb = plain->getGlyphBitmap('I', pw, ph, pr, pa);
    ASSERT_NE(pb, nullptr);
    std::unique_ptr<unsigned char[]> ob(outlined->getGlyphBitmap('I', ow, oh, orect, oa));
    ASSERT_NE(ob, nullptr);
    EXPECT_EQ(pa, oa);
    // An outline of 3 adds at least 3 texels on each side, so 6 in both width and height, while
    // the advance stays that of the plain glyph.
    EXPECT_GE(ow, pw + 6);
    EXPECT_GE(oh, ph + 6);
    EXPECT_FLOAT_EQ(orect.size.width, static_cast<float>(ow));
    EXPECT_FLOAT_EQ(orect.size.height, static_cast<float>(oh));
    EXPECT_LE(orect.origin.x, pr.origin.x - 2);

    // The centre texel of the bar carries the glyph; the leftmost column only outline.
    const long cy = oh / 2;
    long glyphTexels = 0;
    for (long x = 0; x < ow; ++x)
        glyphTexels += ob[(cy * ow + x) * 2 + 1] != 0;
    EXPECT_GT(glyphTexels, 0);
    EXPECT_EQ(ob[(cy * ow) * 2 + 1], 0);
    EXPECT_GT(ob[(cy * ow + 1) * 2], 0);

    // A space has no image in either font but keeps its advance.
    long sw = 1, sh = 1;
    Rect sr;
    int sa = 0;
    EXPECT_EQ(outlined->getGlyphBitmap(' ', sw, sh, sr, sa), nullptr);
    EXPECT_GT(sa, 0);
}

TEST_F(FontFreeTypeTest, GlyphSetsArePreparedWhenTheAtlasIsMade)
{
    // The custom text is UTF-8 for five characters in six bytes. The repeated 'l' is stored once,
    // which leaves 4 letters, and a custom set without a text prepares none.
    struct Case {
        int glyphs;
        const char* custom;
        size_t letters;
    } cases[] = {{0, nullptr, 0}, {1, nullptr, 95}, {2, nullptr, 189}, {3, "h\xC3\xA9llo", 4}, {3, nullptr, 0}};
    for (const Case& c : cases) {
        FontFreeType* f = font(10, 0, c.glyphs, c.custom);
        ASSERT_NE(f, nullptr);
        FontAtlas* atlas = f->createFontAtlas();
        ASSERT_NE(atlas, nullptr);
        // A second call hands back the same atlas, and the single release below stands for both
        // calls.
        EXPECT_EQ(f->createFontAtlas(), atlas);
        EXPECT_EQ(atlas->getLetterDefinitions().size(), c.letters) << "glyph set " << c.glyphs;
        atlas->release();
    }
}

TEST_F(FontFreeTypeTest, DistanceMapIsTheGlyphWithThreeTexelsOfSpreadAround)
{
    // A 10 x 12 solid block.
    std::vector<unsigned char> block(10 * 12, 255);
    // The map is 3 texels larger on every side: 10 + 6 = 16 wide and 12 + 6 = 18 high. The block
    // therefore covers x 3 to 12 and y 3 to 14, and the caller owns the result.
    std::unique_ptr<unsigned char[]> map(GlyphDistanceMap::make(block.data(), 10, 12));
    ASSERT_NE(map, nullptr);
    const int w = 16, h = 18;
    auto at = [&](int x, int y) { return static_cast<int>(map[y * w + x]); };
    // Inside the block every texel is above the edge value, outside below,
    // falling off by 16 per texel of distance.
    for (int y = 3; y < 15; ++y)
        for (int x = 3; x < 13; ++x)
            EXPECT_GT(at(x, y), 128) << x << "," << y;
    for (int x = 0; x < w; ++x) {
        EXPECT_LT(at(x, 0), 128);
        EXPECT_LT(at(x, h - 1), 128);
    }
    // The block's centre lies at x = 7.5, so columns 7 and 8 mirror each other.
    EXPECT_EQ(at(7, 9), at(8, 9)); // symmetric about the centre columns
    EXPECT_GT(at(8, 9), at(4, 9)); // deeper inside, further above the edge value
    // Columns 2 and 1 are the first and second outside the block, one texel of distance apart,
    // with 1 allowed for rounding.
    EXPECT_NEAR(at(2, 9) - at(1, 9), 16, 1);
    EXPECT_EQ(GlyphDistanceMap::make(block.data(), 0, 12), nullptr);
}

} // namespace
} // namespace e2d
