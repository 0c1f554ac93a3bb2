// The stepper: taps, auto-repeat on the scheduler with a fixed dt, wrapping
// and the label colours at the ends.

#include "extensions/ExtensionsFixture.h"

#include "2d/text/Label.h"
#include "extensions/ControlStepper.h"

namespace e2d {
namespace {

using extension::ControlStepper;
using Ev = extension::Control::EventType;
using Part = ControlStepper::Part;

const Color3B kEnabled(55, 55, 55);
const Color3B kDisabled(147, 147, 147);

// Minus covers scene x 88..128, plus 128..168, both y 113..143.
constexpr float kMinusX = 100;
constexpr float kPlusX = 150;
constexpr float kStepperY = 128;

class ControlStepperTest : public test::ExtensionsFixture {
protected:
    ControlStepper* placeStepper()
    {
        ControlStepper* stepper =
            ControlStepper::create(solidSprite("minus.png", 40, 30), solidSprite("plus.png", 40, 30));
        EXPECT_NE(stepper, nullptr);
        stepper->setPosition(Vec2(128, 128));
        scene->addChild(stepper);
        return stepper;
    }
};

TEST_F(ControlStepperTest, TapsStepOnRelease)
{
    runScene();
    ControlStepper* stepper = placeStepper();
    EXPECT_EQ(stepper->getContentSize(), Size(80, 30));
    test::EventRecorder recorder;
    recorder.listen(stepper);

    touchBegan(kPlusX, kStepperY);
    EXPECT_EQ(stepper->getTouchedPart(), Part::PLUS);
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::GRAY);
    step(3, 0.1f); // shorter than the repeat delay
    touchEnded(kPlusX, kStepperY);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1.0);
    EXPECT_EQ(recorder.joined(), "256");
    EXPECT_EQ(stepper->getPlusSprite()->getColor(), Color3B::WHITE);

    touchBegan(kMinusX, kStepperY);
    EXPECT_EQ(stepper->getTouchedPart(), Part::MINUS);
    touchEnded(kMinusX, kStepperY);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0.0);
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), kDisabled);
    EXPECT_EQ(stepper->getPlusLabel()->getColor(), kEnabled);

    // A touch released outside steps nothing.
    touchBegan(kPlusX, kStepperY);
    touchMoved(kPlusX, 200);
    touchEnded(kPlusX, 200);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0.0);
}

TEST_F(ControlStepperTest, HoldingRepeatsOnTheScheduler)
{
    // dt 0.1: the first update arms the timer, the next ones add 0.1 s each.
    // Ticks fall at 0.45, 0.60, 0.75 … s; ticks 0, 3, 6, 9 step, then every
    // tick from the twelfth; the release adds one step.
    struct Case {
        const char* label;
        int updates;
        double value;
        int events;
    };
    const Case cases[] = {
        {"under the delay", 5, 1, 1},  // 0.4 s: no tick
        {"first tick", 6, 2, 2},       // 0.5 s: tick 0
        {"two seconds", 20, 5, 5},     // 1.9 s: ticks 0..9
        {"three seconds", 30, 10, 10}, // 2.9 s: ticks 0..16
    };
    runScene();
    for (const Case& c : cases) {
        ControlStepper* stepper = placeStepper();
        test::EventRecorder recorder;
        recorder.listen(stepper);
        touchBegan(kPlusX, kStepperY);
        step(c.updates, 0.1f);
        touchEnded(kPlusX, kStepperY);
        EXPECT_DOUBLE_EQ(stepper->getValue(), c.value) << c.label;
        EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), c.events) << c.label;
        EXPECT_TRUE(stepper->isContinuous()) << c.label;
        // Released: no more repeats.
        step(10, 0.1f);
        EXPECT_DOUBLE_EQ(stepper->getValue(), c.value) << c.label;
        stepper->removeFromParent();
    }
}

TEST_F(ControlStepperTest, LeavingTheStepperStopsTheRepeat)
{
    runScene();
    ControlStepper* stepper = placeStepper();
    touchBegan(kPlusX, kStepperY);
    step(6, 0.1f); // tick 0: 1
    touchMoved(kPlusX, 200);
    EXPECT_EQ(stepper->getTouchedPart(), Part::NONE);
    step(20, 0.1f);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 1.0);
    // Back inside the repeat starts again from its delay.
    touchMoved(kPlusX, kStepperY);
    step(6, 0.1f);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 2.0);
    touchEnded(kPlusX, 200);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 2.0);
}

TEST_F(ControlStepperTest, EndsAndWrapping)
{
    runScene();
    ControlStepper* stepper = placeStepper();
    test::EventRecorder recorder;
    recorder.listen(stepper);

    stepper->setValue(100);
    EXPECT_EQ(stepper->getPlusLabel()->getColor(), kDisabled);
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), kEnabled);
    touchBegan(kPlusX, kStepperY);
    EXPECT_EQ(stepper->getTouchedPart(), Part::NONE); // nothing above the maximum
    touchEnded(kPlusX, kStepperY);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100.0);

    stepper->setWraps(true);
    stepper->setValue(101);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 0.0);
    stepper->setValue(-1);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 100.0);

    recorder.clear();
    stepper->setWraps(false);
    stepper->setValue(10);
    stepper->setMinimumValue(20); // raises the value and reports it
    EXPECT_DOUBLE_EQ(stepper->getValue(), 20.0);
    EXPECT_EQ(stepper->getMinusLabel()->getColor(), kDisabled);
    stepper->setStepValue(5);
    stepper->setMaximumValue(22);
    touchBegan(kPlusX, kStepperY);
    touchEnded(kPlusX, kStepperY);
    EXPECT_DOUBLE_EQ(stepper->getValue(), 22.0);
    EXPECT_EQ(recorder.count(Ev::VALUE_CHANGED), 5);

    EXPECT_EQ(ControlStepper::create(nullptr, solidSprite("p.png", 4, 4)), nullptr);
}

} // namespace
} // namespace e2d
