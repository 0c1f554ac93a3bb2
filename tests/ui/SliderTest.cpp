// The slider: value limits, the value from injected drags with its
// truncation, the event sequence against the touch callbacks, where a touch
// may begin, ball looks, scale-9 and insets, refused input, cloning, and
// bar, progress and ball read back in pixels.

#include "ui/SolidImageFixture.h"

#include "2d/sprites/Sprite.h"
#include "base/ObjectFactory.h"
#include "renderer/GLProgramState.h"
#include "ui/core/Scale9Sprite.h"
#include "ui/widgets/Slider.h"

#include <limits>

namespace e2d {
namespace {

using ui::Slider;

// A 200 x 20 slider centred at (128, 128) spans x 28 .. 228, y 118 .. 138.
constexpr float kLeft = 28;

// Checks the slider's value, callbacks and drawn parts through solid images, each in its own
// colour, so one pixel read back tells which part lies on top there. A test makes a slider, places
// it on the running scene and touches it at kLeft plus a local x. listen() gathers the words of
// four kinds of callback in `events`, which keeps their order across the kinds, and joined() hands
// them over and empties the list, so each check covers what happened since the last one.
class SliderTest : public test::SolidImageFixture {
protected:
    void SetUp() override
    {
        SolidImageFixture::SetUp();
        // A skip inside the base SetUp ends that call alone, so it has to be asked about again
        // here before the images are written and the scene is run.
        if (IsSkipped())
            return;
        // The sizes set the arithmetic of the tests: 200 points of bar make one percent 2 points
        // wide, and a ball of 20 covers 10 points on either side of its centre. Colours are
        // written as red, green, blue, alpha.
        writeSolid("bar.png", 200, 20, 0xFF0000FFu);
        writeSolid("progress.png", 200, 20, 0x00FF00FFu);
        writeSolid("ball.png", 20, 20, 0x0000FFFFu);
        writeSolid("ball-pressed.png", 20, 20, 0xFFFF00FFu);
        writeSolid("ball-off.png", 20, 20, 0xFF00FFFFu);
        runScene();
    }

    Slider* makeSlider()
    {
        Slider* slider = Slider::create("bar.png", "ball.png");
        slider->loadProgressBarTexture("progress.png");
        return slider;
    }

    // Every callback writes one word: the slider's kinds by name, the
    // editor's code, the touch phases and the click.
    void listen(Slider* slider)
    {
        slider->addEventListener([this, slider](Ref*, Slider::EventType type) {
            // The event type is used as an index, so the words must stay in the order of the
            // enum's values. The same holds for the touch phases below. The percent is read during
            // the callback, which shows that the new value is already stored when the event
            // arrives.
            static const char* const names[] = {"changed", "down", "up", "cancel"};
            events.push_back(std::string(names[static_cast<int>(type)]) + "@" + std::to_string(slider->getPercent()));
        });
        slider->addStudioEventListener([this](Ref*, int code) { events.push_back("studio" + std::to_string(code)); });
        slider->addTouchEventListener([this](Ref*, ui::Widget::TouchEventType type) {
            static const char* const names[] = {"B", "M", "E", "C"};
            events.push_back(names[static_cast<int>(type)]);
        });
        slider->addClickEventListener([this](Ref*) { events.push_back("click"); });
    }

    std::string joined(bool withStudio = false)
    {
        std::string out;
        for (const std::string& word : events) {
            // The editor's callback fires alongside the slider's own events, so its words are left
            // out unless a test asks for them.
            if (!withStudio && word.rfind("studio", 0) == 0)
                continue;
            out += (out.empty() ? "" : " ") + word;
        }
        events.clear();
        return out;
    }

    std::vector<std::string> events;
};

TEST_F(SliderTest, CreatorsDefaultsAndFactory)
{
    Slider* slider = makeSlider();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getDescription(), "Slider");
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_EQ(slider->getMaxPercent(), 100);
    EXPECT_TRUE(slider->isTouchEnabled());
    EXPECT_EQ(slider->getContentSize(), Size(200, 20)) << "the bar sizes the slider";
    EXPECT_EQ(slider->getBackFile().file, "bar.png");
    EXPECT_EQ(slider->getProgressBarFile().file, "progress.png");
    EXPECT_EQ(slider->getBallNormalFile().file, "ball.png");
    EXPECT_EQ(slider->getBallPressedFile().file, "");
    // Anchored at its left end, the progress image can be cut to a shorter width without its start
    // moving.
    EXPECT_EQ(slider->getProgressBarRenderer()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_FALSE(slider->getSlidBallPressedRenderer()->isVisible());
    EXPECT_FALSE(slider->getSlidBallDisabledRenderer()->isVisible());
    // The ball's looks hang under one shared node, so placing that node moves them together, and
    // the tests read the ball's position from it.
    EXPECT_EQ(slider->getSlidBallNormalRenderer()->getParent(), slider->getSlidBallRenderer());
    EXPECT_NE(dynamic_cast<Slider*>(ObjectFactory::getInstance()->createObject("Slider")), nullptr);
}

TEST_F(SliderTest, SpriteFrameImages)
{
    loadAtlasFrames();
    Slider* slider = Slider::create("red", "blue", ui::Widget::TextureType::PLIST);
    ASSERT_NE(slider, nullptr);
    slider->loadProgressBarTexture("green", ui::Widget::TextureType::PLIST);
    EXPECT_EQ(slider->getBackFile().type, 1);
    EXPECT_EQ(slider->getBallNormalFile().file, "blue");
    // While the slider adapts to its content, the bar image decides its size. Turning that off
    // first lets the 200 x 20 below hold, so that kLeft and 2 points per percent apply here too.
    slider->ignoreContentAdaptWithSize(false);
    slider->setContentSize(Size(200, 20));
    slider->setPercent(50);
    placed(slider);
    EXPECT_EQ(colourAt(kLeft + 40, 128), 0x00FF00FFu) << "progress";
    EXPECT_EQ(colourAt(kLeft + 100, 128), 0x0000FFFFu) << "ball";
    EXPECT_EQ(colourAt(kLeft + 160, 128), 0xFF0000FFu) << "bar";
}

TEST_F(SliderTest, PercentIsLimitedAndPlacesBallAndProgress)
{
    Slider* slider = placed(makeSlider());
    struct Case {
        int given, stored;
        float ballX, progressWidth;
    };
    // Values are limited to 0 up to the maximum before anything is placed. The ball's centre sits
    // at percent * 2, so at 0 and 100 half of it hangs over the end of the bar, and the progress
    // image is cut to the same width.
    const Case cases[] = {{50, 50, 100, 100}, {150, 100, 200, 200}, {-3, 0, 0, 0}, {1, 1, 2, 2}};
    for (const Case& c : cases) {
        slider->setPercent(c.given);
        EXPECT_EQ(slider->getPercent(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), c.ballX) << c.given;
        EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionY(), 10.0f);
        EXPECT_FLOAT_EQ(slider->getProgressBarRenderer()->getTextureRect().size.width, c.progressWidth) << c.given;
    }
    slider->setMaxPercent(200);
    slider->setPercent(150);
    // The upper limit follows the maximum, and so does the scale: 150 of 200 on a bar 200 wide
    // puts the ball at 150.
    EXPECT_EQ(slider->getPercent(), 150);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 150.0f);
}

TEST_F(SliderTest, DragsSetTheTruncatedPercentAndReportInOrder)
{
    Slider* slider = placed(makeSlider());
    listen(slider);
    struct Step {
        char phase; // b(egan), m(oved), e(nded)
        float localX;
        int percent;
        const char* expected;
    };
    // The value is local x / 200 * 100 with the fraction dropped, so 50.6 gives 25.3 and then 25.
    // The steps are one drag. The press reports "down" without "changed" though the value jumps
    // from 0, while the release reports "changed" once more though the value stays at 1.
    const Step steps[] = {
        {'b', 50.6f, 25, "B down@25"},             // on the bar: the value jumps there
        {'m', 99.9f, 49, "changed@49"},            // 49.95 truncated
        {'m', 150.6f, 75, "changed@75"},           // 75.3
        {'m', 300, 100, "changed@100"},            // past the end: limited
        {'m', -20, 0, "changed@0"},                // before the start
        {'m', 3.99f, 1, "changed@1"},              // 1.995
        {'e', 3.99f, 1, "E click changed@1 up@1"}, // after the touch and click callbacks
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.localX);
        const float x = kLeft + step.localX;
        if (step.phase == 'b')
            touchBegan(x, 128);
        else if (step.phase == 'm')
            touchMoved(x, 130);
        else
            touchEnded(x, 130);
        EXPECT_EQ(slider->getPercent(), step.percent);
        EXPECT_EQ(joined(), step.expected) << "no MOVED reaches the touch callback";
    }

    // A cancelled drag; the editor's callback hears 0 for every kind.
    touchBegan(kLeft + 100, 128);
    touchCancelled(kLeft + 100, 128);
    // A cancel keeps the value the press had set and, unlike a release, reports neither a click
    // nor "changed".
    EXPECT_EQ(joined(true), "B down@50 studio0 C cancel@50 studio0");
}

TEST_F(SliderTest, ATouchBeginsOnlyOnTheBallOrTheBar)
{
    // No bar image: the widget's 200 x 40 area holds only the ball, at the
    // value's place on the left.
    Slider* slider = Slider::create();
    ASSERT_NE(slider, nullptr);
    slider->loadSlidBallTextureNormal("ball.png");
    slider->ignoreContentAdaptWithSize(false);
    slider->setContentSize(Size(200, 40));
    placed(slider);
    listen(slider);
    // The touch is inside the 200 x 40 area, but the ball's centre is at local 0 and it reaches
    // just to local 10. A refused press also leaves its release without any callback.
    touchBegan(kLeft + 100, 128);
    touchEnded(kLeft + 100, 128);
    EXPECT_EQ(joined(), "") << "inside the widget but on neither";
    touchBegan(kLeft + 5, 128);
    // Pressing the ball also moves the value to the finger: 5 / 200 * 100 = 2.5, cut to 2.
    EXPECT_EQ(joined(), "B down@2") << "on the ball (local x 5 of 200)";
    touchEnded(kLeft + 5, 128);
}

TEST_F(SliderTest, BallLooks)
{
    struct Case {
        const char* pressed;
        const char* disabled;
        bool pressNormalVisible, pressPressedVisible;
        float pressScale;
        bool offNormalVisible, offDisabledVisible, offGrey;
    };
    // Without images of their own, the states change the normal ball: pressed it grows by the zoom
    // of 0.1 to 1.1, and disabled it turns grey. With images, the normal ball is hidden in favour
    // of the matching one and keeps its scale and colours.
    const Case cases[] = {
        {"", "", true, false, 1.1f, true, false, true},
        {"ball-pressed.png", "ball-off.png", false, true, 1.0f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressed);
        Slider* slider = makeSlider();
        slider->loadSlidBallTextures("ball.png", c.pressed, c.disabled);
        placed(slider);
        Sprite* normal = slider->getSlidBallNormalRenderer();
        // Local x 1 is on the ball at the start of the bar and still gives 0 percent, so the press
        // changes the look without moving the ball.
        touchBegan(kLeft + 1, 128);
        EXPECT_EQ(normal->isVisible(), c.pressNormalVisible);
        EXPECT_EQ(slider->getSlidBallPressedRenderer()->isVisible(), c.pressPressedVisible);
        EXPECT_FLOAT_EQ(normal->getScaleX(), c.pressScale);
        touchEnded(kLeft + 1, 128);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);

        slider->setEnabled(false);
        EXPECT_EQ(normal->isVisible(), c.offNormalVisible);
        EXPECT_EQ(slider->getSlidBallDisabledRenderer()->isVisible(), c.offDisabledVisible);
        // The grey look is recognised by identity: the ball must use the very program state that
        // the widget hands out for this texture.
        EXPECT_EQ(normal->getGLProgramState() == ui::Widget::grayProgramStateFor(normal->getTexture()), c.offGrey);
        EXPECT_FALSE(slider->getSlidBallPressedRenderer()->isVisible());
    }
}

TEST_F(SliderTest, ScaleNineLengthsAndIgnoreSize)
{
    Slider* slider = makeSlider();
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize());
    slider->setScale9Enabled(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize());
    // Scale-9 needs a size that is set from outside, so a request to follow the image's size has
    // no effect while it is on.
    slider->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(slider->isIgnoreContentAdaptWithSize()) << "refused while scale-9 is on";
    slider->setContentSize(Size(240, 20));
    slider->setPercent(40);
    placed(slider);
    EXPECT_EQ(slider->getBarRenderer()->getPreferredSize(), Size(240, 20));
    // In scale-9 the progress is resized instead of cut: 40 percent of 240 gives a width of 96.
    EXPECT_EQ(slider->getProgressBarRenderer()->getPreferredSize(), Size(96, 20));
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 96.0f);
    // The bar drawn stretched, the progress to 40 %.
    EXPECT_EQ(colourAt(10, 128), 0x00FF00FFu);
    EXPECT_EQ(colourAt(60, 128), 0x00FF00FFu);
    EXPECT_EQ(colourAt(104, 128), 0x0000FFFFu) << "the ball at 96 of 240";
    EXPECT_EQ(colourAt(200, 128), 0xFF0000FFu);
    EXPECT_EQ(colourAt(246, 128), 0xFF0000FFu);

    slider->setScale9Enabled(false);
    EXPECT_TRUE(slider->isIgnoreContentAdaptWithSize()) << "the earlier ignore-size comes back";
}

TEST_F(SliderTest, CapInsetsAreRestrictedToTheImages)
{
    Slider* slider = makeSlider();
    struct Case {
        Rect given, stored;
    };
    // The images are 200 x 20, and each axis is judged by itself. A width of 500 does not fit, so
    // x falls back to the middle with a width of 1, giving 100 and 1, while y and height stay as
    // given. A height of 40 does the same to the other axis, giving 10 and 1.
    const Case cases[] = {
        {Rect(5, 2, 10, 4), Rect(5, 2, 10, 4)},
        {Rect(5, 2, 500, 4), Rect(100, 2, 1, 4)},
        {Rect(5, 2, 10, 40), Rect(5, 10, 10, 1)},
    };
    for (const Case& c : cases) {
        slider->setCapInsets(c.given);
        EXPECT_EQ(slider->getCapInsetsBarRenderer(), c.stored);
        EXPECT_EQ(slider->getCapInsetsProgressBarRenderer(), c.stored);
    }
}

TEST_F(SliderTest, RefusedInput)
{
    Slider* slider = placed(makeSlider());
    recordLog();
    slider->loadBarTexture("missing.png");
    slider->loadSlidBallTextureNormal("missing-frame", ui::Widget::TextureType::PLIST);
    slider->setMaxPercent(-5);
    slider->setZoomScale(std::numeric_limits<float>::infinity());
    slider->setCapInsets(Rect(0, 0, std::numeric_limits<float>::quiet_NaN(), 1));
    stopRecording();
    // The four calls before the insets log one line each, and the insets add two, for the bar and
    // the progress image. The refused calls leave the earlier names and values in place.
    EXPECT_EQ(logCapture->size(), 6u) << "the insets are refused once per renderer";
    EXPECT_EQ(slider->getBackFile().file, "bar.png");
    EXPECT_EQ(slider->getBallNormalFile().file, "ball.png");
    EXPECT_EQ(slider->getMaxPercent(), 100);
    EXPECT_FLOAT_EQ(slider->getZoomScale(), 0.1f);

    // A maximum of 0 keeps the value and the ball at the start.
    slider->setMaxPercent(0);
    slider->setPercent(50);
    // With a maximum of 0 there is no range to take a share of, so both the setter and a touch far
    // along the bar end at 0.
    EXPECT_EQ(slider->getPercent(), 0);
    touchBegan(kLeft + 150, 128);
    touchEnded(kLeft + 150, 128);
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_FLOAT_EQ(slider->getSlidBallRenderer()->getPositionX(), 0.0f);

    // An empty bar name empties the bar and the slider's size with it.
    slider->loadBarTexture("");
    // An empty name is accepted where an unknown one is refused. The slider takes its size from
    // the bar, so it shrinks to nothing.
    EXPECT_EQ(slider->getContentSize(), Size(0, 0));
}

TEST_F(SliderTest, CloneIsLimitedByItsOwnMaximumFirst)
{
    Slider* slider = makeSlider();
    slider->setMaxPercent(200);
    slider->setPercent(150);
    Ref* sender = nullptr;
    // The callback stores its sender so that the tap below can tell which slider reported: the
    // clone carries the model's callback but passes itself.
    slider->addEventListener([&sender](Ref* s, Slider::EventType) { sender = s; });
    auto* copy = dynamic_cast<Slider*>(slider->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getMaxPercent(), 200);
    // The percent is copied while the clone's maximum is still 100, so 150 becomes 100, and
    // raising the maximum to 200 afterwards does not bring it back. The order of the copying
    // decides the result.
    EXPECT_EQ(copy->getPercent(), 100) << "limited by the clone's maximum of 100 before taking 200";
    EXPECT_EQ(copy->getContentSize(), Size(200, 20));
    EXPECT_EQ(copy->getBackFile().file, "") << "file names are not copied";

    placed(copy);
    // 100 of 200 is half of the bar, so the ball covers local 90 to 110. The pixel checks at 85
    // and 150 lie clear of it on either side.
    EXPECT_FLOAT_EQ(copy->getSlidBallRenderer()->getPositionX(), 100.0f);
    EXPECT_EQ(colourAt(kLeft + 85, 128), 0x00FF00FFu) << "the progress image came whole, cut to 50 %";
    EXPECT_EQ(colourAt(kLeft + 150, 128), 0xFF0000FFu);
    tap(kLeft + 180, 128);
    EXPECT_EQ(sender, copy) << "the model's callback";
}

TEST_F(SliderTest, DrawnBarProgressAndBall)
{
    Slider* slider = makeSlider();
    slider->setPercent(25);
    placed(slider);
    EXPECT_EQ(colourAt(kLeft + 2, 128), 0x00FF00FFu) << "progress";
    EXPECT_EQ(colourAt(kLeft + 35, 128), 0x00FF00FFu);
    // At 25 percent the ball covers local 40 to 60, so the checks at 35 and 65 read the progress
    // and the bar just beside it.
    EXPECT_EQ(colourAt(kLeft + 50, 128), 0x0000FFFFu) << "the ball at 25 %";
    EXPECT_EQ(colourAt(kLeft + 65, 128), 0xFF0000FFu) << "the bar";
    EXPECT_EQ(colourAt(kLeft + 195, 128), 0xFF0000FFu);
    EXPECT_EQ(colourAt(kLeft + 100, 145), 0x000000FFu) << "above the bar";

    touchBegan(kLeft + 150, 128);
    touchMoved(kLeft + 160, 128);
    // The drag changes positions but the pixels are read from a drawn frame, so one has to run
    // before the next checks.
    runFrames(1);
    EXPECT_EQ(colourAt(kLeft + 140, 128), 0x00FF00FFu);
    // This slider has no pressed image, so the held ball stays blue and grows to 22 points,
    // covering local 149 to 171. The checks at 140 and 175 leave room for that growth.
    EXPECT_EQ(colourAt(kLeft + 160, 128), 0x0000FFFFu) << "the ball follows the finger";
    EXPECT_EQ(colourAt(kLeft + 175, 128), 0xFF0000FFu);
    touchEnded(kLeft + 160, 128);
}

} // namespace
} // namespace e2d
