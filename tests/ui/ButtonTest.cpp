// The push button: the look tables (normal, pressed, disabled, with and
// without a pressed or disabled image, scale-9 on and off), the title and
// its fonts, cap insets, the ignore-size rules, cloning, refused input and
// drawn read-backs.

#include "ui/UIFixture.h"

#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFreeType.h"
#include "base/AutoreleasePool.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "support/LogCapture.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/Button.h"

#include <limits>

namespace e2d {
namespace {

using ui::Button;
using ui::Scale9Sprite;

// Absolute path, so the title tests that load this font need it installed on the machine.
const char* const kTitleFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Three solid images of one size but different colours: a single pixel read at the centre tells
// which look was drawn.
class ButtonTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip raised in the base set-up only leaves that function, so it has to be checked here
        // before images are written and the scene is run.
        if (IsSkipped())
            return;
        writeSolid("normal.png", 40, 20, 0xFF0000FFu);
        writeSolid("pressed.png", 40, 20, 0x00FF00FFu);
        writeSolid("disabled.png", 40, 20, 0x0000FFFFu);
        runScene();
    }

    // Labels and their glyph atlases go before the director; the font
    // library after it.
    void TearDown() override
    {
        // TearDown also runs after a skipped set-up, when there may be no scene or director; hence
        // the two checks.
        if (scene)
            scene->removeAllChildren();
        if (Director::hasInstance()) {
            // Empty values undo what the outline test sets, so its colours do not reach the titles
            // of later tests.
            Director::getInstance()->setGlobalConfig("DEFAULT_OUTLINE_COLOR", Value());
            Director::getInstance()->setGlobalConfig("DEFAULT_OUTLINE_OPACITY", Value());
        }
        // Buttons and labels that a test made but never put in the scene are held by the
        // autorelease pool. Clearing it drops them while the font atlases still exist.
        PoolManager::getInstance()->getCurrentPool()->clear();
        FontAtlasCache::purgeCachedData();
        UIFixture::TearDown();
        FontFreeType::shutdownFreeType();
    }

    // Takes the colour as red, green, blue, alpha from the high byte down, the order in which
    // colourAt results are compared too.
    void writeSolid(const std::string& name, int w, int h, std::uint32_t colour)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        // The cast comes first so that the product is computed in size_t, not int. A 40 by 20
        // image needs 3200 bytes.
        p.data.resize(size_t(w) * h * 4);
        for (size_t i = 0; i < p.data.size(); i += 4) {
            // Each shift moves one channel into the low byte and the cast drops the rest:
            // 0x0000FFFF shifted by 8 is 0xFF, the blue of the disabled image.
            p.data[i] = std::uint8_t(colour >> 24);
            p.data[i + 1] = std::uint8_t(colour >> 16);
            p.data[i + 2] = std::uint8_t(colour >> 8);
            p.data[i + 3] = std::uint8_t(colour);
        }
        writeImage(name, p);
    }

    // A button alone at the centre of the running scene.
    Button* placed(Button* button)
    {
        // Takes out the button of an earlier call, so touches and pixel reads at (128, 128)
        // concern the new one alone. Pointers to the earlier button should not be used afterwards
        // unless the test holds its own reference.
        scene->removeAllChildren();
        button->setPosition(Vec2(128, 128));
        scene->addChild(button);
        runFrames(1);
        return button;
    }
};

// Button::create() makes its title label at once, while the image form leaves it null until
// setTitleText needs it. The title getters must therefore answer without a label: empty text and
// white.
TEST_F(ButtonTest, PlainCreateHasAnOutlinedTitleImageCreateHasNone)
{
    Button* plain = Button::create();
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->getTitleLabel(), nullptr);
    EXPECT_EQ(plain->getOutlineColor(), Color4B(0, 0, 0, 0));
    EXPECT_EQ(plain->getOutlineSize(), 1);
    EXPECT_TRUE(plain->isTouchEnabled());
    EXPECT_EQ(plain->getDescription(), "Button");
    EXPECT_EQ(plain->getTitleColor(), Color3B(255, 255, 255));

    Button* images = Button::create("normal.png", "pressed.png", "disabled.png");
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(images->getTitleLabel(), nullptr);
    EXPECT_EQ(images->getTitleText(), "");
    EXPECT_EQ(images->getTitleColor(), Color3B(255, 255, 255));
    EXPECT_EQ(images->getContentSize(), Size(40, 20));
    EXPECT_EQ(images->getNormalFile().file, "normal.png");
    EXPECT_EQ(images->getPressedFile().file, "pressed.png");
    EXPECT_EQ(images->getDisabledFile().file, "disabled.png");
    images->setTitleText("Go");
    EXPECT_NE(images->getTitleLabel(), nullptr);

    // The factory has to run the same set-up as create(), so its button has a title label too. The
    // cast gives null if another type was registered under the name.
    Ref* made = ObjectFactory::getInstance()->createObject("Button");
    auto* factoryButton = dynamic_cast<Button*>(made);
    ASSERT_NE(factoryButton, nullptr);
    EXPECT_NE(factoryButton->getTitleLabel(), nullptr);
}

TEST_F(ButtonTest, PlainButtonsOutlineTheirTitleInTheDirectorsDefault)
{
    struct Case {
        // The colour is one packed number, red in the high byte: 16711680 is 0xFF0000, and 1056816
        // is 0x102030, which gives 0x10, 0x20, 0x30.
        Value colour;
        Value opacity;
        Color4B outline;
    };
    const Case cases[] = {
        {Value(16711680), Value(255), Color4B(255, 0, 0, 255)},
        {Value("1056816"), Value(0x1ff), Color4B(0x10, 0x20, 0x30, 0xff)}, // text parsed, opacity cut to a byte
        {Value(), Value(), Color4B(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour.asString());
        // Both values are set before the buttons are made, because a new button takes its outline
        // from them. Each round sets both again, so nothing is left from the previous case.
        director->setGlobalConfig("DEFAULT_OUTLINE_COLOR", c.colour);
        director->setGlobalConfig("DEFAULT_OUTLINE_OPACITY", c.opacity);
        Button* button = Button::create();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getOutlineColor(), c.outline);
        EXPECT_EQ(button->getOutlineSize(), 1);
        // The factory path has to pick up the same defaults as create().
        auto* made = dynamic_cast<Button*>(ObjectFactory::getInstance()->createObject("Button"));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getOutlineColor(), c.outline);
    }
}

// Runs each button through idle, pressed, released, disabled and enabled again. The scale-9 rows
// expect the same looks as their plain counterparts.
TEST_F(ButtonTest, LookTable)
{
    struct Case {
        const char* name;
        const char* pressed;
        const char* disabled;
        bool pressedAction;
        // Turns on nine-part stretching, which must not change which look is visible.
        bool scale9;
        // While pressed: visible normal / clicked, normal scale.
        bool pressNormalVisible, pressClickedVisible;
        // The default zoom is 0.1, so a zoomed look has scale 1 + 0.1 = 1.1. Without a pressed
        // image the normal one zooms even with actions off; with a pressed image it zooms only
        // when actions are on.
        float pressNormalScale;
        // While disabled: visible normal / disabled, normal state, title opacity.
        bool offNormalVisible, offDisabledVisible;
        // Without a disabled image the normal one stays visible in grey and the title fades to
        // opacity 50. With one, the normal look is hidden and keeps its NORMAL state, and the
        // title stays at 255.
        Scale9Sprite::State offState;
        int offTitleOpacity;
    };
    const Case cases[] = {
        {"normal only", "", "", false, false, true, true, 1.1f, true, false, Scale9Sprite::State::GRAY, 50},
        {"normal only, scale-9", "", "", false, true, true, true, 1.1f, true, false, Scale9Sprite::State::GRAY, 50},
        {"all three", "pressed.png", "disabled.png", false, false, false, true, 1.0f, false, true,
         Scale9Sprite::State::NORMAL, 255},
        {"all three, actions", "pressed.png", "disabled.png", true, false, false, true, 1.1f, false, true,
         Scale9Sprite::State::NORMAL, 255},
        {"all three, scale-9", "pressed.png", "disabled.png", false, true, false, true, 1.0f, false, true,
         Scale9Sprite::State::NORMAL, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name means that the look has no image.
        Button* button = Button::create("normal.png", c.pressed, c.disabled);
        ASSERT_NE(button, nullptr);
        button->setTitleText("T");
        button->setScale9Enabled(c.scale9);
        button->setPressedActionEnabled(c.pressedAction);
        placed(button);
        Scale9Sprite* normal = button->getRendererNormal();
        Scale9Sprite* clicked = button->getRendererClicked();
        Scale9Sprite* disabled = button->getRendererDisabled();

        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(clicked->isVisible());
        EXPECT_FALSE(disabled->isVisible());
        // The virtual renderer follows the button's state, not what is visible. In the rows
        // without a disabled image it is the disabled renderer although that one is hidden.
        EXPECT_EQ(button->getVirtualRenderer(), normal);

        touchBegan(128, 128);
        EXPECT_EQ(normal->isVisible(), c.pressNormalVisible);
        EXPECT_EQ(clicked->isVisible(), c.pressClickedVisible);
        EXPECT_FALSE(disabled->isVisible());
        EXPECT_FLOAT_EQ(normal->getScaleX(), c.pressNormalScale);
        EXPECT_EQ(button->getVirtualRenderer(), clicked);
        // True when the pressed name is empty. Only then does the title jump to 1.1 at once; with
        // a pressed image it either stays as it is or zooms over several frames.
        if (!*c.pressed) {
            EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.1f) << "the title zooms with the image";
        }
        // No frame runs between the release and the checks, so the scales must be back at 1
        // immediately.
        touchEnded(128, 128);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(clicked->isVisible());
        EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.0f);

        button->setEnabled(false);
        EXPECT_EQ(normal->isVisible(), c.offNormalVisible);
        EXPECT_EQ(disabled->isVisible(), c.offDisabledVisible);
        EXPECT_FALSE(clicked->isVisible());
        EXPECT_EQ(normal->getState(), c.offState);
        EXPECT_EQ(button->getTitleLabel()->getOpacity(), c.offTitleOpacity);
        EXPECT_EQ(button->getVirtualRenderer(), disabled);

        // Enabling has to undo both the grey state and the faded title, or the button would go on
        // looking disabled.
        button->setEnabled(true);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_EQ(normal->getState(), Scale9Sprite::State::NORMAL);
        EXPECT_EQ(button->getTitleLabel()->getOpacity(), 255);
    }
}

TEST_F(ButtonTest, PressedActionsZoomOverTime)
{
    // A pressed image is needed here: without one the zoom is applied at once and there is nothing
    // to follow over time.
    Button* button = Button::create("normal.png", "pressed.png");
    ASSERT_NE(button, nullptr);
    button->setTitleText("Zoom");
    button->setPressedActionEnabled(true);
    // The target scale is 1 + 0.5 = 1.5, for the pressed image and for the title.
    button->setZoomScale(0.5f);
    placed(button);
    touchBegan(128, 128);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f) << "the zoom has only started";
    // Ten frames must be enough for the whole zoom, since the next checks expect its final value.
    runFrames(10);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleY(), 1.5f);
    // Releasing does not animate back: both scales are 1 again before another frame runs.
    touchEnded(128, 128);
    EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.0f);
}

TEST_F(ButtonTest, DrawnLooks)
{
    Button* button = Button::create("normal.png", "pressed.png", "disabled.png");
    ASSERT_NE(button, nullptr);
    placed(button);
    EXPECT_EQ(colourAt(128, 128), 0xFF0000FFu);
    // The 20-point image centred at 128 spans y from 118 to 138, so 145 shows the black
    // background.
    EXPECT_EQ(colourAt(128, 145), 0x000000FFu) << "above the 20-point image";
    touchBegan(128, 128);
    // The read-back sees the last drawn frame, so each change of state needs a frame before its
    // colour is read.
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), 0x00FF00FFu);
    touchEnded(128, 128);
    button->setEnabled(false);
    runFrames(1);
    EXPECT_EQ(colourAt(128, 128), 0x0000FFFFu);

    // Without a disabled image the normal image turns grey.
    Button* grey = Button::create("normal.png");
    ASSERT_NE(grey, nullptr);
    // This also removes the first button, so its blue disabled image cannot be what is read below.
    placed(grey);
    grey->setEnabled(false);
    runFrames(1);
    const std::uint32_t c = colourAt(128, 128);
    // The colour is split into red, green and blue; alpha is left out. Grey means nearly equal
    // channels, with a difference of 2 allowed for rounding.
    const int r = int(c >> 24), g = int((c >> 16) & 0xFF), b = int((c >> 8) & 0xFF);
    EXPECT_NEAR(r, g, 2);
    EXPECT_NEAR(g, b, 2);
    // Black also has equal channels, so this check rules out an empty background.
    EXPECT_GT(r, 20);
}

TEST_F(ButtonTest, ScaleNineStretchesTheImages)
{
    for (bool scale9 : {false, true}) {
        Button* button = Button::create("normal.png");
        ASSERT_NE(button, nullptr);
        button->setScale9Enabled(scale9);
        // With ignore-size on, the button would keep the size of its image. The call matters for
        // the round without scale-9, as turning scale-9 on already switches ignore-size off.
        button->ignoreContentAdaptWithSize(false);
        button->setContentSize(Size(120, 60));
        placed(button);
        // A size of 120 by 60 around (128, 128) covers x from 68 to 188 and y from 98 to 158. The
        // first two reads lie 2 points inside opposite corners, the third 2 points outside.
        EXPECT_EQ(button->getRendererNormal()->getPreferredSize(), Size(120, 60));
        EXPECT_EQ(colourAt(70, 100), 0xFF0000FFu) << scale9;
        EXPECT_EQ(colourAt(186, 156), 0xFF0000FFu) << scale9;
        EXPECT_EQ(colourAt(190, 160), 0x000000FFu) << scale9;
    }
}

// Scale-9 overrides ignore-size: turning it on forces the flag off and blocks setting it, and
// turning it off brings the flag back. The rendering type has to change with it, from SLICE to
// SIMPLE.
TEST_F(ButtonTest, ScaleNineAndIgnoreSize)
{
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    button->setScale9Enabled(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    button->setScale9Enabled(false);
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(button->getRendererClicked()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
}

// Each axis is limited on its own against the 40 by 20 texture. A width of 50 does not fit, so x
// becomes 40 / 2 = 20 and the width 1 while y and height stay; a height of 30 gives y = 10 and
// height 1 in the same way.
TEST_F(ButtonTest, CapInsetsAreRestrictedPerLook)
{
    Button* button = Button::create("normal.png", "pressed.png");
    ASSERT_NE(button, nullptr);
    struct Case {
        Rect given, normal, disabled;
    };
    // The disabled look has no image: its texture size is zero.
    const Case cases[] = {
        {Rect(2, 2, 10, 10), Rect(2, 2, 10, 10), Rect(0, 0, 0, 0)},
        {Rect(2, 2, 50, 10), Rect(20, 2, 1, 10), Rect(0, 0, 0, 0)},
        {Rect(2, 2, 10, 30), Rect(2, 10, 10, 1), Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        button->setCapInsets(c.given);
        EXPECT_EQ(button->getCapInsetsNormalRenderer(), c.normal);
        // The pressed image has the size of the normal one, so the same expected insets serve for
        // both.
        EXPECT_EQ(button->getCapInsetsPressedRenderer(), c.normal);
        EXPECT_EQ(button->getCapInsetsDisabledRenderer(), c.disabled);
    }
}

TEST_F(ButtonTest, TitleFontsAndSizes)
{
    // The upper-case extension must still select the bitmap font kind.
    tree.write("title.FNT", "not read here");
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    // The size is cut to a whole number, not rounded: 12.9 becomes 12, not 13.
    button->setTitleFontSize(12.9f);
    EXPECT_EQ(button->getTitleFontSize(), 12.0f);
    EXPECT_EQ(button->getTitleLabel()->getSystemFontSize(), 12.0f);

    struct Case {
        const char* name;
        Button::TitleFontKind kind;
    };
    // A name that is neither a TrueType file nor a bitmap font is taken as a system font.
    const Case cases[] = {
        {kTitleFontFile, Button::TitleFontKind::TTF},
        {"title.FNT", Button::TitleFontKind::BMFONT},
        {"NoSuchFont", Button::TitleFontKind::SYSTEM},
    };
    for (const Case& c : cases) {
        button->setTitleFontName(c.name);
        EXPECT_EQ(button->getTitleFontKind(), c.kind) << c.name;
    }
    // The loop ended on a system font. Going back to the file must carry the size of 12 set
    // earlier into the new font configuration.
    button->setTitleFontName(kTitleFontFile);
    EXPECT_EQ(button->getTitleFontName(), kTitleFontFile);
    EXPECT_EQ(button->getTitleLabel()->getTTFConfig().fontSize, 12.0f);

    test::LogCapture logCapture;
    // A negative size, an infinite size and a zoom that is not a number are each refused with one
    // log line. The earlier size of 12 and the default zoom of 0.1 stay.
    button->setTitleFontSize(-1);
    button->setTitleFontSize(std::numeric_limits<float>::infinity());
    button->setZoomScale(std::numeric_limits<float>::quiet_NaN());
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(button->getTitleFontSize(), 12.0f);
    EXPECT_FLOAT_EQ(button->getZoomScale(), 0.1f);
    EXPECT_EQ(lines.size(), 3u);
}

TEST_F(ButtonTest, TitleTextSizesATitleOnlyButton)
{
    Button* button = Button::create();
    ASSERT_NE(button, nullptr);
    button->setTitleFontName(kTitleFontFile);
    button->setTitleFontSize(20);
    button->setTitleText("Start");
    // Taken before the image is loaded, when the title alone decides the button's size.
    const Size label = button->getTitleLabel()->getContentSize();
    EXPECT_GT(label.width, 20.0f);
    EXPECT_EQ(button->getContentSize(), label) << "no image: the title gives the size";
    // The label sits at the middle of the button, in the button's own coordinates.
    EXPECT_EQ(button->getTitleLabel()->getPosition(), Vec2(label.width / 2, label.height / 2));
    button->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
    button->setTitleAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
    EXPECT_EQ(button->getTitleLabel()->getHorizontalAlignment(), TextHAlignment::RIGHT);
    EXPECT_EQ(button->getTitleLabel()->getVerticalAlignment(), TextVAlignment::BOTTOM);

    // The title is still there, but from now on it no longer counts for the size.
    button->loadTextureNormal("normal.png");
    EXPECT_EQ(button->getContentSize(), Size(40, 20)) << "with an image the image gives it";
}

TEST_F(ButtonTest, TitleLabelReplacementAndMissingImages)
{
    Button* button = Button::create("normal.png");
    ASSERT_NE(button, nullptr);
    Label* first = Label::create();
    Label* second = Label::create();
    button->setTitleLabel(first);
    // Only the renderer pointer moves to the second label; the first one is not removed from the
    // button.
    button->setTitleLabel(second);
    EXPECT_EQ(button->getTitleRenderer(), second);
    EXPECT_EQ(first->getParent(), button) << "the first label stays a protected child";

    test::LogCapture logCapture;
    // Three refused calls, three log lines: a null label, a missing file and a missing sprite
    // frame. Each must leave the previous label, image name and size in place.
    button->setTitleLabel(nullptr);
    button->loadTextureNormal("missing.png");
    button->loadTexturePressed("missing-frame", ui::Widget::TextureType::PLIST);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(button->getTitleRenderer(), second);
    EXPECT_EQ(button->getNormalFile().file, "normal.png");
    EXPECT_EQ(button->getContentSize(), Size(40, 20));

    // An empty name is not an error like a missing file: it clears the stored name.
    button->loadTextureNormal("");
    EXPECT_EQ(button->getNormalFile().file, "");
    button->resetNormalRender();
    EXPECT_EQ(button->getNormalTextureSize(), Size::ZERO);
}

// The settings differ from the defaults, such as zoom 0.3 against 0.1 and outline size 2 against
// 1, so a value that is not copied shows up.
TEST_F(ButtonTest, CloneCopiesImagesTitleAndSettings)
{
    Button* button = Button::create("normal.png", "pressed.png");
    ASSERT_NE(button, nullptr);
    button->setTitleFontName(kTitleFontFile);
    button->setTitleText("Copy");
    button->setTitleColor(Color3B(10, 20, 30));
    button->setPressedActionEnabled(true);
    button->setZoomScale(0.3f);
    button->setTitleOutLine(Color4B(255, 0, 0, 255), 2);
    auto* copy = dynamic_cast<Button*>(button->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNormalFile().file, "normal.png");
    EXPECT_EQ(copy->getPressedFile().file, "pressed.png");
    EXPECT_EQ(copy->getNormalTextureSize(), Size(40, 20));
    EXPECT_EQ(copy->getTitleText(), "Copy");
    EXPECT_EQ(copy->getTitleFontName(), kTitleFontFile);
    EXPECT_EQ(copy->getTitleColor(), Color3B(10, 20, 30));
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
    EXPECT_EQ(copy->getOutlineSize(), 2);
    EXPECT_EQ(copy->getContentSize(), button->getContentSize());
    placed(copy);
    // The image spans x from 108 to 148 and y from 118 to 138. This point is 2 in from its lower
    // left corner, as the middle is covered by the title.
    EXPECT_EQ(colourAt(110, 120), 0xFF0000FFu);
}

} // namespace
} // namespace e2d
