/*
 * Turns touch, keypad and accelerometer input on and off by moving listeners in and out of the
 * event dispatcher. The enabling setters return early when their flag already has the wanted
 * value, then work through registerListener and unregisterListener, which keep one listener and
 * its dispatcher per slot. Accelerometer use is also counted across delegates, because they share
 * one device sensor.
 */
#include "editor-support/studio/InputDelegate.h"

#include "2d/core/Director.h"
#include "2d/layers/TouchSetting.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "platform/Device.h"

using namespace e2d;

namespace studio {

namespace {

// Delegates whose accelerometer input is on: the device sensor is shared,
// so the last one to let go switches it off.
int s_accelerometerUsers = 0;

} // namespace

InputDelegate::~InputDelegate()
{
    unregisterListener(_touchListener);
    unregisterListener(_keyboardListener);
    unregisterListener(_accelerometerListener);
    // Goes by the flag, not the listener: without a director no listener is registered, yet the
    // use was still counted.
    if (_accelerometerEnabled)
        releaseAccelerometer();
}

int InputDelegate::getAccelerometerUserCount()
{
    return s_accelerometerUsers;
}

void InputDelegate::registerListener(Registration& slot, EventListener* listener, int priority)
{
    // Emptying the slot comes first, so it holds at most one listener and stays empty when the
    // checks below return.
    unregisterListener(slot);
    if (!listener || !Director::hasInstance())
        return;
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    if (!dispatcher)
        return;
    listener->retain();
    dispatcher->retain();
    slot.listener = listener;
    slot.dispatcher = dispatcher;
    dispatcher->addEventListenerWithFixedPriority(listener, priority);
}

void InputDelegate::unregisterListener(Registration& slot)
{
    if (!slot.listener)
        return;
    // Uses the dispatcher remembered at registration, which need not be the director's present
    // one. The slot's references keep both objects alive through the removal, so they are released
    // after it.
    slot.dispatcher->removeEventListener(slot.listener);
    slot.listener->release();
    slot.dispatcher->release();
    slot.listener = nullptr;
    slot.dispatcher = nullptr;
}

void InputDelegate::releaseAccelerometer()
{
    if (s_accelerometerUsers > 0)
        --s_accelerometerUsers;
    // With two users, the first release leaves the count at 1 and the sensor on; the second
    // reaches 0 and switches it off.
    if (s_accelerometerUsers == 0)
        Device::setAccelerometerEnabled(false);
}

void InputDelegate::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        unregisterListener(_touchListener);
        return;
    }
    if (_touchMode == TOUCH_MODE_ALL) {
        registerListener(_touchListener, EventListenerTouchAllAtOnce::createForwardingTo(this), _touchPriority);
    } else {
        EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::createForwardingTo(this);
        // Swallowing keeps a touch claimed by onTouchBegan from listeners later in the order.
        listener->setSwallowTouches(true);
        registerListener(_touchListener, listener, _touchPriority);
    }
}

void InputDelegate::setTouchMode(int mode)
{
    changeTouchSetting(this, _touchEnabled, _touchMode, mode);
}

void InputDelegate::setTouchPriority(int priority)
{
    changeTouchSetting(this, _touchEnabled, _touchPriority, priority);
}

void InputDelegate::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    unregisterListener(_accelerometerListener);
    if (!enabled) {
        releaseAccelerometer();
        return;
    }
    ++s_accelerometerUsers;
    Device::setAccelerometerEnabled(true);
    // The lambda holds a plain this, so the listener must leave the dispatcher before the delegate
    // dies; the destructor sees to that.
    EventListenerAcceleration* listener = EventListenerAcceleration::create(
        [this](Acceleration* acceleration, Event* event) { onAcceleration(acceleration, event); });
    registerListener(_accelerometerListener, listener, -1);
}

void InputDelegate::setKeypadEnabled(bool enabled)
{
    if (_keypadEnabled == enabled)
        return;
    _keypadEnabled = enabled;
    unregisterListener(_keyboardListener);
    if (!enabled)
        return;
    EventListenerKeyboard* listener = EventListenerKeyboard::create();
    listener->onKeyPressed = [this](EventKeyboard::KeyCode keyCode, Event* event) { onKeyPressed(keyCode, event); };
    listener->onKeyReleased = [this](EventKeyboard::KeyCode keyCode, Event* event) { onKeyReleased(keyCode, event); };
    registerListener(_keyboardListener, listener, -1);
}

} // namespace studio
