/*
 * Builds labels from TrueType, bitmap, char map and system fonts, draws them in a real frame and
 * judges them by the pixels read back. Most tests follow one path: make a label, change its
 * settings, hand it to show(), then measure the frame with the ink helpers. Others ask the label
 * directly about lines, quads, letters or its atlas. The fixture holds one running scene on a
 * black background, so whatever is brighter than black is text or its effects. Labels come
 * autoreleased and are kept alive by the pool or the scene, which is why teardown empties both.
 */
#include "2d/text/FontFixture.h"
#include "fixtures/ImageFixtures.h"

#include "2d/core/Scene.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/text/Label.h"
#include "2d/text/LabelBMFont.h"
#include "2d/text/LabelTTF.h"
#include "base/Log.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::FontFixture;
using test::fontFixtureFile;

// Where the frame has ink: pixels brighter than the black background.
struct Ink {
    int count = 0;
    // The start values lie outside the frame on the wrong side, so the first pixel found sets both
    // ends. With no ink they stay inverted and the centres mean nothing: (1048576 - 1) / 2 =
    // 524287.5. Check any() or count before using them.
    int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1; // GL coordinates, y up
    bool any() const { return count > 0; }
    // The middle of the bounding box, not the centre of mass: a wide letter and a narrow one weigh
    // the same.
    float centreX() const { return (minX + maxX) * 0.5f; }
    float centreY() const { return (minY + maxY) * 0.5f; }
};

// Pixel positions are compared with label positions throughout, so the helpers here use y up, as
// nodes do. The exception is the inherited pixel(), whose callers subtract y from 256 to count
// rows from the top.
class LabelTest : public FontFixture {
protected:
    void SetUp() override
    {
        FontFixture::SetUp();
        // A skip or fatal failure in the base only returns from the base's own SetUp, so it has to
        // be looked for here before the director is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!haveFont())
            E2D_MISSING_DEPENDENCY("no system TrueType font");
        // Set only once the checks above have passed; until then the pointer stays null, which is
        // how TearDown knows that there is nothing to empty.
        scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        runFrames(1);
    }

    // Labels go before the font caches are purged: a purge makes living
    // labels build their atlases again.
    void TearDown() override
    {
        if (scene)
            scene->removeAllChildren();
        // Removing the children drops only the scene's references. Labels that were never shown,
        // or were made since the pool was last emptied, are still held by the pool and go here.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontFixture::TearDown();
    }

    // Shows the node alone at (x, y) with anchor (0, 0) and draws a frame.
    void show(Node* node, float x = 20, float y = 100)
    {
        // Whatever was shown before leaves first, so its ink cannot be counted with the new
        // node's. A node that is already in the scene needs another owner, because this drops the
        // scene's reference before addChild takes a new one.
        scene->removeAllChildren();
        // With this anchor the box runs from (x, y) to (x + width, y + height), which is what the
        // bounds checks in the tests rely on.
        node->setAnchorPoint(Vec2::ZERO);
        node->setPosition(Vec2(x, y));
        scene->addChild(node);
        runFrames(1);
    }

    // The frame's pixels (RGBA, GL coordinates) whose channels sum above the
    // threshold; `match` filters them further.
    template <typename Match> Ink inkWhere(Match match, int threshold = 90)
    {
        // Copies the whole frame on each call, so a result describes the last frame drawn and
        // doesn't follow later ones.
        const std::vector<std::uint8_t> rgba = test::GLTestContext::get()->readPixels();
        const int w = test::GLTestContext::kWidth, h = test::GLTestContext::kHeight;
        Ink ink;
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * w + x) * 4];
                // The sum must exceed the threshold: at 90 a grey of (30, 30, 30) is background
                // and (31, 30, 30) is ink. This drops the faintest antialiased edges.
                if (p[0] + p[1] + p[2] <= threshold || !match(p))
                    continue;
                // Rows come from the top down, so they are flipped: in a frame 256 high, row 0
                // becomes y = 255 and row 255 becomes y = 0.
                const int y = h - 1 - row;
                ++ink.count;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
            }
        return ink;
    }
    Ink ink()
    {
        return inkWhere([](const std::uint8_t*) { return true; });
    }
    Ink redInk()
    {
        // The limits on green and blue keep white text out, since white has all channels at 255.
        // Half-covered edge pixels fall below 150 and are left out too, so the count is lower than
        // the visible red area.
        return inkWhere([](const std::uint8_t* p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; });
    }

    Label* ttf(const std::string& text, float size = 32)
    {
        Label* label = Label::createWithTTF(text, fontFixtureFile(), size);
        // An ASSERT macro needs a function returning void, so a failed creation is recorded here
        // and the null is still returned. Tests that can go wrong this way assert on the result
        // themselves.
        EXPECT_NE(label, nullptr);
        return label;
    }

    static ssize_t quads(Label* label)
    {
        // Called for its side effect: asking for the size lays out pending text changes. Without
        // it the atlases would still hold the quads of the previous text.
        label->getContentSize();
        ssize_t n = 0;
        for (SpriteBatchNode* batch : label->getBatchNodes())
            n += batch->getTextureAtlas()->getTotalQuads();
        return n;
    }

    // A bitmap font whose page is solid white: 'A' is a 10 x 12 cell, 'B'
    // an 8 x 12 cell, both advancing 12 pixels.
    void writeBitmapFont()
    {
        fixtures::Pixels page;
        page.width = 32;
        page.height = 16;
        page.channels = 4;
        // Every byte is 255, so the page is opaque white and what gets drawn depends on the cell
        // rectangles alone, not on any glyph shape.
        page.data.assign(32 * 16 * 4, 255);
        const fixtures::Bytes png = fixtures::png(page);
        tree.write("res/white.png", std::string(png.begin(), png.end()));
        // The advance exceeds the cell width, which leaves black gaps to test for: 12 - 10 = 2
        // pixels after 'A' and 12 - 8 = 4 after 'B'. With yoffset 2 and height 12 a cell takes
        // rows 2 to 14 of the 16-high line.
        tree.write("res/white.fnt",
                   "info face=\"White\" size=16 bold=0 italic=0 padding=0,0,0,0\n"
                   "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\n"
                   "page id=0 file=\"white.png\"\n"
                   "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12 page=0 chnl=15\n"
                   "char id=66 x=12 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=12 page=0 chnl=15\n"
                   "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n");
    }

    // Two 8 x 8 cells: '0' red, '1' green (autoreleased, unfiltered).
    static Texture2D* fixturesCharMapTexture()
    {
        std::vector<std::uint8_t> rgba(16 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 16 + x) * 4];
                p[0] = x < 8 ? 255 : 0;
                p[1] = x < 8 ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
        auto* texture = new Texture2D();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, 16, 8, Size(16, 8));
        // Nearest-pixel sampling keeps red and green from blending where the two cells meet, so
        // the tests can expect pure colours.
        texture->setAliasTexParameters();
        // The pool takes over the reference from new, so the caller owns nothing and whoever keeps
        // the texture must retain it.
        texture->autorelease();
        return texture;
    }

    // Pixels of the frame (GL coordinates, y up) brighter than the
    // background within the box [x0, x1] x [y0, y1].
    int inkIn(int x0, int y0, int x1, int y1)
    {
        const std::vector<std::uint8_t> rgba = test::GLTestContext::get()->readPixels();
        const int w = test::GLTestContext::kWidth, h = test::GLTestContext::kHeight;
        int count = 0;
        // Both ends of the box are included and clipped to the frame. A box lying wholly outside,
        // or one whose start is past its end, counts 0.
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
                // The comparison binds last, so this adds 1 or 0 for the pixel and not its
                // brightness.
                count += p[0] + p[1] + p[2] > 90;
            }
        return count;
    }

    // Letters whose glyph (a full block) fills its cell, so the middle of
    // each is ink.
    static std::string blocks(std::size_t count)
    {
        std::string text;
        // Each block takes three bytes in UTF-8, so the byte length is three times the letter
        // count: 16384 letters make 49152 bytes.
        text.reserve(count * 3);
        for (std::size_t i = 0; i < count; ++i)
            text += "\xE2\x96\x88";
        return text;
    }

    // Null until SetUp has got past its checks.
    Scene* scene = nullptr;
};

TEST_F(LabelTest, TrueTypeTextDrawsInkInsideItsBoxOnly)
{
    Label* label = ttf("Hello");
    EXPECT_EQ(label->getLabelType(), LabelType::TTF);
    EXPECT_EQ(label->getStringLength(), 5);
    const Size size = label->getContentSize();
    EXPECT_GT(size.width, 40);
    EXPECT_GT(size.height, 20);
    show(label);
    // The local variable hides the method of the same name from its own initializer on, hence the
    // explicit this.
    const Ink ink = this->ink();
    ASSERT_GT(ink.count, 100);
    // One pixel of slack on each side allows for edges that fall between pixels.
    EXPECT_GE(ink.minX, 20 - 1);
    EXPECT_LE(ink.maxX, 20 + size.width + 1);
    EXPECT_GE(ink.minY, 100 - 1);
    EXPECT_LE(ink.maxY, 100 + size.height + 1);
    // The five letters spread over most of the width.
    EXPECT_GT(ink.maxX - ink.minX, size.width * 0.8f);
    EXPECT_EQ(label->getDescription(), "<Label | Tag = -1, Label = >Hello");
}

TEST_F(LabelTest, AlignmentsPlaceTheInkInTheirCornerOfTheBox)
{
    const struct {
        TextHAlignment h;
        TextVAlignment v;
        // The y fraction counts from the bottom, so 0.85 is near the top: 0.85 * 120 = 102 pixels
        // up, or y = 170 with the box at 68.
        float x, y; // expected ink centre as a fraction of the 200 x 120 box
    } cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 0.1f, 0.85f},
        {TextHAlignment::CENTER, TextVAlignment::TOP, 0.5f, 0.85f},
        {TextHAlignment::RIGHT, TextVAlignment::TOP, 0.9f, 0.85f},
        {TextHAlignment::LEFT, TextVAlignment::CENTER, 0.1f, 0.5f},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 0.5f, 0.5f},
        {TextHAlignment::RIGHT, TextVAlignment::CENTER, 0.9f, 0.5f},
        {TextHAlignment::LEFT, TextVAlignment::BOTTOM, 0.1f, 0.15f},
        {TextHAlignment::CENTER, TextVAlignment::BOTTOM, 0.5f, 0.15f},
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 0.9f, 0.15f},
    };
    for (const auto& c : cases) {
        Label* label = ttf("ab", 28);
        label->setDimensions(200, 120);
        label->setAlignment(c.h, c.v);
        // (28, 68) centres the box in a 256 x 256 frame: 28 + 200 + 28 and 68 + 120 + 68 are both
        // 256.
        show(label, 28, 68);
        const Ink ink = this->ink();
        ASSERT_TRUE(ink.any());
        const float fx = (ink.centreX() - 28) / 200.0f, fy = (ink.centreY() - 68) / 120.0f;
        // The tolerance is narrow enough to tell neighbours apart: left accepts 0 to 0.2, centre
        // 0.4 to 0.6 and right 0.8 to 1. The vertical ranges don't meet either.
        EXPECT_NEAR(fx, c.x, 0.1f) << int(c.h) << "," << int(c.v);
        EXPECT_NEAR(fy, c.y, 0.1f) << int(c.h) << "," << int(c.v);
    }
}

TEST_F(LabelTest, WordAndCharacterWrappingCountLines)
{
    Label* word = ttf("aaaa", 20);
    // Widths in the table are multiples of a measured word, because the system font and so its
    // metrics differ between machines.
    const float wordWidth = word->getContentSize().width;
    ASSERT_GT(wordWidth, 10);
    const struct {
        const char* text;
        // Two pixels over one word gives each word a line of its own. Three word widths are too
        // few for three words plus two spaces, so the third wraps and two lines result. Zero sets
        // no limit, which leaves only the line feeds: "a\n\nb" has three lines, the middle one
        // empty.
        float maxWidth;
        bool withoutSpaces;
        bool wrap;
        int lines;
    } cases[] = {
        {"aaaa aaaa aaaa", wordWidth + 2, false, true, 3},
        {"aaaa aaaa aaaa", 3 * wordWidth, false, true, 2},
        {"aaaaaaaa", wordWidth + 2, true, true, 2},      // characters
        {"aaaaaaaaaaaa", wordWidth + 2, false, true, 3}, // a long word is cut at the width
        {"aaaa aaaa aaaa", wordWidth + 2, false, false, 1},
        {"a\n\nb", 0, false, true, 3},
        {"aaaa", 0, false, true, 1},
    };
    for (const auto& c : cases) {
        Label* label = ttf(c.text, 20);
        label->setMaxLineWidth(c.maxWidth);
        label->setLineBreakWithoutSpace(c.withoutSpaces);
        label->enableWrap(c.wrap);
        EXPECT_EQ(label->getStringNumLines(), c.lines) << c.text << " in " << c.maxWidth;
    }
    // Lines stack downwards: three lines are three line heights tall.
    Label* three = ttf("aaaa aaaa aaaa", 20);
    three->setMaxLineWidth(wordWidth + 2);
    EXPECT_NEAR(three->getContentSize().height, 3 * three->getLineHeight(), 0.5f);
}

TEST_F(LabelTest, ShrinkClampAndResizeOverflows)
{
    // Shrink: a line too long for 80 x 30 lowers the font size until it fits.
    Label* shrink = ttf("Shrinking text that is long", 24);
    shrink->setDimensions(80, 30);
    shrink->setOverflow(Label::Overflow::SHRINK);
    // The shrinking happens during layout, so the size is asked for before the rendering font size
    // is read.
    shrink->getContentSize();
    EXPECT_LT(shrink->getRenderingFontSize(), 24.0f);
    EXPECT_GT(shrink->getRenderingFontSize(), 0.0f);
    show(shrink);
    Ink ink = this->ink();
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.maxX, 20 + 80 + 1);

    // Clamp without wrap: letters past the width are dropped.
    Label* clamp = ttf("Clamped text that is long", 24);
    clamp->setDimensions(80, 40);
    // With wrapping on, the text would break into lines within the 80 pixels and nothing would run
    // past the width to be clamped.
    clamp->enableWrap(false);
    clamp->setOverflow(Label::Overflow::CLAMP);
    show(clamp);
    ink = this->ink();
    ASSERT_TRUE(ink.any());
    EXPECT_LE(ink.maxX, 20 + 80 + 2);

    // Resize height: the height follows the wrapped lines, whatever was set.
    Label* resize = ttf("aaa bbb ccc ddd", 20);
    resize->setOverflow(Label::Overflow::RESIZE_HEIGHT);
    // The mode is set first, so the height of 10 is discarded on arrival and getHeight() reads 0,
    // while the width of 60 stays.
    resize->setDimensions(60, 10);
    EXPECT_EQ(resize->getHeight(), 0);
    // At least two lines, with half a pixel for rounding. The requested 10 could not hold even
    // these.
    EXPECT_GT(resize->getContentSize().height, 2 * resize->getLineHeight() - 0.5f);
    EXPECT_EQ(resize->getContentSize().width, 60);
    // Shrinking a char map is refused.
    Label* charMap = Label::createWithCharMap(fixturesCharMapTexture(), 8, 8, '0');
    ASSERT_NE(charMap, nullptr);
    charMap->setOverflow(Label::Overflow::SHRINK);
    // setOverflow gives no result to test; the refusal shows in the mode still being what it was.
    EXPECT_EQ(charMap->getOverflow(), Label::Overflow::NONE);
}

TEST_F(LabelTest, OutlineShadowAndGlowInkOutsideTheGlyphs)
{
    show(ttf("OX", 40));
    // The yardstick for the effects below. They use the same text, size and position, so a
    // difference in bounds or count comes from the effect.
    const Ink plain = ink();
    ASSERT_GT(plain.count, 100);

    Label* outlined = ttf("OX", 40);
    outlined->enableOutline(Color4B(255, 0, 0, 255), 2);
    EXPECT_EQ(outlined->getLabelEffectType(), LabelEffect::OUTLINE);
    show(outlined);
    EXPECT_GT(redInk().count, 50);
    EXPECT_GT(ink().count, plain.count);

    Label* shadowed = ttf("OX", 40);
    // Blue text keeps the glyphs out of redInk(), which then measures the shadow alone.
    shadowed->setTextColor(Color4B(0, 0, 255, 255));
    shadowed->enableShadow(Color4B(255, 0, 0, 255), Size(5, -5));
    show(shadowed);
    const Ink shadow = redInk();
    ASSERT_GT(shadow.count, 50);
    // The shadow sits right of and below the text.
    EXPECT_GT(shadow.maxX, plain.maxX + 2);
    // The offset is 5 pixels each way; asking for more than 2 leaves room for soft edges.
    EXPECT_LT(shadow.minY, plain.minY - 2);

    Label* glowing = ttf("OX", 40);
    glowing->enableGlow(Color4B(255, 0, 0, 255));
    EXPECT_EQ(glowing->getLabelEffectType(), LabelEffect::GLOW);
    EXPECT_TRUE(glowing->getTTFConfig().distanceFieldEnabled);
    show(glowing);
    // Glow fades outwards, so both limits are lower than in redInk(): a pixel of (60, 0, 0) counts
    // here but would pass neither the usual sum of 90 nor the red limit of 150.
    EXPECT_GT(inkWhere([](const std::uint8_t* p) { return p[0] > 40 && p[1] < 40; }, 40).count, 30);

    // Bold adds one pixel of kerning once; turning every effect off removes it.
    Label* bold = ttf("OX", 40);
    bold->enableBold();
    // Repeated on purpose: a second call must not add a second pixel of kerning.
    bold->enableBold();
    EXPECT_EQ(bold->getAdditionalKerning(), 1);
    EXPECT_TRUE(bold->isShadowEnabled());
    bold->disableEffect();
    EXPECT_EQ(bold->getAdditionalKerning(), 0);
    EXPECT_FALSE(bold->isShadowEnabled());
}

TEST_F(LabelTest, BitmapFontAndCharMapLabelsDraw)
{
    writeBitmapFont();
    Label* label = Label::createWithBMFont("white.fnt", "AB");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), LabelType::BMFONT);
    EXPECT_EQ(label->getBMFontSize(), 16);
    // Two advances of 12 make the width and lineHeight the height; the blank pixels after 'B' are
    // part of it.
    EXPECT_EQ(label->getContentSize(), Size(24, 16));
    show(label, 40, 40);
    // 'A' covers x 40..50, rows 2..14 from the top of the 16-high line.
    EXPECT_TRUE(test::GLTestContext::near(pixel(45, 256 - 48), 0xFFFFFFFFu)) << std::hex << pixel(45, 256 - 48);
    // Between the letters: 'A' ends at 50 and 'B' starts at 40 + 12 = 52. Colours are written as
    // red, green, blue, alpha, so this is opaque black.
    EXPECT_TRUE(test::GLTestContext::near(pixel(51, 256 - 48), 0x000000FFu)) << std::hex << pixel(51, 256 - 48);
    EXPECT_TRUE(test::GLTestContext::near(pixel(56, 256 - 48), 0xFFFFFFFFu)) << std::hex << pixel(56, 256 - 48);
    // 'B' covers 52 to 60, and the rest of its advance up to 64 stays black.
    EXPECT_TRUE(test::GLTestContext::near(pixel(62, 256 - 48), 0x000000FFu)) << std::hex << pixel(62, 256 - 48);

    // Twice the size doubles the letters.
    label->setBMFontSize(32);
    // 32 over the font's own size of 16 scales by two, advances and line height alike.
    EXPECT_EQ(label->getContentSize(), Size(48, 32));

    // The text comes first and the font file second, the reverse of createWithBMFont.
    LabelBMFont* wrapper = LabelBMFont::create("BA", "white.fnt");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->getContentSize(), Size(24, 16));
    EXPECT_EQ(wrapper->getDescription(), "<LabelBMFont | Tag = -1, Label = 'BA'>");
    show(wrapper, 40, 40);
    EXPECT_TRUE(test::GLTestContext::near(pixel(45, 256 - 48), 0xFFFFFFFFu));
    // This pixel tells the order of the letters: 'B' comes first and ends at 48, whereas an 'A'
    // there would reach 50 and be white.
    EXPECT_TRUE(test::GLTestContext::near(pixel(49, 256 - 48), 0x000000FFu)) << std::hex << pixel(49, 256 - 48);
    EXPECT_NE(wrapper->getLetter(0), nullptr);
    EXPECT_EQ(LabelBMFont::create("x", "missing.fnt"), nullptr);

    // Char map: '0' is the red cell, '1' the green one.
    Label* digits = Label::createWithCharMap(fixturesCharMapTexture(), 8, 8, '0');
    ASSERT_NE(digits, nullptr);
    digits->setString("0110");
    // Each letter advances by its cell width, so four letters of 8 make 32. The first covers x 40
    // to 48, the second 48 to 56 and the last 64 to 72; the pixels below are taken from their
    // middles.
    EXPECT_EQ(digits->getContentSize(), Size(32, 8));
    show(digits, 40, 40);
    EXPECT_TRUE(test::GLTestContext::near(pixel(44, 256 - 44), 0xFF0000FFu)) << std::hex << pixel(44, 256 - 44);
    EXPECT_TRUE(test::GLTestContext::near(pixel(52, 256 - 44), 0x00FF00FFu)) << std::hex << pixel(52, 256 - 44);
    EXPECT_TRUE(test::GLTestContext::near(pixel(68, 256 - 44), 0xFF0000FFu)) << std::hex << pixel(68, 256 - 44);
}

TEST_F(LabelTest, SystemFontLabelsDrawThroughTheDevice)
{
    Label* label = Label::createWithSystemFont("Hi there", "Sans", 24);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
    const Size size = label->getContentSize();
    ASSERT_NE(label->getTextSprite(), nullptr);
    EXPECT_GT(size.width, 20);
    // The whole string is one texture on one sprite, so there are no single letters to hand out.
    EXPECT_EQ(label->getLetter(0), nullptr);
    show(label);
    const Ink ink = this->ink();
    ASSERT_GT(ink.count, 30);
    EXPECT_GE(ink.minX, 19);
    EXPECT_LE(ink.maxX, 20 + size.width + 1);

    LabelTTF* old = LabelTTF::create("Hi", "Sans", 24);
    EXPECT_GT(old->getContentSize().width, 5);
    EXPECT_EQ(old->getRenderLabel()->getSystemFontSize(), 24);
    show(old);
    EXPECT_TRUE(this->ink().any());
    old->enableStroke(Color3B(255, 0, 0), 2);
    old->enableShadow(Size(2, -2), 1.0f, 0);
    old->disableShadow();
    // Turning the shadow off turns the stroke off as well.
    EXPECT_EQ(old->getRenderLabel()->getLabelEffectType(), LabelEffect::NORMAL);
    EXPECT_FALSE(old->getRenderLabel()->isShadowEnabled());
}

TEST_F(LabelTest, LettersAreSpritesOverTheirQuads)
{
    Label* label = ttf("AB", 40);
    Sprite* a = label->getLetter(0);
    Sprite* b = label->getLetter(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Asking again returns the same sprite, so changes made to a letter are kept between calls.
    EXPECT_EQ(label->getLetter(1), b);
    EXPECT_LT(a->getPosition().x, b->getPosition().x);
    EXPECT_EQ(label->getLetter(2), nullptr);
    EXPECT_EQ(label->getLetter(-1), nullptr);
    show(label);
    const Ink before = ink();
    ASSERT_TRUE(before.any());
    // Moving the letter moves its batched quad.
    b->setPosition(b->getPosition() + Vec2(100, 0));
    runFrames(1);
    const Ink after = ink();
    // Less than the full 100 is asked for, as the ink's edge needn't match the letter's position
    // exactly.
    EXPECT_GT(after.maxX, before.maxX + 80);
    // Hiding it clears its ink.
    b->setVisible(false);
    runFrames(1);
    // Only 'A' is left visible, so the right edge falls back from where 'B' had been moved to.
    EXPECT_LT(ink().maxX, before.maxX + 5);
    // Shrinking the text below the letter removes it.
    label->setString("A");
    // The surplus letter sprite goes during layout, so the size is asked for before the children
    // are counted.
    label->getContentSize();
    EXPECT_EQ(label->getChildrenCount(), 1u);
}

TEST_F(LabelTest, TextChangesUpdateTheQuads)
{
    Label* label = ttf("A");
    EXPECT_EQ(quads(label), 1);
    const float narrow = label->getContentSize().width;
    label->setString("ABC");
    EXPECT_EQ(quads(label), 3);
    EXPECT_GT(label->getContentSize().width, narrow * 2);
    label->setString("A B");
    EXPECT_EQ(quads(label), 2); // a space gets no quad
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
    show(label);
    EXPECT_FALSE(ink().any());
    label->setString("W");
    // The label is still in the scene from show(), so a new frame is enough to draw the new text.
    runFrames(1);
    EXPECT_TRUE(ink().any());
}

TEST_F(LabelTest, UnderlineAndAtlasPurgeKeepTheLabelDrawing)
{
    // None of these letters goes below the baseline, so ink further down in the second label can
    // only be the underline.
    show(ttf("ace", 32));
    const Ink plain = ink();
    ASSERT_TRUE(plain.any());
    Label* underlined = ttf("ace", 32);
    underlined->enableUnderline();
    EXPECT_TRUE(underlined->hasUnderline());
    show(underlined);
    const Ink lined = ink();
    EXPECT_LT(lined.minY, plain.minY - 1);
    EXPECT_GT(lined.count, plain.count);
    underlined->disableEffect(LabelEffect::UNDERLINE);
    EXPECT_FALSE(underlined->hasUnderline());

    // A purge of the glyph caches makes a living label build its atlas
    // again; it keeps drawing the same text.
    Label* label = ttf("ace", 32);
    show(label);
    const int before = ink().count;
    purgeFontCaches();
    EXPECT_NE(label->getFontAtlas(), nullptr);
    runFrames(1);
    // The rebuilt glyphs may differ slightly at their edges, so a tenth of the earlier count is
    // allowed either way.
    EXPECT_NEAR(ink().count, before, before / 10);
}

TEST_F(LabelTest, EveryLabelKindGivesItsAtlasBackAfterACachePurge)
{
    // A label alive while the whole glyph cache is purged holds the only
    // reference the cache leaves; when the label goes, so does the atlas.
    writeBitmapFont();
    const struct {
        const char* kind;
        std::function<Label*()> make;
    } cases[] = {
        {"TrueType", [this] { return ttf("ab", 20); }},
        {"bitmap font", [] { return Label::createWithBMFont("white.fnt", "AB"); }},
        {"char map", [] { return Label::createWithCharMap(fixturesCharMapTexture(), 8, 8, '0'); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Label* label = c.make();
        ASSERT_NE(label, nullptr);
        label->setString("AB");
        show(label);
        FontAtlas* atlas = label->getFontAtlas();
        ASSERT_NE(atlas, nullptr);
        // Without this reference the atlas could be freed along with the label, and the count
        // below would be read from freed memory.
        atlas->retain(); // watched from here: the cache, the label and this test
        const unsigned held = atlas->getReferenceCount();
        purgeFontCaches();
        // Takes away the pool's hold on the label and on anything the purge released late, leaving
        // the scene as the label's owner.
        PoolManager::getInstance()->getCurrentPool()->clear();
        scene->removeAllChildren();
        // Emptied again because removing the label may itself have autoreleased objects that still
        // hold the atlas.
        PoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(atlas->getReferenceCount(), 1u) << "held " << held << " before the purge";
        // Gives back the test's own reference. The check above is an EXPECT, so this line is
        // reached even when the count is wrong.
        atlas->release();
    }
}

TEST_F(LabelTest, BadFontsAreRefused)
{
    EXPECT_EQ(Label::createWithTTF("x", "", 12), nullptr);
    EXPECT_EQ(Label::createWithTTF("x", "nowhere.ttf", 12), nullptr);
    EXPECT_EQ(Label::createWithBMFont("nowhere.fnt", "x"), nullptr);
    EXPECT_EQ(Label::createWithBMFont("", "x"), nullptr);
    // The cast picks the texture overload; a bare nullptr could be meant for the file name
    // overload as well.
    EXPECT_EQ(Label::createWithCharMap(static_cast<Texture2D*>(nullptr), 8, 8, '0'), nullptr);
    EXPECT_EQ(Label::createWithCharMap("nowhere.png", 8, 8, '0'), nullptr);

    // A file that exists but is no font resets the label.
    tree.write("res/junk.ttf", "not a font at all");
    Label* label = ttf("kept", 20);
    // A size other than zero, so that the reset to Size::ZERO checked at the end is a visible
    // change.
    label->setDimensions(50, 50);
    TTFConfig config("junk.ttf", 20);
    EXPECT_FALSE(label->setTTFConfig(config));
    EXPECT_EQ(label->getLabelType(), LabelType::STRING_TEXTURE);
    EXPECT_EQ(label->getSystemFontName(), "Helvetica");
    EXPECT_EQ(label->getString(), "");
    EXPECT_EQ(label->getDimensions(), Size::ZERO);
}

TEST_F(LabelTest, ALabelPastOneAtlasDrawsWhatTheAtlasHoldsAndSaysOnceWhatItLeftOut)
{
    constexpr ssize_t kMost = TextureAtlas::kMaxCapacity;
    test::LogCapture logCapture;
    const struct {
        // One below the limit, exactly on it and one above, so an error of one in either direction
        // shows.
        ssize_t letters;
        ssize_t drawn;
    } cases[] = {{kMost - 1, kMost - 1}, {kMost, kMost}, {kMost + 1, kMost}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letters << " letters");
        logCapture.clear();
        Label* label = ttf(blocks(static_cast<std::size_t>(c.letters)), 12);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(quads(label), c.drawn);
        ASSERT_EQ(label->getBatchNodes().size(), 1u);

        // The last glyph drawn is put in the middle of the frame.
        Sprite* last = label->getLetter(static_cast<int>(c.drawn - 1));
        Sprite* beforeLast = label->getLetter(static_cast<int>(c.drawn - 2));
        ASSERT_NE(last, nullptr);
        ASSERT_NE(beforeLast, nullptr);
        const float advance = last->getPositionX() - beforeLast->getPositionX();
        ASSERT_GT(advance, 4.0f);
        // Letter positions are relative to the label, so subtracting one from 128 brings that
        // letter to the centre. The text is a single line thousands of letters long, which puts
        // the label's origin far off to the left.
        show(label, 128 - last->getPositionX(), 128 - last->getPositionY());
        // The box is 3 x 3 pixels, so 9 means it is completely filled.
        EXPECT_EQ(inkIn(127, 127, 129, 129), 9) << "the last glyph drawn";
        EXPECT_GT(inkIn(0, 120, 120, 136), 0) << "the glyphs before it";
        // Nothing right of it: the letter after it, where there is one, has
        // no glyph.
        EXPECT_EQ(inkIn(static_cast<int>(128 + advance), 0, 255, 255), 0);
        if (c.letters > c.drawn) {
            EXPECT_EQ(label->getLetter(static_cast<int>(c.drawn)), nullptr);
            ASSERT_EQ(logCapture.size(), 1u);
            // rfind with position 0 matches only at the very start of the line, so this reads as
            // "starts with".
            EXPECT_EQ(logCapture.line(0).rfind("Label '\xE2\x96\x88", 0), 0u) << logCapture.line(0);
            EXPECT_NE(logCapture.line(0).find("(16385 letters): 1 glyph not drawn: "), std::string::npos)
                << logCapture.line(0);
        } else {
            EXPECT_TRUE(logCapture.empty()) << logCapture.line(0);
        }
    }
}

TEST_F(LabelTest, ALabelPastOneAtlasSaysWhatItLeftOutOncePerText)
{
    test::LogCapture logCapture;
    // 20001 letters against room for 16384 leave 3617 out, the number expected in the log below.
    const std::string text = blocks(20001);
    Label* label = ttf(text, 12);
    ASSERT_NE(label, nullptr);
    show(label);
    EXPECT_EQ(quads(label), TextureAtlas::kMaxCapacity);
    ASSERT_EQ(logCapture.size(), 1u);
    EXPECT_NE(logCapture.line(0).find("(20001 letters): 3617 glyphs not drawn"), std::string::npos)
        << logCapture.line(0);

    // A new text every frame: one line for each.
    for (int frame = 1; frame <= 4; ++frame) {
        // Always built from the original text, so each frame's text is new and one letter longer
        // than the last: the fourth has 20005 letters and leaves out 3621.
        label->setString(text + std::string(static_cast<std::size_t>(frame), 'a'));
        runFrames(1);
        EXPECT_EQ(logCapture.size(), static_cast<std::size_t>(1 + frame));
    }
    EXPECT_NE(logCapture.last().find("(20005 letters): 3621 glyphs not drawn"), std::string::npos) << logCapture.last();

    // The same text laid out again, or only drawn, is not said again.
    const std::size_t before = logCapture.size();
    for (int frame = 1; frame <= 3; ++frame) {
        label->setString(label->getString());
        // A different kerning each time forces a real new layout although the text is equal, so
        // silence here shows that the message depends on the text and not on the layout.
        label->setAdditionalKerning(static_cast<float>(frame));
        runFrames(1);
    }
    runFrames(3);
    EXPECT_EQ(logCapture.size(), before);
    EXPECT_EQ(quads(label), TextureAtlas::kMaxCapacity);

    // A text that fits draws whole and says nothing.
    label->setString("fits");
    EXPECT_EQ(quads(label), 4);
    EXPECT_EQ(logCapture.size(), before);
}

} // namespace
} // namespace e2d
