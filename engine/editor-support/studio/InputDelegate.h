#pragma once
// A mix-in that switches touch, keypad and accelerometer input on and off by
// registering listeners with the director's event dispatcher, and receives
// the events through the virtual hooks below (which do nothing here: a
// derived class overrides the ones it needs).
//
// Input stays on, with fixed-priority listeners tied to no node, until it is
// switched off or the object is destroyed. The listeners are held by this
// object as well as by the dispatcher they were registered with, so
// switching off always removes exactly the listener this object made. The
// device accelerometer is switched off only when no input delegate wants it
// any more. Main thread only.

#include "base/events/EventKeyboard.h"

#include <vector>

namespace e2d {
class Acceleration;
class Event;
class EventDispatcher;
class EventListener;
class Touch;
} // namespace e2d

namespace studio {

class InputDelegate {
public:
    // One listener receives the list of touches of each phase.
    static constexpr int TOUCH_MODE_ALL = 0;
    // One listener receives each touch separately and swallows those it
    // claims.
    static constexpr int TOUCH_MODE_SINGLE = 1;

    InputDelegate() = default;
    // Removes the touch, keyboard and accelerometer listeners, in that order.
    virtual ~InputDelegate();

    virtual bool isTouchEnabled() const { return _touchEnabled; }
    virtual void setTouchEnabled(bool enabled);
    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    virtual bool isKeypadEnabled() const { return _keypadEnabled; }
    virtual void setKeypadEnabled(bool enabled);
    // A change while touch is on re-registers the touch listener.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setTouchPriority(int priority);
    virtual int getTouchPriority() const { return _touchPriority; }

    // Older hooks that no listener calls.
    virtual void legacyAccelerate(e2d::Acceleration* /*acceleration*/) {}
    virtual bool legacyTouchBegan(e2d::Touch* /*touch*/, e2d::Event* /*event*/) { return false; }
    virtual void legacyTouchMoved(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchEnded(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchCancelled(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchesBegan(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchesMoved(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchesEnded(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void legacyTouchesCancelled(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}

    // The hooks the listeners call.
    virtual void onAcceleration(e2d::Acceleration* /*acceleration*/, e2d::Event* /*event*/) {}
    virtual void onKeyPressed(e2d::EventKeyboard::KeyCode /*keyCode*/, e2d::Event* /*event*/) {}
    virtual void onKeyReleased(e2d::EventKeyboard::KeyCode /*keyCode*/, e2d::Event* /*event*/) {}
    // Claims every touch unless overridden.
    virtual bool onTouchBegan(e2d::Touch* /*touch*/, e2d::Event* /*event*/) { return true; }
    virtual void onTouchMoved(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void onTouchEnded(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void onTouchCancelled(e2d::Touch* /*touch*/, e2d::Event* /*event*/) {}
    virtual void onTouchesBegan(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void onTouchesMoved(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void onTouchesEnded(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}
    virtual void onTouchesCancelled(const std::vector<e2d::Touch*>& /*touches*/, e2d::Event* /*event*/) {}

    // The listeners in place, or null while that input is off.
    e2d::EventListener* getTouchListener() const { return _touchListener.listener; }
    e2d::EventListener* getKeyboardListener() const { return _keyboardListener.listener; }
    e2d::EventListener* getAccelerometerListener() const { return _accelerometerListener.listener; }

    // Input delegates that currently want the device accelerometer on.
    static int getAccelerometerUserCount();

private:
    // A listener and the dispatcher it went to, both held.
    struct Registration {
        e2d::EventListener* listener = nullptr;
        e2d::EventDispatcher* dispatcher = nullptr;
    };

    InputDelegate(const InputDelegate&) = delete;
    InputDelegate& operator=(const InputDelegate&) = delete;

    // Registers listener with the director's dispatcher at the priority;
    // nothing without a director.
    static void registerListener(Registration& slot, e2d::EventListener* listener, int priority);
    static void unregisterListener(Registration& slot);
    void releaseAccelerometer();

    bool _touchEnabled = false;
    Registration _touchListener;
    bool _accelerometerEnabled = false;
    Registration _accelerometerListener;
    bool _keypadEnabled = false;
    Registration _keyboardListener;
    int _touchPriority = -1;
    int _touchMode = TOUCH_MODE_ALL;
};

} // namespace studio
