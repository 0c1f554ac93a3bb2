/*
 * Checks atlases whose glyphs are rendered from a TrueType font into 512 by 512 pages. Tests
 * obtain an atlas through FontAtlasCache, have it prepare some characters, then compare the letter
 * definitions with the texels in the page buffer or in the texture read back. Others cover page
 * overflow, outlines, distance fields and scaling. The cache tests follow cache keys, reference
 * counts and the events sent on a purge; a test that uses an atlas after the cache lets go of it
 * must first retain it.
 */
#include "2d/text/FontFixture.h"

#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"

#include <cstdio>
#include <string>

namespace e2d {
namespace {

using test::FontFixture;

// Needs a real font file, so SetUp ends early on machines without one.
class FontAtlasTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // Returning from the base SetUp does not stop this one, so its outcome is tested before
        // going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!haveFont())
            E2D_MISSING_DEPENDENCY("no DejaVu Sans on this machine (tools/install-deps.sh installs it)");
    }

    // The returned pointer carries no reference for the caller: the cache owns the atlas. Equal
    // arguments lead to the same cache key and so to the same atlas, including glyphs prepared
    // earlier, which is why tests pick different sizes when they need separate atlases.
    FontAtlas* atlasFor(float size, int outline = 0, bool distanceField = false)
    {
        TTFConfig config(test::fontFixtureFile(), size, GlyphSet::DYNAMIC, nullptr, distanceField, outline);
        return FontAtlasCache::getFontAtlasTTF(config);
    }
};

TEST_F(FontAtlasTest, GlyphIsRenderedIntoThePageWhereItsDefinitionPoints)
{
    FontAtlas* atlas = atlasFor(32);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"AB"));

    FontLetterDefinition a;
    FontLetterDefinition b;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'A', a));
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'B', b));
    EXPECT_EQ(a.textureId, 0);
    EXPECT_GT(a.width, 10);
    EXPECT_GT(a.height, 10);
    EXPECT_GT(a.xAdvance, 10);
    // Cells follow each other on the row with one empty texel between them.
    EXPECT_FLOAT_EQ(b.u, a.u + a.width + 1);
    EXPECT_FLOAT_EQ(b.v, a.v);

    // The right and bottom borders are exclusive, so the empty column between the two cells
    // belongs to neither, and a set texel there counts as stray.
    const auto inside = [](const FontLetterDefinition& d, int x, int y) {
        return x >= d.u && x < d.u + d.width && y >= d.v && y < d.v + d.height;
    };
    // The page buffer and the uploaded texture hold the glyphs inside their
    // cells and nothing anywhere else.
    const unsigned char* data = atlas->getCurrentPageData();
    const test::FontFixture::PageTexels page = readPage(atlas->getTexture(0));
    int inCells = 0;
    int strayBuffer = 0;
    int strayTexture = 0;
    int mismatched = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const unsigned char texel = data[y * 512 + x];
            const bool cell = inside(a, x, y) || inside(b, x, y);
            // Each condition is a bool that adds 0 or 1, which makes these four sums texel counts
            // over the whole page.
            inCells += cell && texel != 0;
            strayBuffer += !cell && texel != 0;
            strayTexture += !cell && page.glyph[y * 512 + x] != 0;
            mismatched += page.glyph[y * 512 + x] != texel;
        }
    }
    // Without this lower bound, a page left blank would meet the three zero checks below.
    EXPECT_GT(inCells, 100);
    EXPECT_EQ(strayBuffer, 0);
    EXPECT_EQ(strayTexture, 0);
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(page.nonZeroIn(int(a.u), int(a.v), int(a.u + a.width), int(a.v + a.height)), 50);
    EXPECT_GT(page.nonZeroIn(int(b.u), int(b.v), int(b.u + b.width), int(b.v + b.height)), 50);
}

TEST_F(FontAtlasTest, KnownCharactersAreNotPreparedAgainAndASpaceIsAnEmptyValidLetter)
{
    FontAtlas* atlas = atlasFor(20);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"x x"));
    // Returns false because nothing new was added: the string repeats only "x" and the space, both
    // already known.
    EXPECT_FALSE(atlas->prepareLetterDefinitions(U"xx  x"));

    FontLetterDefinition space;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U' ', space));
    EXPECT_EQ(space.width, 0);
    EXPECT_EQ(space.height, 0);
    EXPECT_GT(space.xAdvance, 0);

    FontLetterDefinition untouched;
    // 77 is a marker: a failed lookup must leave the caller's definition as it was. The lookup
    // does not render "Q" on demand either; a character has to be prepared first.
    untouched.xAdvance = 77;
    EXPECT_FALSE(atlas->getLetterDefinitionForChar(U'Q', untouched));
    EXPECT_EQ(untouched.xAdvance, 77);
}

TEST_F(FontAtlasTest, FullPageOverflowsToASecondPageWithTheGlyphsOnIt)
{
    FontAtlas* atlas = atlasFor(110);
    ASSERT_NE(atlas, nullptr);
    std::u32string text;
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        text.push_back(c);
    for (char32_t c = U'a'; c <= U'z'; ++c)
        text.push_back(c);
    for (char32_t c = U'0'; c <= U'9'; ++c)
        text.push_back(c);
    // These 62 characters at 110 points need more room than one page offers.
    ASSERT_TRUE(atlas->prepareLetterDefinitions(text));

    ASSERT_GE(atlas->getCurrentPage(), 1);
    // Pages are numbered from 0, so with current page 1 there are two textures.
    EXPECT_EQ(atlas->getTextures().size(), static_cast<size_t>(atlas->getCurrentPage() + 1));
    int onFirst = 0;
    int onLast = 0;
    for (const auto& entry : atlas->getLetterDefinitions()) {
        const FontLetterDefinition& d = entry.second;
        ASSERT_TRUE(d.valid);
        // A cell may end exactly at 512, since its right and bottom borders are exclusive.
        EXPECT_LE(d.u + d.width, 512.0f);
        EXPECT_LE(d.v + d.height, 512.0f);
        onFirst += d.textureId == 0;
        onLast += d.textureId == atlas->getCurrentPage();
    }
    EXPECT_GT(onFirst, 0);
    EXPECT_GT(onLast, 0);

    // The closed first page was uploaded whole; the last page holds its glyphs.
    const auto first = readPage(atlas->getTexture(0));
    const auto last = readPage(atlas->getTexture(atlas->getCurrentPage()));
    for (const auto& entry : atlas->getLetterDefinitions()) {
        const FontLetterDefinition& d = entry.second;
        const auto& page = d.textureId == 0 ? first : last;
        // Just the first and last pages were read back. With three or more pages, the choice above
        // would pair a glyph from a middle page with the last page's texels, so such glyphs are
        // skipped.
        if (d.textureId != 0 && d.textureId != atlas->getCurrentPage())
            continue;
        EXPECT_GT(page.nonZeroIn(int(d.u), int(d.v), int(d.u + d.width), int(d.v + d.height)), 0)
            << "U+" << std::hex << unsigned(entry.first);
    }
}

TEST_F(FontAtlasTest, GlyphLargerThanAPageIsLeftOutAndTallGlyphsMoveToAFreshPage)
{
    // At 700 points a "W" is wider than a page: it keeps its advance but
    // gets no cell, and nothing is written past the page buffer.
    FontAtlas* huge = atlasFor(700);
    ASSERT_NE(huge, nullptr);
    ASSERT_TRUE(huge->prepareLetterDefinitions(U"W"));
    FontLetterDefinition w;
    ASSERT_TRUE(huge->getLetterDefinitionForChar(U'W', w));
    // Width 0 marks a glyph without a cell, yet the lookup succeeds and the advance is still there
    // for layout.
    EXPECT_EQ(w.width, 0);
    EXPECT_GT(w.xAdvance, 512);

    // At 300 points cells fit a page but not below an earlier row: every
    // cell stays inside its page.
    FontAtlas* large = atlasFor(300);
    ASSERT_NE(large, nullptr);
    ASSERT_TRUE(large->prepareLetterDefinitions(U"gjpqyMW"));
    EXPECT_GE(large->getCurrentPage(), 1);
    for (const auto& entry : large->getLetterDefinitions()) {
        const FontLetterDefinition& d = entry.second;
        EXPECT_LE(d.v + d.height, 512.0f) << "U+" << std::hex << unsigned(entry.first);
        EXPECT_LE(d.u + d.width, 512.0f) << "U+" << std::hex << unsigned(entry.first);
    }
}

TEST_F(FontAtlasTest, CacheKeysFollowTheConfigurationAndEqualKeysShareOneAtlas)
{
    const std::string file = test::fontFixtureFile();
    // A key is an optional "df ", the size with two decimals, the outline width and the file name.
    // 12.004 is written as 12.00, so it shares the atlas of size 12. The checks further down pick
    // entries by index, so the order of this table matters.
    struct Case {
        TTFConfig config;
        std::string key;
    } cases[] = {
        {TTFConfig(file, 12), "12.00 0 " + file},
        {TTFConfig(file, 12.004f), "12.00 0 " + file},
        {TTFConfig(file, 18, GlyphSet::DYNAMIC, nullptr, true), "df 18.00 0 " + file},
        // An outline turns the distance field off.
        {TTFConfig(file, 18, GlyphSet::DYNAMIC, nullptr, true, 1), "18.00 1 " + file},
        {TTFConfig(file, 9.5f, GlyphSet::DYNAMIC, nullptr, false, 2), "9.50 2 " + file},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontAtlasCache::keyForTTF(c.config), c.key);

    FontAtlas* twelve = FontAtlasCache::getFontAtlasTTF(cases[0].config);
    ASSERT_NE(twelve, nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(cases[1].config), twelve);
    EXPECT_EQ(FontAtlasCache::findAtlas(cases[0].key), twelve);
    FontAtlas* outlined = FontAtlasCache::getFontAtlasTTF(cases[3].config);
    ASSERT_NE(outlined, nullptr);
    EXPECT_NE(outlined, twelve);
    // The configuration asked for both a distance field and an outline; the font itself must have
    // dropped the field, not just the key.
    auto* outlineFont = dynamic_cast<FontFreeType*>(outlined->getFont());
    ASSERT_NE(outlineFont, nullptr);
    EXPECT_FALSE(outlineFont->isDistanceFieldEnabled());

    TTFConfig missing("no-such-font.ttf", 12);
    EXPECT_EQ(FontAtlasCache::getFontAtlasTTF(missing), nullptr);
    // A failed load leaves no entry behind under its key.
    EXPECT_EQ(FontAtlasCache::findAtlas(FontAtlasCache::keyForTTF(missing)), nullptr);
}

TEST_F(FontAtlasTest, ReleaseDropsOneReferenceAndForgetsTheAtlasAtTheCachesOwn)
{
    FontAtlas* held = atlasFor(14);
    FontAtlas* cachedOnly = atlasFor(15);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(cachedOnly, nullptr);
    // Now two references exist, the cache's and this one, while cachedOnly has just the cache's.
    held->retain(); // as a label does
    const size_t before = FontAtlasCache::size();

    // Goes from two references to one, so the entry stays and the size is unchanged.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(held));
    EXPECT_EQ(held->getReferenceCount(), 1u);
    EXPECT_EQ(FontAtlasCache::size(), before);
    // This was the last reference: the entry goes away, and cachedOnly must not be used after this
    // line.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(cachedOnly));
    EXPECT_EQ(FontAtlasCache::size(), before - 1);
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    FontFreeType* font = FontFreeType::create(test::fontFixtureFile(), 15, 0, nullptr, false, 0);
    ASSERT_NE(font, nullptr);
    FontAtlas* uncached = font->createFontAtlas();
    ASSERT_NE(uncached, nullptr);
    // An atlas the cache does not hold is refused and keeps its reference, so the test releases it
    // itself on the next line.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(uncached));
    uncached->release();
    // The second release of this atlas drops the last reference, which removes the second of the
    // two entries.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(held));
    EXPECT_EQ(FontAtlasCache::size(), before - 2);
}

TEST_F(FontAtlasTest, PurgeEmptiesAtlasesLabelsStillHoldAndTellsThem)
{
    FontAtlas* atlas = atlasFor(16);
    ASSERT_NE(atlas, nullptr);
    // Stands in for a label. The purge drops the cache's reference, and this one keeps the atlas
    // alive for the checks after it.
    atlas->retain();
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"abc"));

    std::vector<std::string> heard;
    // The callbacks capture local variables by reference, so both listeners have to be removed
    // before the test returns.
    auto* purge = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [&](EventCustom* e) {
        EXPECT_EQ(e->getUserData(), atlas);
        heard.push_back("purge");
    });
    auto* reset =
        EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [&](EventCustom*) { heard.push_back("reset"); });
    director->getEventDispatcher()->addEventListenerWithFixedPriority(purge, 1);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(reset, 1);

    FontAtlasCache::purgeCachedData();
    // The order is part of the check: listeners hear the purge before the reset.
    EXPECT_EQ(heard, (std::vector<std::string>{"purge", "reset"}));
    EXPECT_EQ(FontAtlasCache::size(), 0u);
    EXPECT_EQ(atlas->getReferenceCount(), 1u);
    EXPECT_TRUE(atlas->getLetterDefinitions().empty());
    // A purged atlas is not left without pages: it has a single one again, with no letters
    // defined.
    EXPECT_EQ(atlas->getTextures().size(), 1u);
    director->getEventDispatcher()->removeEventListener(purge);
    director->getEventDispatcher()->removeEventListener(reset);
    atlas->release();
}

TEST_F(FontAtlasTest, OutlinePagesAreTwoChannelAndKeepTheWiderLineHeightAcrossResets)
{
    FontAtlas* plain = atlasFor(24);
    FontAtlas* outlined = atlasFor(24, 2);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(outlined, nullptr);
    EXPECT_EQ(plain->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
    // One byte per texel gives 262144 bytes; the outlined page needs a second byte for its other
    // channel, 524288 in all.
    EXPECT_EQ(plain->getCurrentPageDataSize(), 512 * 512);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    EXPECT_EQ(outlined->getCurrentPageDataSize(), 512 * 512 * 2);
    const float fontHeight = static_cast<float>(outlined->getFont()->getFontMaxHeight());
    // The outline of 2 is added above and below, hence 4.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), fontHeight + 4);

    ASSERT_TRUE(plain->prepareLetterDefinitions(U"O"));
    ASSERT_TRUE(outlined->prepareLetterDefinitions(U"O"));
    FontLetterDefinition p;
    FontLetterDefinition o;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(U'O', p));
    ASSERT_TRUE(outlined->getLetterDefinitionForChar(U'O', o));
    // The stroke adds the outline width on both sides.
    EXPECT_GE(o.width, p.width + 4);
    EXPECT_GE(o.height, p.height + 4);

    // Outline coverage surrounds the glyph coverage: some texels carry only
    // the outline, and the glyph's texels are inside the outlined cell.
    const auto page = readPage(outlined->getTexture(0));
    int outlineOnly = 0;
    int glyph = 0;
    for (int y = int(o.v); y < int(o.v + o.height); ++y) {
        for (int x = int(o.u); x < int(o.u + o.width); ++x) {
            // Counts texels where the outline is strong and the glyph is fully absent, which shows
            // that the two channels hold different shapes.
            outlineOnly += page.outline[y * 512 + x] > 128 && page.glyph[y * 512 + x] == 0;
            glyph += page.glyph[y * 512 + x] != 0;
        }
    }
    EXPECT_GT(outlineOnly, 20);
    EXPECT_GT(glyph, 20);

    outlined->retain();
    outlined->purgeTexturesAtlas();
    // The extra 4 must neither get lost nor be added a second time when the pages are rebuilt.
    EXPECT_FLOAT_EQ(outlined->getLineHeight(), fontHeight + 4);
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    outlined->release();
}

TEST_F(FontAtlasTest, DistanceFieldCellsCarryTheSpreadAsPadding)
{
    FontAtlas* plain = atlasFor(30);
    FontAtlas* field = atlasFor(30, 0, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(plain->getLetterPadding(), 0);
    EXPECT_EQ(field->getLetterPadding(), 6);
    ASSERT_TRUE(plain->prepareLetterDefinitions(U"H"));
    ASSERT_TRUE(field->prepareLetterDefinitions(U"H"));
    FontLetterDefinition p;
    FontLetterDefinition f;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(U'H', p));
    ASSERT_TRUE(field->getLetterDefinitionForChar(U'H', f));
    // Cell = glyph box + padding 6 + edge extend 2; the offset moves by half of both.
    auto* fieldFont = dynamic_cast<FontFreeType*>(field->getFont());
    ASSERT_NE(fieldFont, nullptr);
    long w = 0, h = 0;
    Rect box;
    int advance = 0;
    // Asks the font directly for the glyph's own box, without the padding, as the base for the
    // expected cell.
    ASSERT_NE(fieldFont->getGlyphBitmap('H', w, h, box, advance), nullptr);
    // A box 20 wide would give a cell of 28, starting 4 further left, so the glyph stays centred
    // in it.
    EXPECT_FLOAT_EQ(f.width, box.size.width + 8);
    EXPECT_FLOAT_EQ(f.height, box.size.height + 8);
    EXPECT_FLOAT_EQ(f.offsetX, box.origin.x - 4);

    // The map spreads into the padding: texels just outside the glyph are
    // set (a field falls off gradually), and the cell's middle row crosses
    // the inside of the "H" bars (above 128).
    const unsigned char* data = field->getCurrentPageData();
    int aboveEdge = 0;
    int belowEdgeButSet = 0;
    for (int y = int(f.v); y < int(f.v + f.height); ++y) {
        for (int x = int(f.u); x < int(f.u + f.width); ++x) {
            const unsigned char t = data[y * 512 + x];
            // 128 is the level of the glyph's edge, so a texel of exactly 128 counts for neither
            // sum.
            aboveEdge += t > 128;
            belowEdgeButSet += t > 0 && t < 128;
        }
    }
    EXPECT_GT(aboveEdge, 10);
    EXPECT_GT(belowEdgeButSet, 10);
}

TEST_F(FontAtlasTest, ScalingChangesSizesAndOffsetsButNotPagePlaces)
{
    FontAtlas* atlas = atlasFor(22);
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->prepareLetterDefinitions(U"W"));
    FontLetterDefinition before;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'W', before));
    // Changes the definitions stored in the atlas, so later lookups return the scaled values.
    atlas->scaleFontLetterDefinition(0.5f);
    FontLetterDefinition after;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'W', after));
    EXPECT_FLOAT_EQ(after.width, before.width * 0.5f);
    EXPECT_FLOAT_EQ(after.offsetY, before.offsetY * 0.5f);
    // The advance is a whole number and the scaled value is cut, not rounded: 21 would become 10.
    EXPECT_EQ(after.xAdvance, static_cast<int>(before.xAdvance * 0.5f));
    // The position addresses texels already drawn on the page, which scaling does not move;
    // scaling it too would make letters show the wrong part of the page.
    EXPECT_FLOAT_EQ(after.u, before.u);
    EXPECT_FLOAT_EQ(after.v, before.v);
}

} // namespace
} // namespace e2d
