// Slider and potentiometer driven by injected touches: values, the events
// they send, the allowed range, hit tests and the range setters.

#include "extensions/ExtensionsFixture.h"

#include "2d/draw/ProgressTimer.h"
#include "extensions/ControlPotentiometer.h"
#include "extensions/ControlSlider.h"

namespace e2d {
namespace {

using extension::ControlPotentiometer;
using extension::ControlSlider;
using Ev = extension::Control::EventType;

// Fixture for driving a slider and a dial with injected touches. The place methods build a control
// from solid-colour images, put it at a fixed scene position and add it to the scene, so a touch
// coordinate leads directly to the expected value. Each touch test runs the scene, places the
// control, attaches an EventRecorder where events matter, sends begin, moves and end, then reads
// the control back. The range tests use the same controls but call the setters directly.
class ControlSliderTest : public test::ExtensionsFixture {
protected:
    // A 200 x 20 slider whose node space equals the scene's x: (0..200, 118..138).
    ControlSlider* placeSlider()
    {
        // With a width of 200, a node x divided by 200 is the value in the default range: a touch
        // at x 50 gives 0.25.
        ControlSlider* slider = ControlSlider::create(solidSprite("bg.png", 200, 20), solidSprite("bar.png", 200, 20),
                                                      solidSprite("thumb.png", 20, 20));
        EXPECT_NE(slider, nullptr);
        slider->setPosition(Vec2(100, 128));
        scene->addChild(slider);
        return slider;
    }

    // A potentiometer of 100 x 100 centred on (128, 128).
    ControlPotentiometer* placeDial()
    {
        // The dial is created from file names rather than sprites, so its images must be written
        // before create runs.
        writeSolid("track.png", 100, 100, 0x404040FFu);
        writeSolid("progress.png", 100, 100, 0x00FF00FFu);
        writeSolid("knob.png", 10, 40, 0xFFFFFFFFu);
        ControlPotentiometer* dial = ControlPotentiometer::create("track.png", "progress.png", "knob.png");
        EXPECT_NE(dial, nullptr);
        dial->setPosition(Vec2(128, 128));
        scene->addChild(dial);
        return dial;
    }
};

TEST_F(ControlSliderTest, TouchesSetTheValueAndSendValueChanged)
{
    struct Case {
        const char* label;
        float begin;
        std::vector<float> moves;
        float maximumAllowed;
        float value;
        int events;
    };
    // Events are counted as one for the press, one per move and one for the release: a tap gives
    // 2, one move 3, two moves 4. The thumb is 20 wide, so touches reach 10 beyond the edge: -8 is
    // taken and clamped to 0, while -12 is not taken and sends nothing. In the capped case 199 /
    // 200 = 0.995 is cut to 0.8.
    const Case cases[] = {
        {"tap in the middle", 100, {}, 1.0f, 0.5f, 2},
        {"drag past the end is clamped to the background", 100, {150, 250}, 1.0f, 1.0f, 4},
        {"drag before the start", 100, {-5}, 1.0f, 0.0f, 3},
        {"allowed maximum caps touches", 20, {199}, 0.8f, 0.8f, 3},
        {"thumb's half width beyond the edge is inside", -8, {}, 1.0f, 0.0f, 2},
        {"beyond the thumb's half width", -12, {}, 1.0f, 0.0f, 0},
    };
    runScene();
    for (const Case& c : cases) {
        ControlSlider* slider = placeSlider();
        // The limit is set before the recorder listens, so the count holds only what the touches
        // send.
        slider->setMaximumAllowedValue(c.maximumAllowed);
        test::EventRecorder recorder;
        recorder.listen(slider);
        touchBegan(c.begin, 128);
        float last = c.begin;
        for (float x : c.moves) {
            touchMoved(x, 128);
            last = x;
        }
        // The release is at the last drag position, or at the press when there were no moves.
        touchEnded(last, 128);
        EXPECT_FLOAT_EQ(slider->getValue(), c.value) << c.label;
        EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), c.events) << c.label;
        // The log may hold only the characters of "256", the number of VALUE_CHANGED, and spaces.
        // An empty log also gives npos, which the case without events relies on.
        EXPECT_EQ(recorder.joined().find_first_not_of("256 "), std::string::npos) << c.label;
        // The thumbs and the bar follow the value.
        EXPECT_FLOAT_EQ(slider->getThumbSprite()->getPositionX(), c.value * 200) << c.label;
        // The bar is cropped through its texture rectangle, not scaled: at 0.8 it shows 160 of its
        // 200 units.
        EXPECT_FLOAT_EQ(slider->getProgressSprite()->getTextureRect().size.width, c.value * 200) << c.label;
        EXPECT_TRUE(slider->getThumbSprite()->isVisible()) << c.label;
        EXPECT_FALSE(slider->getSelectedThumbSprite()->isVisible()) << c.label;
        EXPECT_FALSE(slider->isSelected()) << c.label;
        // Each case places its slider at the same spot, so the old one must leave before the next
        // touch.
        slider->removeFromParent();
    }
}

TEST_F(ControlSliderTest, TheSelectedThumbShowsWhileHeld)
{
    runScene();
    ControlSlider* slider = placeSlider();
    touchBegan(50, 128);
    EXPECT_TRUE(slider->isSelected());
    EXPECT_FALSE(slider->getThumbSprite()->isVisible());
    EXPECT_TRUE(slider->getSelectedThumbSprite()->isVisible());
    // The slider was created with three sprites only, so the selected thumb is the control's own,
    // told apart by its grey tint.
    EXPECT_EQ(slider->getSelectedThumbSprite()->getColor(), Color3B::GRAY);
    touchEnded(50, 128);
    EXPECT_NEAR(slider->getValue(), 0.25f, 1e-5f);

    // A disabled slider is drawn at half opacity and leaves the value alone. Taken as a touch, x
    // 150 would have given 0.75.
    slider->setEnabled(false);
    EXPECT_EQ(slider->getThumbSprite()->getOpacity(), 128);
    touchBegan(150, 128);
    touchEnded(150, 128);
    EXPECT_NEAR(slider->getValue(), 0.25f, 1e-5f);
}

TEST_F(ControlSliderTest, RangeSetters)
{
    runScene();
    ControlSlider* slider = placeSlider();
    test::EventRecorder recorder;
    recorder.listen(slider);

    slider->setValue(1.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    slider->setValue(1.0f); // unchanged, still sent
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 2);

    // A minimum at or above the maximum pushes the maximum to minimum + 1, here 5 + 1 = 6. The
    // value 1 is then below the range and rises to 5.
    slider->setMinimumValue(5.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 5.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumAllowedValue(), 5.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 6.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 5.0f);

    // The reverse case: 2 is below the minimum 5, so the minimum drops to 2 - 1 = 1 and the value
    // falls from 5 to 2.
    slider->setMaximumValue(2.0f);
    EXPECT_FLOAT_EQ(slider->getMinimumValue(), 1.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumValue(), 2.0f);
    EXPECT_FLOAT_EQ(slider->getMaximumAllowedValue(), 2.0f);
    EXPECT_FLOAT_EQ(slider->getValue(), 2.0f);
    // Two events came from setValue and one from each range setter, even though each setter
    // changed several limits.
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 4);

    EXPECT_EQ(ControlSlider::create("missing.png", "bar.png", "thumb.png"), nullptr);
}

TEST_F(ControlSliderTest, PotentiometerTurnsWithTheDrag)
{
    runScene();
    ControlPotentiometer* dial = placeDial();
    test::EventRecorder recorder;
    recorder.listen(dial);

    // Quarter turns clockwise from straight above: right, below, left (the
    // step across the downward direction is no whole turn), above.
    struct Move {
        float x, y;
        float value;
    };
    // The press is 40 above the centre and only marks where the turn starts; the value stays 0
    // until the first move.
    touchBegan(128, 168);
    EXPECT_EQ(dial->getThumbSprite()->getColor(), Color3B::GRAY);
    // Moves add the angle turned since the last touch, so a position alone doesn't fix the value:
    // (128, 168) gives 1.0 first and 0.75 later. The fifth move would reach 1.25 and is held at
    // 1.0, and the quarter turn back then starts from 1.0.
    for (const Move& m : {Move{168, 128, 0.25f}, Move{128, 88, 0.5f}, Move{88, 128, 0.75f}, Move{128, 168, 1.0f},
                          Move{168, 128, 1.0f}, Move{128, 168, 0.75f}}) {
        touchMoved(m.x, m.y);
        EXPECT_NEAR(dial->getValue(), m.value, 1e-5f) << m.x << "," << m.y;
        EXPECT_NEAR(dial->getProgressTimer()->getPercentage(), m.value * 100, 1e-3f);
        EXPECT_NEAR(dial->getThumbSprite()->getRotation(), m.value * 360, 1e-3f);
    }
    touchEnded(128, 168);
    EXPECT_EQ(dial->getThumbSprite()->getColor(), Color3B::WHITE);
    EXPECT_FALSE(dial->isSelected());
    // The count equals the six moves, so the press and the release add none.
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 6);
}

TEST_F(ControlSliderTest, PotentiometerTakesTouchesInsideItsCircleOnly)
{
    struct Case {
        float dx, dy;
        bool taken;
    };
    runScene();
    ControlPotentiometer* dial = placeDial();
    // The radius is 50. The offset (30, 30) is about 42 from the centre and is taken; (45, 45) is
    // about 64 away and is refused, although it lies within the 100 x 100 square.
    for (const Case& c : {Case{30, 30, true}, Case{0, 49, true}, Case{45, 45, false}, Case{0, 51, false}}) {
        test::EventRecorder recorder;
        recorder.listen(dial);
        touchBegan(128 + c.dx, 128 + c.dy);
        EXPECT_EQ(dial->isSelected(), c.taken) << c.dx << "," << c.dy;
        touchEnded(128 + c.dx, 128 + c.dy);
        // The dial outlives the recorder of each pass, so the recorder is removed before it goes
        // out of scope. A null action matches every action, and 0x1FF covers all nine event bits.
        dial->removeTargetWithActionForControlEvents(&recorder, nullptr, static_cast<Ev>(0x1FF));
    }
}

TEST_F(ControlSliderTest, PotentiometerRangeSettersMoveTheValue)
{
    runScene();
    ControlPotentiometer* dial = placeDial();
    test::EventRecorder recorder;
    recorder.listen(dial);
    dial->setValue(0.5f);
    dial->setMinimumValue(0.2f); // the value goes to the maximum
    EXPECT_FLOAT_EQ(dial->getValue(), 1.0f);
    // The new minimum is the new maximum less 1: 0.1 - 1 = -0.9.
    dial->setMaximumValue(0.1f); // below the minimum: minimum - 1, value to the minimum
    EXPECT_FLOAT_EQ(dial->getMinimumValue(), -0.9f);
    EXPECT_FLOAT_EQ(dial->getValue(), -0.9f);
    // One event each for setValue and the two range setters.
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 3);
    EXPECT_FLOAT_EQ(ControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
                        Vec2::ZERO, Vec2(1, 0), Vec2::ZERO, Vec2(0, 1)),
                    90.0f);
}

} // namespace
} // namespace e2d
