// Bitmap-font text as a widget: sizes from the font, the label scaled to a
// custom size, refused and broken font files, resetRender, cloning and the
// letters read back in pixels.

#include "ui/SolidImageFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/FontFreeType.h"
#include "2d/text/Label.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "ui/widgets/TextBMFont.h"

namespace e2d {
namespace {

using ui::TextBMFont;

// Renders a small two-letter bitmap font through the text widget and checks sizes, the inner label
// and single screen pixels. SetUp writes one usable font and one unreadable one before the scene
// starts, and the tests refer to them by file name. Since the glyph page is solid white, a pixel
// is either letter or black background, and positions follow from the glyph widths and advances
// alone. Teardown releases the labels before the atlas and font caches they draw on.
class TextBMFontTest : public test::SolidImageFixture {
protected:
    // A bitmap font with a solid white page: 'A' is a 10 x 12 cell, 'B' an
    // 8 x 12 cell, both advancing 12 points on a 16-point line.
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // The base SetUp may have skipped the test, in which case nothing should be written or
        // run.
        if (IsSkipped())
            return;
        writeSolid("white.png", 32, 16, 0xFFFFFFFFu);
        tree.write("white.fnt", "info face=\"White\" size=16 bold=0 italic=0 padding=0,0,0,0\n"
                                "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\n"
                                "page id=0 file=\"white.png\"\n"
                                "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12 page=0\n"
                                "char id=66 x=12 y=0 width=8 height=12 xoffset=0 yoffset=2 xadvance=12 page=0\n");
        // This file exists but cannot be parsed, unlike "missing.fnt", which is never written; the
        // two fail at different stages.
        tree.write("broken.fnt", "not a font");
        runScene();
    }

    // Labels and their atlases go before the director; the font library
    // after it.
    void TearDown() override
    {
        // There may be no scene after a skipped SetUp, and TearDown runs all the same.
        if (scene)
            scene->removeAllChildren();
        // Widgets that were never added to the scene are held by the pool, so it is cleared before
        // the caches are purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        // Font descriptions have a cache of their own besides the atlases; emptying both means the
        // next test reads its font files anew.
        FontFNT::purgeCachedData();
        SolidImageFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // Reaches the inner label for its scale, position and font path. The cast is unchecked and
    // relies on the renderer being a Label.
    static Label* labelOf(TextBMFont* text) { return static_cast<Label*>(text->getVirtualRenderer()); }
};

// Creates widgets from several strings and checks that their size comes from the font's metrics.
TEST_F(TextBMFontTest, TheFontAndTextSizeTheWidget)
{
    struct Case {
        const char* text;
        Size size;
        int length;
    };
    // Width is the advance of 12 times the number of letters, not the glyph widths: "BAB" is 3 *
    // 12 = 36, and "A" is 12 although its cell is only 10 wide. The height is the 16-point line.
    const Case cases[] = {{"AB", Size(24, 16), 2}, {"BAB", Size(36, 16), 3}, {"A", Size(12, 16), 1}};
    for (const Case& c : cases) {
        TextBMFont* text = TextBMFont::create(c.text, "white.fnt");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getContentSize(), c.size) << c.text;
        EXPECT_EQ(text->getVirtualRendererSize(), c.size);
        EXPECT_EQ(text->getStringLength(), c.length);
        EXPECT_EQ(text->getString(), c.text);
    }
    TextBMFont* text = TextBMFont::create("AB", "white.fnt");
    EXPECT_EQ(text->getDescription(), "TextBMFont");
    EXPECT_EQ(text->getRenderFile().file, "white.fnt");
    EXPECT_EQ(text->getRenderFile().type, 0);
    // The negative order puts the label below children added to the widget with the default order.
    EXPECT_EQ(labelOf(text)->getLocalZOrder(), -1);
    EXPECT_NE(dynamic_cast<TextBMFont*>(ObjectFactory::getInstance()->createObject("TextBMFont")), nullptr);
}

// Tries font files that cannot be used and checks that widget and label both stay with the earlier
// font.
TEST_F(TextBMFontTest, BadFontNamesKeepTheFont)
{
    TextBMFont* text = TextBMFont::create("AB", "white.fnt");
    ASSERT_NE(text, nullptr);
    text->setFntFile("");
    EXPECT_EQ(text->getRenderFile().file, "white.fnt");
    recordLog();
    text->setFntFile("missing.fnt");
    // The count is taken between the two calls, so the lines of the missing file can be told from
    // those of the broken one.
    const size_t missingLines = logCapture->size();
    text->setFntFile("broken.fnt");
    stopRecording();
    EXPECT_EQ(missingLines, 1u);
    // Only a lower bound: the broken file may be reported in more than one line, but at least one
    // must follow that of the missing file.
    EXPECT_GE(logCapture->size(), 2u) << "the broken file is reported";
    EXPECT_EQ(text->getRenderFile().file, "white.fnt");
    EXPECT_EQ(labelOf(text)->getBMFontFilePath(), "white.fnt") << "the previous font came back";
    EXPECT_EQ(text->getContentSize(), Size(24, 16));
}

// Doubles the size of "AB", reads the letters and the gap from the screen, then empties the text.
TEST_F(TextBMFontTest, CustomSizeScalesTheLabel)
{
    TextBMFont* text = TextBMFont::create("AB", "white.fnt");
    ASSERT_NE(text, nullptr);
    // Sizing by the text is switched off first, so that the custom size holds.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(48, 32));
    // Drawing the frame also fits the label, so no separate call for that is needed before its
    // scale is read.
    placed(text);
    // "AB" is 24 x 16 by itself, so 48 x 32 doubles it both ways.
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleY(), 2.0f);
    EXPECT_EQ(labelOf(text)->getPosition(), Vec2(24, 16));
    // 'A' covers x 0..20 of the 48, rows 4..28 from the top: screen 104..124.
    EXPECT_EQ(colourAt(104 + 10, 128), 0xFFFFFFFFu);
    // 'A' ends at 104 + 20 = 124 and 'B' begins at 104 + 12 * 2 = 128, so x 126 lies in the gap
    // and x 134, read next, inside 'B'.
    EXPECT_EQ(colourAt(104 + 22, 128), 0x000000FFu) << "between the letters";
    EXPECT_EQ(colourAt(104 + 30, 128), 0xFFFFFFFFu);

    // No text: nothing to stretch, the label is left unscaled and in place.
    text->setString("");
    // An arbitrary position that centring would overwrite; finding it unchanged after the frame
    // shows that the label was not fitted.
    labelOf(text)->setPosition(Vec2(3, 3));
    runFrames(1);
    EXPECT_FLOAT_EQ(labelOf(text)->getScaleX(), 1.0f);
    EXPECT_EQ(labelOf(text)->getPosition(), Vec2(3, 3));
}

// Replaces the inner label and checks what the widget carries over to the new one.
TEST_F(TextBMFontTest, ResetRenderKeepsTheTextAndTheSize)
{
    TextBMFont* text = TextBMFont::create("AB", "white.fnt");
    ASSERT_NE(text, nullptr);
    // Kept for comparing addresses only; the old label may be gone after the reset and must not be
    // used.
    Label* before = labelOf(text);
    text->resetRender();
    EXPECT_NE(labelOf(text), before);
    EXPECT_EQ(labelOf(text)->getParent(), text);
    EXPECT_EQ(text->getString(), "AB");
    // The length reads 0 right after the reset although getString still returns "AB" and the size
    // is unchanged, so the length is no test for an empty text here.
    EXPECT_EQ(text->getStringLength(), 0);
    EXPECT_EQ(text->getContentSize(), Size(24, 16));
    EXPECT_EQ(text->getRenderFile().file, "white.fnt");
}

// Copies a widget and draws the copy, using "BA" so that the narrower letter comes first.
TEST_F(TextBMFontTest, CloneTakesFontAndText)
{
    TextBMFont* text = TextBMFont::create("BA", "white.fnt");
    ASSERT_NE(text, nullptr);
    auto* copy = dynamic_cast<TextBMFont*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "BA");
    EXPECT_EQ(copy->getRenderFile().file, "white.fnt");
    EXPECT_EQ(copy->getContentSize(), Size(24, 16));
    placed(copy);
    // The text is 24 wide around 128 and starts at 116, so 'B' covers 116 to 124 and x 125 is in
    // the gap before 'A' at 128.
    EXPECT_EQ(colourAt(120, 128), 0xFFFFFFFFu) << "'B' from x 116";
    EXPECT_EQ(colourAt(125, 128), 0x000000FFu) << "after the 8-point 'B'";
}

} // namespace
} // namespace e2d
