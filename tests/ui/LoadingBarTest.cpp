// The loading bar: percent clamping, the cut texture rectangle, scale-9
// lengths, direction with its anchor and flip, cap-inset restriction,
// cloning, refused input, and bars drawn and read back.

#include "ui/UIFixture.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "support/LogCapture.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/LoadingBar.h"

#include <limits>

namespace e2d {
namespace {

using ui::LoadingBar;

// The tests set up a bar through its public calls and check it at two levels. Most read back
// getters, such as the width of the renderer's texture rectangle, while the last two draw a frame
// and count coloured pixels. Both source images are written afresh before each test, one red at
// 200 x 20 and one green at 40 x 10, so the expected lengths are simple percentages of those
// widths. Tests that depend on the scene call runScene() first, add the bar, and let one frame
// pass before reading pixels.
class LoadingBarTest : public test::UIFixture {
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        // A skip in the base class only leaves its own SetUp, so this one has to return by itself
        // before it writes any image.
        if (IsSkipped())
            return;
        writeSolid("bar.png", 200, 20, 0xFF0000FFu);
        writeSolid("small.png", 40, 10, 0x00FF00FFu);
    }

    // The colour is packed as red, green, blue, alpha from the highest byte down, so 0xFF0000FF
    // becomes the bytes FF 00 00 FF, an opaque red.
    void writeSolid(const std::string& name, int w, int h, std::uint32_t colour)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        // The cast comes first so that the whole product is computed as size_t. The 200 x 20 image
        // takes 16000 bytes.
        p.data.resize(size_t(w) * h * 4);
        for (size_t i = 0; i < p.data.size(); i += 4) {
            p.data[i] = std::uint8_t(colour >> 24);
            p.data[i + 1] = std::uint8_t(colour >> 16);
            p.data[i + 2] = std::uint8_t(colour >> 8);
            p.data[i + 3] = std::uint8_t(colour);
        }
        writeImage(name, p);
    }

    // Red pixels along the row y between x0 and x1.
    int redRun(int y, int x0, int x1)
    {
        // This is a count, not a proof of one unbroken run, and x1 itself is left out. Pixels must
        // match exactly, so a blended edge pixel is not counted.
        int red = 0;
        for (int x = x0; x < x1; ++x)
            if (colourAt(x, y) == 0xFF0000FFu)
                ++red;
        return red;
    }
};

TEST_F(LoadingBarTest, FreshBarAndFactory)
{
    LoadingBar* bar = LoadingBar::create();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::LEFT);
    EXPECT_FALSE(bar->isScale9Enabled());
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    EXPECT_EQ(bar->getBarRenderer()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_FALSE(bar->getBarRenderer()->isScale9Enabled());
    // The cast gives null for a missing object as well as for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<LoadingBar*>(ObjectFactory::getInstance()->createObject("LoadingBar")), nullptr);
}

TEST_F(LoadingBarTest, PercentIsClamped)
{
    LoadingBar* bar = LoadingBar::create("bar.png", 50);
    ASSERT_NE(bar, nullptr);
    struct Case {
        float given, stored;
    };
    // The bar is reused from case to case and the last one leaves it at 100, which is the value
    // the refused NaN below must leave in place.
    const Case cases[] = {{150, 100}, {-5, 0}, {0, 0}, {37.5f, 37.5f}, {100, 100}};
    for (const Case& c : cases) {
        bar->setPercent(c.given);
        EXPECT_EQ(bar->getPercent(), c.stored) << c.given;
    }
    test::LogCapture logCapture;
    // NaN compares false with everything, so clamping by comparison cannot be relied on to catch
    // it. The bar is expected to refuse it, keep its old percent and log a line.
    bar->setPercent(std::numeric_limits<float>::quiet_NaN());
    bar->setDirection(static_cast<LoadingBar::Direction>(7));
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::LEFT);
    // One line for the NaN and one for the unknown direction.
    EXPECT_EQ(lines.size(), 2u);
}

TEST_F(LoadingBarTest, TextureLoadSizesTheBarAndCutsTheRectangle)
{
    LoadingBar* bar = LoadingBar::create("bar.png", 25);
    ASSERT_NE(bar, nullptr);
    // The content size stays that of the whole image. Only the texture rectangle shrinks with the
    // percent: 25 % of 200 is 50, and 80 % is 160.
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    EXPECT_EQ(bar->getVirtualRendererSize(), Size(200, 20));
    EXPECT_FLOAT_EQ(bar->getBarRenderer()->getTextureRect().size.width, 50.0f);
    bar->setPercent(80);
    EXPECT_FLOAT_EQ(bar->getBarRenderer()->getTextureRect().size.width, 160.0f);
    const ui::ResourceData file = bar->getRenderFile();
    EXPECT_EQ(file.type, 0);
    EXPECT_EQ(file.file, "bar.png");
    EXPECT_EQ(file.plist, "");

    // A bar with its own size takes the first texture's size as custom size.
    LoadingBar* sized = LoadingBar::create();
    ASSERT_NE(sized, nullptr);
    // This has to come before the load, because it is the load that fills in the custom size.
    sized->ignoreContentAdaptWithSize(false);
    sized->loadTexture("small.png");
    EXPECT_EQ(sized->getCustomSize(), Size(40, 10));
    EXPECT_EQ(sized->getContentSize(), Size(40, 10));
}

TEST_F(LoadingBarTest, EmptyOrMissingImageKeepsThePreviousOne)
{
    LoadingBar* bar = LoadingBar::create("bar.png", 100);
    ASSERT_NE(bar, nullptr);
    // The empty name is tried before the capture starts, so this test says nothing about whether
    // it logs.
    bar->loadTexture("");
    EXPECT_EQ(bar->getRenderFile().file, "bar.png");
    test::LogCapture logCapture;
    bar->loadTexture("missing.png");
    bar->loadTexture("missing-frame", ui::Widget::TextureType::PLIST);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    EXPECT_EQ(bar->getRenderFile().file, "bar.png");
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    // An assertion rather than an expectation, since lines[0] is read next and must exist.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("missing.png"), std::string::npos);
}

TEST_F(LoadingBarTest, ScaleNineStretchesToThePercentOfTheLength)
{
    runScene();
    LoadingBar* bar = LoadingBar::create("small.png", 40);
    ASSERT_NE(bar, nullptr);
    bar->setScale9Enabled(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    // With scale-9 on, the length follows the content size and not the 40-pixel texture: 40 % of
    // 300 is 120, with the height kept at 10.
    bar->setContentSize(Size(300, 10));
    scene->addChild(bar);
    runFrames(1);
    EXPECT_EQ(bar->getBarRenderer()->getPreferredSize(), Size(120, 10));
    // No frame runs between this call and the check, so the new percent must reach the renderer at
    // once.
    bar->setPercent(100);
    EXPECT_EQ(bar->getBarRenderer()->getPreferredSize(), Size(300, 10));

    bar->setScale9Enabled(false);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize()) << "the earlier ignore-size comes back";
}

TEST_F(LoadingBarTest, DirectionMovesAnchorAndFlips)
{
    runScene();
    LoadingBar* bar = LoadingBar::create("bar.png", 50);
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    runFrames(1);
    bar->setDirection(LoadingBar::Direction::RIGHT);
    EXPECT_EQ(bar->getBarRenderer()->getAnchorPoint(), Vec2(1, 0.5f));
    // The renderer moves to the right edge of the 200 x 20 bar at half its height. Together with
    // the right-hand anchor, this makes a shorter bar shrink towards the right.
    EXPECT_EQ(bar->getBarRenderer()->getPosition(), Vec2(200, 10));
    EXPECT_TRUE(bar->getBarRenderer()->isFlippedX());
    bar->setDirection(LoadingBar::Direction::LEFT);
    EXPECT_EQ(bar->getBarRenderer()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(bar->getBarRenderer()->getPosition(), Vec2(0, 10));
    EXPECT_FALSE(bar->getBarRenderer()->isFlippedX());
}

TEST_F(LoadingBarTest, CapInsetsAreRestrictedToTheTexture)
{
    LoadingBar* bar = LoadingBar::create("small.png", 100);
    ASSERT_NE(bar, nullptr);
    struct Case {
        Rect given, stored;
    };
    // The texture is 40 x 10 and each axis is judged alone. A width of 50 does not fit, so x
    // becomes 20, half the texture, and the width 1, while y and height stay. A height of 40
    // likewise gives y 5 and height 1.
    const Case cases[] = {
        {Rect(5, 2, 10, 4), Rect(5, 2, 10, 4)},
        {Rect(5, 2, 50, 4), Rect(20, 2, 1, 4)},
        {Rect(5, 2, 10, 40), Rect(5, 5, 10, 1)},
    };
    for (const Case& c : cases) {
        bar->setCapInsets(c.given);
        EXPECT_EQ(bar->getCapInsets(), c.stored);
    }
}

TEST_F(LoadingBarTest, CloneKeepsImagePercentAndDirection)
{
    LoadingBar* bar = LoadingBar::create("bar.png", 30);
    ASSERT_NE(bar, nullptr);
    bar->setDirection(LoadingBar::Direction::RIGHT);
    auto* copy = dynamic_cast<LoadingBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 30.0f);
    EXPECT_EQ(copy->getDirection(), LoadingBar::Direction::RIGHT);
    EXPECT_EQ(copy->getRenderFile().file, "bar.png");
    EXPECT_EQ(copy->getVirtualRendererSize(), Size(200, 20));
    // 30 % of 200. The copy must have its texture cut already, not merely hold the same percent.
    EXPECT_FLOAT_EQ(copy->getBarRenderer()->getTextureRect().size.width, 60.0f);
}

TEST_F(LoadingBarTest, DrawnBarsShowTheirPercentFromEitherEnd)
{
    struct Case {
        LoadingBar::Direction direction;
        float percent;
        int redFrom, redTo; // the red run in screen x
    };
    // The bar covers x from 20 to 220, so 25 % is 50 pixels: 20 to 70 from the left, or 170 to 220
    // from the right. The end of each run is exclusive, and at 0 % it is empty.
    const Case cases[] = {
        {LoadingBar::Direction::LEFT, 25, 20, 70},
        {LoadingBar::Direction::RIGHT, 25, 170, 220},
        {LoadingBar::Direction::LEFT, 100, 20, 220},
        {LoadingBar::Direction::LEFT, 0, 20, 20},
    };
    runScene();
    for (const Case& c : cases) {
        // The bar of the previous case would otherwise add its red pixels to the count.
        scene->removeAllChildren();
        LoadingBar* bar = LoadingBar::create("bar.png", c.percent);
        ASSERT_NE(bar, nullptr);
        bar->setDirection(c.direction);
        // With a zero anchor the position is the lower left corner, so the bar covers rows 100 to
        // 120 and row 110 runs through its middle.
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(Vec2(20, 100));
        scene->addChild(bar);
        runFrames(1);
        const int expected = c.redTo - c.redFrom;
        EXPECT_NEAR(redRun(110, 0, 256), expected, 1) << c.percent;
        // An empty run has no pixel to probe. For the others, one pixel just inside each end shows
        // that the run lies at the right place and not only has the right length.
        if (expected > 2) {
            EXPECT_EQ(colourAt(c.redFrom + 1, 110), 0xFF0000FFu);
            EXPECT_EQ(colourAt(c.redTo - 2, 110), 0xFF0000FFu);
        }
        EXPECT_EQ(redRun(125, 0, 256), 0) << "nothing above the bar";
    }
}

TEST_F(LoadingBarTest, DrawnScaleNineBarStretches)
{
    runScene();
    LoadingBar* bar = LoadingBar::create("small.png", 50);
    ASSERT_NE(bar, nullptr);
    bar->setScale9Enabled(true);
    // Set after scale-9 is on, so the 40 x 10 image stretches to this size. Half of 200 gives the
    // 100 green pixels expected below.
    bar->setContentSize(Size(200, 20));
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(Vec2(20, 100));
    scene->addChild(bar);
    runFrames(1);
    int green = 0;
    for (int x = 0; x < 256; ++x)
        if (colourAt(x, 110) == 0x00FF00FFu)
            ++green;
    EXPECT_NEAR(green, 100, 1);
}

} // namespace
} // namespace e2d
