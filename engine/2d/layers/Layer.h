#pragma once
// A node that covers the window and takes input. It registers its own touch,
// keyboard and acceleration listeners on the node's event dispatcher, with
// scene-graph priority, and each listener calls back into the virtual
// operations below, so a subclass changes input handling by overriding them.
// The default callbacks turn input into script events when the node belongs
// to the script engine.
//
// The listeners follow the node inside the dispatcher (paused while it is not
// running, dropped by cleanup). The layer keeps a reference on each listener
// it registered so that a stored pointer never outlives its listener, even
// after cleanup dropped it from the dispatcher. Main thread only.

#include "2d/core/Node.h"
#include "base/events/EventKeyboard.h"

#include <vector>

namespace e2d {

class Acceleration;
class Event;
class EventListener;
class EventListenerAcceleration;
class EventListenerKeyboard;
class Touch;

class Layer : public Node {
public:
    // Values of the touch mode.
    static constexpr int TOUCH_ALL_AT_ONCE = 0;
    static constexpr int TOUCH_ONE_BY_ONE = 1;

    // Autoreleased; null when allocation or init fails.
    static Layer* create();

    ~Layer() override;

    // "<Layer | Tag = %d>"
    std::string getDescription() const override;
    // Content size = the director's window size.
    bool init() override;

    // Kept for subclasses written against the older input interface; empty.
    virtual bool legacyTouchBegan(Touch* touch, Event* event);
    virtual void legacyTouchMoved(Touch* touch, Event* event);
    virtual void legacyTouchEnded(Touch* touch, Event* event);
    virtual void legacyTouchCancelled(Touch* touch, Event* event);
    virtual void legacyTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void legacyTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    // A non-scripted layer claims every touch; a scripted one claims it when
    // the script handler answers non-zero.
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    virtual void legacyDidAccelerate(Acceleration* acceleration);
    virtual void onAcceleration(Acceleration* acceleration, Event* event);
    virtual void legacyTouchRegistration();

    // Changing the mode or the swallow flag while touch is enabled replaces
    // the listener with one of the new kind.
    virtual void setTouchMode(int mode);
    virtual int getTouchMode() const { return _touchMode; }
    virtual void setSwallowsTouches(bool swallowsTouches);
    virtual bool isSwallowsTouches() const { return _swallowsTouches; }

    virtual bool isAccelerometerEnabled() const { return _accelerometerEnabled; }
    virtual void setAccelerometerEnabled(bool enabled);
    // Only while the accelerometer is on and the node is running; the
    // interval is not remembered for later.
    virtual void setAccelerometerInterval(double interval);

    virtual bool isKeyboardEnabled() const { return _keyboardEnabled; }
    virtual void setKeyboardEnabled(bool enabled);
    virtual void legacyKeyBackClicked();
    virtual void legacyKeyMenuClicked();
    virtual void onKeyPressed(EventKeyboard::KeyCode keyCode, Event* event);
    virtual void onKeyReleased(EventKeyboard::KeyCode keyCode, Event* event);
    virtual bool isKeypadEnabled() const { return _keyboardEnabled; }
    virtual void setKeypadEnabled(bool enabled) { setKeyboardEnabled(enabled); }
    virtual void legacyKeypadHookA();
    virtual void legacyKeypadHookB();

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }

    // The listeners this layer registered (null when that input is off).
    EventListener* getTouchListener() const { return _touchListener; }
    EventListenerKeyboard* getKeyboardListener() const { return _keyboardListener; }
    EventListenerAcceleration* getAccelerationListener() const { return _accelerationListener; }

protected:
    Layer();

    // Stretches a quad whose first corner is the origin (then right bottom,
    // left top, right top) to size.
    static void stretchQuad(Vec2 (&quad)[4], const Size& size);

    bool _touchEnabled = false;
    bool _accelerometerEnabled = false;
    bool _keyboardEnabled = false;
    EventListener* _touchListener = nullptr;
    EventListenerKeyboard* _keyboardListener = nullptr;
    EventListenerAcceleration* _accelerationListener = nullptr;
    int _touchMode = TOUCH_ALL_AT_ONCE;
    bool _swallowsTouches = true;

private:
    // Removes the listener from the dispatcher, drops the layer's reference
    // and clears the pointer.
    template <typename T> void dropListener(T*& listener);
    void sendTouchToScript(int phase, Touch* touch, Event* event, int* result);
    void sendTouchesToScript(int phase, const std::vector<Touch*>& touches, Event* event);
};

} // namespace e2d
