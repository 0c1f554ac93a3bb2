// The controller component: its owner's update, and touches, keys and
// accelerometer samples injected through the director's dispatcher.
#include "editor-support/studio/StudioFixture.h"

#include "2d/core/Scene.h"
#include "base/ObjectFactory.h"
#include "base/events/EventAcceleration.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "editor-support/studio/ComController.h"
#include "platform/linux/CCAccelerometerDispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2d {
namespace com_controller_test {

using ::studio::ComController;
using ::studio::InputDelegate;

// Records every hook the listeners reach.
class RecordingController : public ComController {
public:
    // The pool holds the only reference to the result, so tests that clear the pool retain the
    // controller first, unless its destruction is what they check.
    static RecordingController* create()
    {
        auto* controller = new RecordingController();
        controller->init();
        controller->autorelease();
        return controller;
    }

    void update(float dt) override { updates.push_back(dt); }
    // Only x is kept, which is the one axis the tests vary.
    void onAcceleration(Acceleration* acceleration, Event*) override { samples.push_back(acceleration->x); }
    // Presses and releases share one list, told apart by sign, so their relative order can be
    // checked as well.
    void onKeyPressed(EventKeyboard::KeyCode key, Event*) override { keys.push_back("+" + code(key)); }
    void onKeyReleased(EventKeyboard::KeyCode key, Event*) override { keys.push_back("-" + code(key)); }
    bool onTouchBegan(Touch* touch, Event*) override
    {
        touchLog.push_back("began " + std::to_string(touch->getID()));
        // Claiming the touch is what makes the dispatcher send its end to this listener; a touch
        // refused here would log "began" and no "ended".
        return claim;
    }
    void onTouchEnded(Touch* touch, Event*) override { touchLog.push_back("ended " + std::to_string(touch->getID())); }
    // The "all" prefix separates these hooks from the one-touch hooks in the shared log. They
    // record how many touches the event carried, not their ids.
    void onTouchesBegan(const std::vector<Touch*>& t, Event*) override
    {
        touchLog.push_back("all began " + std::to_string(t.size()));
    }
    void onTouchesMoved(const std::vector<Touch*>& t, Event*) override
    {
        touchLog.push_back("all moved " + std::to_string(t.size()));
    }
    void onTouchesEnded(const std::vector<Touch*>& t, Event*) override
    {
        touchLog.push_back("all ended " + std::to_string(t.size()));
    }
    void onTouchesCancelled(const std::vector<Touch*>& t, Event*) override
    {
        touchLog.push_back("all cancelled " + std::to_string(t.size()));
    }

    static std::string code(EventKeyboard::KeyCode key) { return std::to_string(static_cast<int>(key)); }

    std::vector<float> updates;
    std::vector<double> samples;
    std::vector<std::string> keys;
    std::vector<std::string> touchLog;
    bool claim = true;
};

class ComControllerTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        // The fixture made these touches with new and owns that reference, so it has to release
        // them itself.
        for (Touch* touch : touches)
            touch->release();
        touches.clear();
        StudioFixture::TearDown();
    }

    // Sends the first count touches in one event, making new ones only when there are too few. Ids
    // equal positions in the list, and the same objects serve later calls, so a touch that began
    // as 0 also ends as 0.
    void touch(EventTouch::EventCode code, int count)
    {
        while (static_cast<int>(touches.size()) < count) {
            auto* t = new Touch();
            t->setTouchInfo(static_cast<int>(touches.size()), 10.0f, 10.0f);
            touches.push_back(t);
        }
        // The event can live on the stack because dispatchEvent calls the listeners before it
        // returns; the tests rely on that when they read the logs straight afterwards.
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(std::vector<Touch*>(touches.begin(), touches.begin() + count));
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    void key(EventKeyboard::KeyCode code, bool pressed)
    {
        EventKeyboard event(code, pressed);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // Goes straight to the event dispatcher and bypasses the sensor object, so delivery here
    // depends on the controllers' listeners alone.
    void accelerate(double x)
    {
        Acceleration sample;
        sample.x = x;
        EventAcceleration event(sample);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    std::vector<Touch*> touches;
};

TEST_F(ComControllerTest, MadeByTheFactoryAndUpdatesWithItsOwner)
{
    Ref* made = ObjectFactory::getInstance()->createObject("ComController");
    auto* controller = dynamic_cast<ComController*>(made);
    ASSERT_NE(controller, nullptr);
    // The component's own name differs from the class name the factory knows it by.
    EXPECT_EQ(controller->getName(), "CCComController");
    EXPECT_FALSE(controller->isTouchEnabled());
    EXPECT_EQ(controller->getTouchMode(), InputDelegate::TOUCH_MODE_ALL);
    EXPECT_EQ(controller->getTouchPriority(), -1);

    RecordingController* recording = RecordingController::create();
    Node* owner = Node::create();
    owner->addComponent(recording);
    Scene* scene = Scene::create();
    scene->addChild(owner);
    director->runWithScene(scene);
    runFrames(3);
    // Three frames run but two updates suffice, so the check does not depend on whether the frame
    // that enters the scene also updates it.
    EXPECT_GE(recording->updates.size(), 2u);
}

TEST_F(ComControllerTest, TouchesReachTheHooksOfTheChosenMode)
{
    RecordingController* controller = RecordingController::create();
    controller->setTouchEnabled(true);
    EventListener* first = controller->getTouchListener();
    controller->setTouchEnabled(true); // already on: the same listener
    EXPECT_EQ(controller->getTouchListener(), first);
    ASSERT_NE(dynamic_cast<EventListenerTouchAllAtOnce*>(first), nullptr);
    // -1 is the default priority, as the first test checks.
    controller->setTouchPriority(-1); // unchanged: nothing re-registered
    EXPECT_EQ(controller->getTouchListener(), first);

    touch(EventTouch::EventCode::BEGAN, 2);
    touch(EventTouch::EventCode::MOVED, 2);
    // The hook gets the touches of the event, not those still down: two began, one is sent here,
    // and the log says "all ended 1".
    touch(EventTouch::EventCode::ENDED, 1);
    touch(EventTouch::EventCode::CANCELLED, 1);
    EXPECT_EQ(controller->touchLog,
              (std::vector<std::string>{"all began 2", "all moved 2", "all ended 1", "all cancelled 1"}));

    // One touch at a time, swallowed: a later listener sees nothing.
    controller->touchLog.clear();
    // Changing the mode while touch is on replaces the listener with one of another type, so the
    // pointer in first is not used after this.
    controller->setTouchMode(InputDelegate::TOUCH_MODE_SINGLE);
    auto* single = dynamic_cast<EventListenerTouchOneByOne*>(controller->getTouchListener());
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(single->isSwallowTouches());
    int behind = 0;
    EventListenerTouchOneByOne* later = EventListenerTouchOneByOne::create();
    later->onTouchBegan = [&behind](Touch*, Event*) {
        ++behind;
        return true;
    };
    // Lower fixed priorities are served first, so the controller at -1 sees each touch before this
    // listener at 5.
    director->getEventDispatcher()->addEventListenerWithFixedPriority(later, 5);
    // One event with two touches reaches the one-by-one listener as two calls, hence "began 0" and
    // "began 1" in the log.
    touch(EventTouch::EventCode::BEGAN, 2);
    touch(EventTouch::EventCode::ENDED, 2);
    EXPECT_EQ(controller->touchLog, (std::vector<std::string>{"began 0", "began 1", "ended 0", "ended 1"}));
    EXPECT_EQ(behind, 0);

    // Switched off: nothing arrives, and the mode is only stored.
    controller->setTouchEnabled(false);
    EXPECT_EQ(controller->getTouchListener(), nullptr);
    controller->setTouchMode(InputDelegate::TOUCH_MODE_ALL);
    EXPECT_EQ(controller->getTouchListener(), nullptr);
    controller->touchLog.clear();
    touch(EventTouch::EventCode::BEGAN, 1);
    EXPECT_TRUE(controller->touchLog.empty());
    // This listener now gets the touch, which shows that the event was dispatched and that the
    // empty log is due to the controller being switched off.
    EXPECT_EQ(behind, 1);
    // The callback refers to the local counter, so the listener must leave the dispatcher before
    // the test returns.
    director->getEventDispatcher()->removeEventListener(later);
}

TEST_F(ComControllerTest, KeysReachTheHooksWhileTheKeypadIsOn)
{
    RecordingController* controller = RecordingController::create();
    // Sent before the keypad is on, and another is sent after it is off: of four key events only
    // the middle two may be logged.
    key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    controller->setKeypadEnabled(true);
    key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    controller->setKeypadEnabled(false);
    EXPECT_EQ(controller->getKeyboardListener(), nullptr);
    key(EventKeyboard::KeyCode::KEY_ESCAPE, false);
    const std::string escape = RecordingController::code(EventKeyboard::KeyCode::KEY_ESCAPE);
    EXPECT_EQ(controller->keys, (std::vector<std::string>{"+" + escape, "-" + escape}));
}

TEST_F(ComControllerTest, AccelerationArrivesAndTheSensorIsShared)
{
    auto* sensor = CCAccelerometerDispatcher::sharedAccelerometerDispatcher();
    RecordingController* first = RecordingController::create();
    RecordingController* second = RecordingController::create();
    // These references keep both controllers alive through the pool clear below and let the test
    // choose when each one is destroyed.
    first->retain();
    second->retain();

    first->setAccelerometerEnabled(true);
    second->setAccelerometerEnabled(true);
    EXPECT_TRUE(sensor->isEnabled());
    accelerate(0.25);
    // A sample fed to the sensor becomes an event too.
    sensor->accelerometer(0.5, 0.0, 0.0, 1000.0);
    // One sample came through the dispatcher and one through the sensor, so each controller has
    // two.
    EXPECT_EQ(first->samples.size(), 2u);
    EXPECT_EQ(second->samples.size(), 2u);

    // The sensor stays on while a controller still wants it.
    first->setAccelerometerEnabled(false);
    EXPECT_TRUE(sensor->isEnabled());
    accelerate(0.75);
    EXPECT_EQ(first->samples.size(), 2u);
    EXPECT_EQ(second->samples.size(), 3u);

    // A controller that never used the sensor leaves it alone when it goes.
    RecordingController* bystander = RecordingController::create();
    bystander->retain();
    // This undoes the retain and leaves the pool as the sole owner, so clearing the pool destroys
    // the bystander. The other two lose their pool reference as well and live on by the test's.
    bystander->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(sensor->isEnabled());

    // The last user going away switches it off.
    second->release();
    // The release above dropped the last reference to second, and its destruction gave up its use
    // of the sensor. With first already switched off, the count of users went from 2 to 1 to 0.
    EXPECT_FALSE(sensor->isEnabled());
    EXPECT_EQ(InputDelegate::getAccelerometerUserCount(), 0);
    first->release();
}

TEST_F(ComControllerTest, DestroyedControllersLeaveNoListeners)
{
    RecordingController* controller = RecordingController::create();
    controller->setTouchEnabled(true);
    controller->setKeypadEnabled(true);
    controller->setAccelerometerEnabled(true);
    EventListener* touchListener = controller->getTouchListener();
    // Keeps the listener readable after its controller is gone, so that its reference count can be
    // checked.
    touchListener->retain();
    // The pool was the controller's only owner, so this destroys it with touch, keypad and
    // accelerometer all still on.
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Dispatching after the controller is gone reaches nobody (the sanitizer
    // would catch a call into the freed controller).
    touch(EventTouch::EventCode::BEGAN, 1);
    key(EventKeyboard::KeyCode::KEY_ESCAPE, true);
    accelerate(1.0);
    // The one reference left is the test's own: neither the controller nor the dispatcher holds
    // the listener any more.
    EXPECT_EQ(touchListener->getReferenceCount(), 1u);
    touchListener->release();
    // The controller never switched its accelerometer off, so its destruction must have done so.
    EXPECT_FALSE(CCAccelerometerDispatcher::sharedAccelerometerDispatcher()->isEnabled());
}

} // namespace com_controller_test
} // namespace e2d
