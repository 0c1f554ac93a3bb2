// The switch: taps toggle it, drags settle on the half they end in, the
// slide runs as a tween, and the parts are placed by the slider position.

#include "extensions/ExtensionsFixture.h"

#include "2d/layers/ClippingNode.h"
#include "2d/text/Label.h"
#include "extensions/ControlSwitch.h"
#include "extensions/ControlSwitchSprite.h"

namespace e2d {
namespace {

using extension::ControlSwitch;
using extension::ControlSwitchSprite;
using Ev = extension::Control::EventType;

// The switch covers (78..178, 108..148); node x = scene x - 78. The on
// position is 0, the off position 40 / 2 - 100 = -80.
constexpr float kSwitchLeft = 78;
constexpr float kSwitchY = 128;

// Fixture that places a 100 x 40 switch so that a touch can be given as kSwitchLeft plus a node x.
// The on state changes at the release, while the slider position follows as a tween, so tests read
// isOn at once but advance the scheduler before they check where the slider came to rest.
class ControlSwitchTest : public test::ExtensionsFixture {
protected:
    // The labels are optional; without them the switch is built from its four sprites alone.
    ControlSwitch* placeSwitch(Label* onLabel = nullptr, Label* offLabel = nullptr)
    {
        ControlSwitch* control = ControlSwitch::create(
            solidSprite("mask.png", 100, 40), solidSprite("on.png", 100, 40, 0x00FF00FFu),
            solidSprite("off.png", 100, 40, 0xFF0000FFu), solidSprite("thumb.png", 40, 40), onLabel, offLabel);
        EXPECT_NE(control, nullptr);
        control->setPosition(Vec2(128, 128));
        scene->addChild(control);
        return control;
    }
    // Lets a running slide finish.
    void settle() { step(1, 0.0f), step(3, 0.1f); }
};

TEST_F(ControlSwitchTest, TapsToggleAndSlide)
{
    runScene();
    ControlSwitch* control = placeSwitch();
    ControlSwitchSprite* sprite = control->getSwitchSprite();
    EXPECT_TRUE(control->isOn());
    EXPECT_FLOAT_EQ(sprite->getSliderXPosition(), 0.0f);
    EXPECT_FLOAT_EQ(sprite->getOffPosition(), -80.0f);
    test::EventRecorder recorder;
    recorder.listen(control);

    // A tap toggles wherever it lands. This one on the right half turns the switch off, and the
    // later one at x 10 on the left half turns it on, the opposite of what drags ending there
    // would do.
    touchBegan(kSwitchLeft + 70, kSwitchY);
    EXPECT_EQ(sprite->getThumbSprite()->getColor(), Color3B::GRAY);
    touchEnded(kSwitchLeft + 70, kSwitchY);
    EXPECT_EQ(sprite->getThumbSprite()->getColor(), Color3B::WHITE);
    EXPECT_FALSE(control->isOn());
    // The tap reports once, at the release, before the slide has moved.
    EXPECT_EQ(recorder.joined(), "256");
    // The update with dt 0 starts the tween without advancing it. The slide takes 0.2 s, so one
    // step of 0.1 s then stands at half of -80.
    step(1, 0.0f);
    step(1, 0.1f); // half way
    EXPECT_NEAR(sprite->getSliderXPosition(), -40.0f, 1e-3f);
    step(1, 0.1f);
    EXPECT_FLOAT_EQ(sprite->getSliderXPosition(), -80.0f);

    touchBegan(kSwitchLeft + 10, kSwitchY);
    touchEnded(kSwitchLeft + 10, kSwitchY);
    settle();
    EXPECT_TRUE(control->isOn());
    EXPECT_FLOAT_EQ(sprite->getSliderXPosition(), 0.0f);

    // setOn to the current state still reports.
    recorder.clear();
    // The log was cleared first, so the single 256 can only come from this call.
    control->setOn(true);
    EXPECT_EQ(recorder.joined(), "256");
}

TEST_F(ControlSwitchTest, DragsSettleOnTheHalfTheyEndIn)
{
    struct Case {
        const char* label;
        bool startOn;
        float begin, move, end; // node x
        float during;           // slider x after the move
        bool on;
    };
    // The slider moves by the drag distance and is held within -80..0: from 0, dragging 80 to 10
    // gives -70, and 80 to -200 gives -280, held at -80. From any start in that range, a drag of
    // 80 to the right reaches 0. The release then compares its x with the middle, 50: 10 settles
    // off, 60 settles on.
    const Case cases[] = {
        {"on, dragged to the left half", true, 80, 10, 10, -70, false},
        {"on, dragged a little, ends on the right half", true, 80, 60, 60, -20, true},
        {"off, dragged to the right half", false, 10, 90, 90, 0, true},
        {"past the left end", true, 80, -200, -200, -80, false},
        {"past the right end", false, 10, 250, 250, 0, true},
    };
    runScene();
    for (const Case& c : cases) {
        ControlSwitch* control = placeSwitch();
        control->setOn(c.startOn);
        ControlSwitchSprite* sprite = control->getSwitchSprite();
        touchBegan(kSwitchLeft + c.begin, kSwitchY);
        touchMoved(kSwitchLeft + c.move, kSwitchY);
        // A release after a move settles by position instead of toggling. The second case shows
        // the difference: a toggle would have turned that switch off.
        EXPECT_TRUE(control->hasMoved()) << c.label;
        EXPECT_NEAR(sprite->getSliderXPosition(), c.during, 1e-3f) << c.label;
        touchEnded(kSwitchLeft + c.end, kSwitchY);
        // The slider's resting place can be checked only once the tween from the drag position has
        // ended.
        settle();
        EXPECT_EQ(control->isOn(), c.on) << c.label;
        EXPECT_FLOAT_EQ(sprite->getSliderXPosition(), c.on ? 0.0f : -80.0f) << c.label;
        control->removeFromParent();
    }
}

TEST_F(ControlSwitchTest, PartsFollowTheSliderPosition)
{
    runScene();
    Label* onLabel = Label::createWithSystemFont("On", "sans", 12);
    Label* offLabel = Label::createWithSystemFont("Off", "sans", 12);
    ControlSwitch* control = placeSwitch(onLabel, offLabel);
    ControlSwitchSprite* sprite = control->getSwitchSprite();
    struct Case {
        float slider;
        float expected;
    };
    // The last two positions lie outside the range: -100 is held at -80 and 15 at 0.
    for (const Case& c : {Case{0, 0}, Case{-30, -30}, Case{-100, -80}, Case{15, 0}}) {
        sprite->setSliderXPosition(c.slider);
        const float x = c.expected;
        // The on and off sprites lie side by side, centred on 50 and 150, with the thumb over
        // their seam at 100. All three shift by the same amount.
        EXPECT_EQ(sprite->getOnSprite()->getPosition(), Vec2(50 + x, 20)) << c.slider;
        EXPECT_EQ(sprite->getOffSprite()->getPosition(), Vec2(150 + x, 20)) << c.slider;
        EXPECT_EQ(sprite->getThumbSprite()->getPosition(), Vec2(100 + x, 20)) << c.slider;
        // The labels sit a sixth of the thumb's width off their sprites' centres.
        EXPECT_NEAR(onLabel->getPositionX(), 50 + x - 40.0f / 6, 1e-4f) << c.slider;
        // The offsets point away from the thumb: with the slider at 0 the labels sit at about
        // 43.33 and 156.67.
        EXPECT_NEAR(offLabel->getPositionX(), 150 + x + 40.0f / 6, 1e-4f) << c.slider;
    }
    // The labels are children of the clipping node, so the mask cuts them along with the sprites.
    EXPECT_EQ(onLabel->getParent(), static_cast<Node*>(sprite->getClipper()));
    // The size is that of the mask, not of the 200-wide strip sliding behind it.
    EXPECT_EQ(sprite->getContentSize(), Size(100, 40));
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(ControlSwitchTest, DisabledSwitchIgnoresTouches)
{
    runScene();
    ControlSwitch* control = placeSwitch();
    control->setEnabled(false);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 128);
    // Unlike the base control, which goes to DISABLED, a disabled switch keeps the NORMAL state
    // and shows the change only in its opacity.
    EXPECT_EQ(control->getState(), extension::Control::State::NORMAL);
    touchBegan(kSwitchLeft + 50, kSwitchY);
    touchEnded(kSwitchLeft + 50, kSwitchY);
    EXPECT_TRUE(control->isOn());
    control->setEnabled(true);
    EXPECT_EQ(control->getSwitchSprite()->getOpacity(), 255);

    // A missing mask makes create return null.
    EXPECT_EQ(ControlSwitch::create(nullptr, solidSprite("a.png", 4, 4), solidSprite("b.png", 4, 4),
                                    solidSprite("c.png", 4, 4)),
              nullptr);
}

} // namespace
} // namespace e2d
