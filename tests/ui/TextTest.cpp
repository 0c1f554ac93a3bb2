// The text widget: font name and type, sizing from its label, the pressed
// scale, text areas and scaling, effects, cloning and a drawn read-back.

#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "support/LogCapture.h"
#include "ui/widgets/Text.h"

#include <limits>

namespace e2d {
namespace {

using ui::Text;

// Builds text widgets from a real font file or from names that match none, then compares the
// widget's getters with the state of the label it drives. Tests of plain state create a widget and
// query it directly. Those about touches, custom sizes or pixels first call runScene, add the
// widget and run a frame. A name that is not a font file gives the SYSTEM type, so the TTF
// expectations need a font at this absolute path.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextTest : public test::UIFixture {
protected:
    // Labels and their glyph atlases go before the director; the font
    // library after it.
    void TearDown() override
    {
        // The scene stays null in tests that never call runScene, hence the check.
        if (scene)
            scene->removeAllChildren();
        // An ASSERT that fails partway through the default-font test leaves its configured name
        // behind, so the key is emptied here, while the director still exists.
        if (Director::hasInstance())
            Director::getInstance()->setGlobalConfig("DEFAULT_FONT_NAME", Value());
        // Widgets never added to a scene are held by the autorelease pool alone. Clearing it lets
        // go of them and their labels before the atlases they use are purged.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        UIFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // Pixels inside the rectangle (x0, y0)-(x1, y1), y up, that are not black.
    int litPixels(int x0, int y0, int x1, int y1)
    {
        // The upper bounds x1 and y1 are excluded, so adjoining rectangles share no pixel. Colours
        // are packed with alpha in the lowest byte, which the mask drops: opaque black 0x000000FF
        // gives 0 and is not counted, while 0x010000FF is.
        int lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((colourAt(x, y) & 0xFFFFFF00u) != 0)
                    ++lit;
        return lit;
    }
};

TEST_F(TextTest, FreshTextReportsItsOwnDefaults)
{
    Text* text = Text::create();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getFontName(), "Thonburi");
    EXPECT_EQ(text->getFontSize(), 10.0f);
    EXPECT_EQ(text->getType(), Text::Type::SYSTEM);
    EXPECT_EQ(text->getDescription(), "Text");
    EXPECT_EQ(text->getString(), "");
    EXPECT_TRUE(text->isIgnoreContentAdaptWithSize());
    EXPECT_FALSE(text->isTouchScaleChangeEnabled());
    EXPECT_EQ(text->getVirtualRenderer(), text->getLabelRenderer());
    // The factory finds the class by its string name and returns a plain Ref, so the cast proves
    // that the name is registered to this widget type.
    Ref* made = ObjectFactory::getInstance()->createObject("Text");
    EXPECT_NE(dynamic_cast<Text*>(made), nullptr);
}

TEST_F(TextTest, FontNameChoosesFileOrPlatformFont)
{
    struct Case {
        const char* name;
        Text::Type type;
        const char* stored;
    };
    // The last case relies on no default font being configured: only then does an empty name stay
    // empty.
    const Case cases[] = {
        {kFontFile, Text::Type::TTF, kFontFile},
        {"NoSuchFont", Text::Type::SYSTEM, "NoSuchFont"},
        {"", Text::Type::SYSTEM, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from a TTF text, so the two SYSTEM cases test a real switch away from
        // the font file.
        Text* text = Text::create("Hi", kFontFile, 20);
        ASSERT_NE(text, nullptr);
        text->setFontName(c.name);
        EXPECT_EQ(text->getType(), c.type) << c.name;
        EXPECT_EQ(text->getFontName(), c.stored) << c.name;
        if (c.type == Text::Type::TTF) {
            EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontFilePath, c.name);
            // The size given to create must survive the change of font.
            EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 20.0f);
        } else {
            EXPECT_EQ(text->getLabelRenderer()->getSystemFontName(), c.stored);
        }
    }
}

TEST_F(TextTest, AnEmptyFontNameTakesTheDirectorsDefault)
{
    // The engine-wide default lives in the director's global configuration.
    struct Case {
        Value configured;
        Text::Type type;
        const char* stored;
    };
    // The same empty name ends as a TTF font, a platform font or an empty name, depending only on
    // the configured value.
    const Case cases[] = {
        {Value(kFontFile), Text::Type::TTF, kFontFile},
        {Value("Configured Sans"), Text::Type::SYSTEM, "Configured Sans"},
        {Value(), Text::Type::SYSTEM, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        director->setGlobalConfig("DEFAULT_FONT_NAME", c.configured);
        // Starting from a name that none of the cases stores means a setFontName call that did
        // nothing would fail every case.
        Text* text = Text::create("Hi", "NoSuchFont", 20);
        ASSERT_NE(text, nullptr);
        text->setFontName("");
        EXPECT_EQ(text->getType(), c.type);
        EXPECT_EQ(text->getFontName(), c.stored);
        if (c.type == Text::Type::TTF)
            EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontFilePath, c.stored);
        else
            EXPECT_EQ(text->getLabelRenderer()->getSystemFontName(), c.stored);
    }
}

TEST_F(TextTest, SizeFollowsTheLabel)
{
    Text* text = Text::create("Hello", kFontFile, 20);
    ASSERT_NE(text, nullptr);
    // Kept as a copy, so the later checks compare with the size before the string and the font
    // size changed.
    const Size small = text->getContentSize();
    EXPECT_GT(small.width, 20.0f);
    EXPECT_GT(small.height, 10.0f);
    EXPECT_EQ(small, text->getLabelRenderer()->getContentSize());

    text->setString("Hello, world");
    EXPECT_GT(text->getContentSize().width, small.width);
    EXPECT_EQ(text->getStringLength(), 12);

    text->setFontSize(40);
    EXPECT_EQ(text->getFontSize(), 40.0f);
    EXPECT_EQ(text->getLabelRenderer()->getTTFConfig().fontSize, 40.0f);
    // Doubling the font size should nearly double the height; the factor 1.5 leaves room for
    // rounding in the font's metrics.
    EXPECT_GT(text->getContentSize().height, small.height * 1.5f);
}

TEST_F(TextTest, BadFontSizeIsRefusedWithALogLine)
{
    Text* text = Text::create("Hi", kFontFile, 20);
    ASSERT_NE(text, nullptr);
    // Capture begins after the widget is created, so only lines logged by the two refused calls
    // are counted.
    test::LogCapture logCapture;
    text->setFontSize(-3);
    // NaN compares false with every number, so a check such as "size <= 0" alone would let it
    // through.
    text->setFontSize(std::numeric_limits<float>::quiet_NaN());
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(text->getFontSize(), 20.0f);
    // Fatal on a mismatch, because the next line indexes the first entry.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Text::setFontSize refused"), std::string::npos);
}

TEST_F(TextTest, PressingGrowsTheLabelWhenEnabled)
{
    runScene();
    Text* text = Text::create("Press", kFontFile, 20);
    ASSERT_NE(text, nullptr);
    text->setPosition(Vec2(128, 128));
    text->setTouchEnabled(true);
    scene->addChild(text);
    runFrames(1);
    Label* label = text->getLabelRenderer();

    // This press happens with scaling off and must leave the label at 1. The finger is lifted
    // afterwards because the next press uses the same touch id.
    touchBegan(128, 128);
    EXPECT_EQ(label->getScaleX(), 1.0f) << "disabled by default";
    touchEnded(128, 128);

    text->setTouchScaleChangeEnabled(true);
    touchBegan(128, 128);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.2f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.2f);
    touchEnded(128, 128);
    // Releasing must bring back the original scale; otherwise repeated presses would leave the
    // label enlarged.
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 1.0f);
}

TEST_F(TextTest, CustomSizeScalesAndCentresTheLabel)
{
    runScene();
    Text* text = Text::create("Wide", kFontFile, 20);
    ASSERT_NE(text, nullptr);
    // Turns off sizing from the label, so that the widget keeps the 200 x 60 set next.
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(Size(200, 60));
    scene->addChild(text);
    runFrames(1);
    Label* label = text->getLabelRenderer();
    EXPECT_EQ(label->getDimensions(), Size(200, 60));
    // The scale is the custom size divided by the label's own content size, so a label already 200
    // wide would have scale 1.
    EXPECT_FLOAT_EQ(label->getScaleX(), 200.0f / label->getContentSize().width);
    EXPECT_FLOAT_EQ(label->getScaleY(), 60.0f / label->getContentSize().height);
    // The centre of the 200 x 60 area: half of each side gives (100, 30).
    EXPECT_EQ(label->getPosition(), Vec2(100, 30));
    // The size the text needs leaves the area in place.
    const Size needed = text->getAutoRenderSize();
    EXPECT_LT(needed.width, 200.0f);
    EXPECT_EQ(label->getDimensions(), Size(200, 60));

    // One call has to update the text area, the custom size and the content size together.
    text->setTextAreaSize(Size(120, 40));
    EXPECT_EQ(text->getTextAreaSize(), Size(120, 40));
    EXPECT_EQ(text->getCustomSize(), Size(120, 40));
    EXPECT_EQ(text->getContentSize(), Size(120, 40));
}

TEST_F(TextTest, AlignmentAndEffects)
{
    Text* text = Text::create("Fx", kFontFile, 20);
    ASSERT_NE(text, nullptr);
    text->setTextHorizontalAlignment(TextHAlignment::RIGHT);
    text->setTextVerticalAlignment(TextVAlignment::BOTTOM);
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(text->getTextVerticalAlignment(), TextVAlignment::BOTTOM);

    text->enableShadow(Color4B(255, 0, 0, 255), Size(3, -3), 2);
    EXPECT_TRUE(text->isShadowEnabled());
    EXPECT_EQ(text->getShadowOffset(), Size(3, -3));
    EXPECT_EQ(text->getShadowColor(), Color4B(255, 0, 0, 255));

    text->enableOutline(Color4B(0, 0, 255, 255), 2);
    EXPECT_EQ(text->getOutlineSize(), 2);
    EXPECT_EQ(text->getOutlineColor(), Color4B(0, 0, 255, 255));
    EXPECT_EQ(text->getLabelEffectType(), LabelEffect::OUTLINE);
    text->disableEffect(LabelEffect::OUTLINE);
    EXPECT_NE(text->getLabelEffectType(), LabelEffect::OUTLINE);

    text->enableItalics();
    // Italics are made by skewing the label by 12 degrees, not by loading another font face.
    EXPECT_EQ(text->getLabelRenderer()->getRotationSkewX(), 12.0f);

    Text* platform = Text::create("Fx", "NoSuchFont", 20);
    ASSERT_NE(platform, nullptr);
    platform->enableGlow(Color4B(0, 255, 0, 255));
    EXPECT_NE(platform->getLabelEffectType(), LabelEffect::GLOW) << "a platform font does not glow";
}

TEST_F(TextTest, CloneCopiesTextFontAndLook)
{
    Text* text = Text::create("Copy me", kFontFile, 24);
    ASSERT_NE(text, nullptr);
    text->setTextColor(Color4B(10, 20, 30, 255));
    text->setTouchScaleChangeEnabled(true);
    text->setTextHorizontalAlignment(TextHAlignment::CENTER);
    text->enableShadow(Color4B(0, 255, 0, 255), Size(1, -1), 0);
    // The clone comes back as a base type, so the cast also checks that the copy is a Text.
    auto* copy = dynamic_cast<Text*>(text->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getString(), "Copy me");
    EXPECT_EQ(copy->getFontName(), kFontFile);
    EXPECT_EQ(copy->getFontSize(), 24.0f);
    EXPECT_EQ(copy->getType(), Text::Type::TTF);
    EXPECT_EQ(copy->getTextColor(), Color4B(10, 20, 30, 255));
    EXPECT_TRUE(copy->isTouchScaleChangeEnabled());
    EXPECT_EQ(copy->getTextHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_TRUE(copy->isShadowEnabled());
    // Nothing sets a size on either widget, so equal sizes follow only if the copy's label has the
    // same string, font and font size.
    EXPECT_EQ(copy->getContentSize(), text->getContentSize());
}

TEST_F(TextTest, ACopyKeepsWhetherItsSystemFontWasNamed)
{
    // A stand-in (the widget's own) that is not installed falls back without
    // a log line, a named font is told: the copy's label says which it is.
    const struct {
        const char* what;
        Text* text;
        bool given;
    } cases[] = {
        {"the widget's own font", Text::create(), false},
        {"a named font", Text::create("Hi", "NoSuchFont", 20), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.text, nullptr);
        // The original is checked first, so a failure further down points at clone and not at
        // create.
        EXPECT_EQ(c.text->getLabelRenderer()->isSystemFontGiven(), c.given);
        auto* copy = dynamic_cast<Text*>(c.text->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getLabelRenderer()->isSystemFontGiven(), c.given);
    }
}

TEST_F(TextTest, DrawsItsTextInsideItsBox)
{
    runScene();
    Text* text = Text::create("WWW", kFontFile, 32);
    ASSERT_NE(text, nullptr);
    // With the anchor at zero, the position is the lower left corner, so the box runs from (20,
    // 100) to (20 + width, 100 + height).
    text->setAnchorPoint(Vec2::ZERO);
    text->setPosition(Vec2(20, 100));
    scene->addChild(text);
    runFrames(1);
    const Size size = text->getContentSize();
    const int inside = litPixels(20, 100, 20 + int(size.width), 100 + int(size.height));
    // runScene clears to black and the text is the only thing added, so lit pixels must come from
    // its glyphs.
    EXPECT_GT(inside, 100);
    // Both empty regions start 10 pixels away from the box, which tolerates soft glyph edges: with
    // a width of 90 the box ends at x = 110 and the right-hand region begins at 120.
    EXPECT_EQ(litPixels(0, 0, 256, 90), 0) << "nothing below the text";
    EXPECT_EQ(litPixels(30 + int(size.width), 0, 256, 256), 0) << "nothing right of it";
}

} // namespace
} // namespace e2d
