/*
 * Checks how bitmap font descriptions are parsed and turned into font atlases. The small builder
 * functions put together a binary description byte by byte, and a string constant holds the text
 * form. The first tests hand such bytes straight to the parser; the later ones write the
 * description to the fixture's file tree and go through FNTConfigLoadFile, FontFNT and
 * FontAtlasCache, which also need the page image that SetUp writes. The last test runs without the
 * fixture and feeds stored fuzz inputs to runBMFontInput.
 */
#include "2d/text/FontFixture.h"
#include "fixtures/ImageFixtures.h"
#include "fuzz/2d/BMFontFuzz.h"

#include "2d/core/TextureCache.h"
#include "2d/text/BMFontConfiguration.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace e2d {
namespace {

using test::FontFixture;
using Bytes = std::string;

// Glyphs 65 and 86 and the common values match those in binaryFnt(), because one test checks both
// forms against the same numbers; change them together. The font size, the glyph 70000 and the
// number of kerning pairs differ between the two.
const char kTextFnt[] =
    "info face=\"Sample\" size=32 bold=0 italic=0 charset=\"\" unicode=1 padding=1,2,3,4 spacing=1,1\n"
    "common lineHeight=40 base=30 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=10 height=12 xoffset=1 yoffset=-2 xadvance=11 page=0 chnl=15\n"
    "char id=86 x=12 y=2 width=10 height=12 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=70000 x=24 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
    "kernings count=2\n"
    "kerning first=65 second=86 amount=-2\n"
    "kerning first=86 second=65 amount=-1"; // no line feed: not read

// Low byte first. Masking also gives negative values their two's complement form: -2 becomes FE
// FF.
Bytes le16(int v)
{
    return Bytes{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// Low half first: 70000 is 0x11170 and becomes 70 11 01 00.
Bytes le32(uint32_t v)
{
    return le16(static_cast<int>(v & 0xFFFF)) + le16(static_cast<int>(v >> 16));
}

// One type byte, a 32-bit length and the payload. The length leaves out the five header bytes, so
// the nine bytes of "page.png" with its terminator make a block of 14 bytes that says 9.
Bytes block(int type, const Bytes& payload)
{
    return Bytes(1, static_cast<char>(type)) + le32(static_cast<uint32_t>(payload.size())) + payload;
}

// A record is 20 bytes: the 32-bit id, seven 16-bit fields, then page 0 and channel 15. The
// explicit length 2 is needed because the literal starts with a zero byte, which would otherwise
// end the string.
Bytes charRecord(uint32_t id, int x, int y, int w, int h, int xo, int yo, int xa)
{
    return le32(id) + le16(x) + le16(y) + le16(w) + le16(h) + le16(xo) + le16(yo) + le16(xa) + Bytes("\0\x0f", 2);
}

// Ten bytes: two 32-bit codes and a signed 16-bit amount. The order of the codes matters, as A
// before V and V before A are separate pairs.
Bytes kernRecord(uint32_t first, uint32_t second, int amount)
{
    return le32(first) + le32(second) + le16(amount);
}

Bytes binaryFnt()
{
    // The size bytes F4 FF are expected back as the unsigned value 65524, not as -12. Literals
    // with embedded zeros carry explicit byte counts, which must be updated whenever their text
    // changes.
    const Bytes info =
        le16(0xFFF4) + Bytes("\0\0\x64\0\x01", 5) + Bytes("\x01\x02\x03\x04", 4) + Bytes("\x01\x01Sample\0", 9);
    const Bytes common = le16(40) + le16(30) + le16(64) + le16(32) + le16(1) + Bytes(5, '\0');
    const Bytes pages = Bytes("page.png\0", 9);
    const Bytes chars = charRecord(65, 0, 0, 10, 12, 1, -2, 11) + charRecord(86, 12, 2, 10, 12, 0, 2, 10);
    const Bytes kerning = kernRecord(65, 86, -2) + kernRecord(86, 65, -1) + kernRecord(65, 65, 3);
    // Type 9 stands for a block kind the parser does not know; the description must still load, so
    // such a block has to be stepped over by its length.
    return Bytes("BMF\x03", 4) + block(1, info) + block(2, common) + block(3, pages) + block(4, chars) +
           block(5, kerning) + block(9, "ignored");
}

// Adds a page image on disk and a shortcut for parsing bytes from memory.
class BMFontTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // checked here before its members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The image is 64 by 32, the scaleW and scaleH of the descriptions, and lies in the folder
        // against which their page name is resolved.
        const fixtures::Bytes png = fixtures::png(fixtures::pattern(64, 32, 4));
        tree.write("res/fonts/page.png", std::string(png.begin(), png.end()));
    }

    // Passes the size explicitly, so zero bytes inside binary input survive. The name need not
    // exist on disk; its folder is what a relative page name is resolved against.
    BMFontConfiguration* parse(const Bytes& bytes, const std::string& name = "fonts/sample.fnt")
    {
        return BMFontConfiguration::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                   name);
    }
};

TEST_F(BMFontTest, TextAndBinaryFormsGiveTheSameTables)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int fontSize;
        size_t kernings;
    } cases[] = {
        {"text", Bytes(kTextFnt), 32, 1},
        {"binary", binaryFnt(), 65524, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BMFontConfiguration* config = parse(c.bytes);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->getFontSize(), c.fontSize);
        EXPECT_EQ(config->getCommonHeight(), 40);
        EXPECT_EQ(config->getPadding().top, 1);
        EXPECT_EQ(config->getPadding().right, 2);
        EXPECT_EQ(config->getPadding().bottom, 3);
        EXPECT_EQ(config->getPadding().left, 4);
        EXPECT_EQ(config->getAtlasName(), files->fullPathFromRelativeFile("page.png", "fonts/sample.fnt"));
        const auto& defs = config->getFontDefDictionary();
        // Stops the test here if the glyph is absent, since at() throws on a missing key.
        ASSERT_EQ(defs.count(86), 1u);
        const BMFontDef& v = defs.at(86);
        EXPECT_EQ(v.charID, 86u);
        EXPECT_EQ(v.rect.origin.x, 12);
        EXPECT_EQ(v.rect.origin.y, 2);
        EXPECT_EQ(v.rect.size.width, 10);
        EXPECT_EQ(v.rect.size.height, 12);
        EXPECT_EQ(v.yOffset, 2);
        EXPECT_EQ(v.xAdvance, 10);
        EXPECT_EQ(defs.at(65).yOffset, -2);
        EXPECT_EQ(config->getCharacterSet()->size(), defs.size());
        EXPECT_EQ(config->getKerningDictionary().size(), c.kernings);
        // The key is directional: 65 then 86 gives -2, while the binary form stores -1 for the
        // reverse pair.
        EXPECT_EQ(config->getKerningDictionary().at(BMFontConfiguration::kerningKey(65, 86)), -2);
    }
}

TEST_F(BMFontTest, EdgeFormsOfTheTwoLayouts)
{
    // "char" lines without a "chars c" line, and no page line at all.
    BMFontConfiguration* bare = parse("char id=49 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7\n");
    // The line also has no page and chnl keys, so a glyph is accepted without them.
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getFontDefDictionary().at(49).xAdvance, 7);
    EXPECT_TRUE(bare->getAtlasName().empty());

    // Header only: an empty description.
    BMFontConfiguration* empty = parse(Bytes("BMF\x03", 4));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getFontDefDictionary().empty());

    // A chars block of 19 bytes holds no record.
    BMFontConfiguration* shortChars =
        parse(Bytes("BMF\x03", 4) + block(4, charRecord(65, 0, 0, 1, 1, 0, 0, 1).substr(0, 19)));
    // A full record takes 20 bytes, so 19 bytes yield zero records, and the description is
    // accepted as empty rather than refused.
    ASSERT_NE(shortChars, nullptr);
    EXPECT_TRUE(shortChars->getFontDefDictionary().empty());
}

TEST_F(BMFontTest, MalformedOrTruncatedDescriptionsAreRefused)
{
    const Bytes good = binaryFnt();
    // Each entry must give null, not a partly filled description. "../fonts/page.png" would lead
    // back to the existing image and is still refused, so the path itself decides. The offset
    // 40000 exceeds 32767, the largest value of the signed 16-bit field in the binary form. The
    // block claiming 0xFFFFFFF0 bytes is followed by just 40.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", ""},
        {"zero first byte", Bytes("\0info face=\"x\"\n", 15)},
        {"binary magic only", "BMF"},
        {"binary cut inside a block", good.substr(0, good.size() - 10)},
        {"binary cut inside a block header", Bytes("BMF\x03\x01\x10", 6)},
        {"binary block longer than the file",
         Bytes("BMF\x03", 4) + Bytes(1, '\x04') + le32(0xFFFFFFF0u) + Bytes(40, 'x')},
        {"binary info block too short", Bytes("BMF\x03", 4) + block(1, Bytes(6, '\0'))},
        {"binary page name not terminated", Bytes("BMF\x03", 4) + block(3, "page.png")},
        {"text page without quotes", "page id=0 file=page.png\n"},
        {"text page outside the folder", "page id=0 file=\"../fonts/page.png\"\n"},
        {"text page absolute", "page id=0 file=\"/tmp/page.png\"\n"},
        {"binary page outside the folder", Bytes("BMF\x03", 4) + block(3, Bytes("../page.png\0", 12))},
        {"text char without id", "char x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"},
        {"text char missing a key", "char id=65 x=0 y=0 width=1 xoffset=0 yoffset=0 xadvance=1\n"},
        {"text offset out of range", "char id=65 x=0 y=0 width=1 height=1 xoffset=40000 yoffset=0 xadvance=1\n"},
        {"text kerning without amount", "kerning first=65 second=86\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.bytes), nullptr) << c.name;

    EXPECT_EQ(FNTConfigLoadFile("fonts/missing.fnt"), nullptr);
    EXPECT_EQ(FontFNT::create("fonts/missing.fnt"), nullptr);
}

TEST_F(BMFontTest, FontAtlasHoldsTheGlyphRectanglesOverThePageImage)
{
    tree.write("res/fonts/sample.fnt", kTextFnt);
    FontAtlas* atlas = FontAtlasCache::getFontAtlasFNT("fonts/sample.fnt", Vec2(4, 6));
    ASSERT_NE(atlas, nullptr);
    // The same file and offset return the same atlas. The key holds both offset parts with two
    // decimals before the file name, so leaving the offset out gives a different atlas.
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("fonts/sample.fnt", Vec2(4, 6)), atlas);
    EXPECT_EQ(FontAtlasCache::findAtlas("4.00 6.00 fonts/sample.fnt"), atlas);
    EXPECT_NE(FontAtlasCache::getFontAtlasFNT("fonts/sample.fnt"), atlas);

    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 40);
    Texture2D* page = atlas->getTexture(0);
    ASSERT_NE(page, nullptr);
    // The page is the texture cache's own entry for the image, not a copy made for the atlas.
    EXPECT_EQ(page, director->getTextureCache()->getTextureForKey(tree.path("res/fonts/page.png")));
    FontLetterDefinition v;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'V', v));
    // The image offset moves the place on the page, 12 + 4 = 16 and 2 + 6 = 8, but leaves size and
    // advance alone.
    EXPECT_FLOAT_EQ(v.u, 12 + 4);
    EXPECT_FLOAT_EQ(v.v, 2 + 6);
    EXPECT_FLOAT_EQ(v.width, 10);
    EXPECT_FLOAT_EQ(v.offsetY, 2);
    EXPECT_EQ(v.xAdvance, 10);
    EXPECT_EQ(v.textureId, 0);
    // Codes above 65535 stay in the description but never reach the atlas.
    EXPECT_EQ(atlas->getLetterDefinitions().count(70000), 0u);

    auto* font = dynamic_cast<FontFNT*>(atlas->getFont());
    ASSERT_NE(font, nullptr);
    int count = 0;
    // The caller owns the returned array and frees it with delete[]. Entry i is the kerning
    // between letters i - 1 and i, so the first is 0 and the A-V pair lands in entry 1.
    std::unique_ptr<int[]> kerning(font->getHorizontalKerningForText(U"AVA", count));
    ASSERT_EQ(count, 3);
    EXPECT_EQ(kerning[0], 0);
    EXPECT_EQ(kerning[1], -2);
    EXPECT_EQ(kerning[2], 0); // the V-A line had no line feed
    EXPECT_EQ(font->getConfiguredFontSize(), 32);
    EXPECT_EQ(font->getFontMaxHeight(), 0);
}

TEST_F(BMFontTest, ContentScaleAndFontSizeScaleTheAtlas)
{
    tree.write("res/fonts/sample.fnt", kTextFnt);
    // Must be set before the font is created and kept until the atlas is built, as the expected
    // values rely on a factor of 2.
    director->setContentScaleFactor(2);
    FontFNT* font = FontFNT::create("fonts/sample.fnt", Vec2(4, 6));
    ASSERT_NE(font, nullptr);
    font->setFontSize(64);
    // createFontAtlas() hands its reference to the caller, and the cache is not involved, so the
    // deleter releases it.
    std::unique_ptr<FontAtlas, void (*)(FontAtlas*)> atlas(font->createFontAtlas(), [](FontAtlas* a) { a->release(); });
    director->setContentScaleFactor(1);
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->getLineHeight(), 80);
    FontLetterDefinition v;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(U'V', v));
    // Position and image offset are both halved: (12 + 4) / 2 = 8. The width goes from 10 to 5,
    // while the line height doubles from 40 to 80.
    EXPECT_FLOAT_EQ(v.u, 12 / 2.0f + 2);
    EXPECT_FLOAT_EQ(v.width, 5);
}

TEST_F(BMFontTest, DescriptionsAreCachedByNameUntilPurged)
{
    tree.write("res/fonts/sample.fnt", kTextFnt);
    BMFontConfiguration* first = FNTConfigLoadFile("fonts/sample.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FNTConfigLoadFile("fonts/sample.fnt"), first);
    // Keeps the first object alive across the purge. Otherwise the second could be allocated at
    // the same address and the comparison of pointers would prove nothing.
    first->retain();
    FontFNT::purgeCachedData();
    BMFontConfiguration* second = FNTConfigLoadFile("fonts/sample.fnt");
    EXPECT_NE(second, first);
    first->release();

    // A description whose page image is missing gives no font.
    tree.write("res/fonts/nopage.fnt",
               "page id=0 file=\"gone.png\"\nchar id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n");
    EXPECT_EQ(FontFNT::create("fonts/nopage.fnt"), nullptr);
    EXPECT_EQ(FontAtlasCache::getFontAtlasFNT("fonts/nopage.fnt"), nullptr);
}

TEST(BMFontCorpus, EveryInputIsReadSafely)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_2D_FUZZ_CORPUS_DIR) / "bmfont";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // An empty string means the input passed; otherwise the returned text shows up in the
        // failure message.
        EXPECT_EQ(runBMFontInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Keeps the test from passing on an empty or nearly empty corpus folder.
    EXPECT_GE(files, 10);
}

} // namespace
} // namespace e2d
