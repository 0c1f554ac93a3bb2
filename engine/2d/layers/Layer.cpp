/*
 * Switches touch, keyboard and accelerometer input on and off for a node and passes what arrives
 * to the script engine. A setter returns at once when the state does not change; otherwise it
 * drops the old listener or makes a new one, retains it and adds it to the dispatcher. The
 * listeners call the virtual callbacks, whose default versions can wrap the input in a script
 * event. Touch events go out only for Lua layers, key releases and acceleration for a layer of any
 * script type but none. Without an installed engine nothing is sent.
 */
#include "2d/layers/Layer.h"

#include "2d/core/Director.h"
#include "2d/layers/TouchSetting.h"
#include "base/RefMaking.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "platform/Device.h"

#include <new>

namespace e2d {

Layer::Layer()
{
    // Positioning is told to ignore the centre anchor, so the layer is not shifted by half its
    // size.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer()
{
    // The node's destructor removes the listeners from the dispatcher; only
    // the layer's own references go here.
    if (_touchListener)
        _touchListener->release();
    if (_keyboardListener)
        _keyboardListener->release();
    if (_accelerationListener)
        _accelerationListener->release();
}

// Writes only the coordinates that lie on the far edges and relies on the others being 0 already.
// A size of 200 by 100 gives (0,0), (200,0), (0,100) and (200,100).
void Layer::stretchQuad(Vec2 (&quad)[4], const Size& size)
{
    quad[1].x = size.width;
    quad[2].y = size.height;
    quad[3].x = size.width;
    quad[3].y = size.height;
}

Layer* Layer::create()
{
    return initAutoreleased(new (std::nothrow) Layer());
}

std::string Layer::getDescription() const
{
    return StringUtils::format("<Layer | Tag = %d>", _tag);
}

bool Layer::init()
{
    // Read once here; nothing in this class follows a later change of window size.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The removal comes before the release because the layer's reference may be the last one, and the
// dispatcher must be given a live pointer. A null listener is ignored, so setters may call this
// without checking.
template <typename T> void Layer::dropListener(T*& listener)
{
    if (!listener)
        return;
    if (_eventDispatcher)
        _eventDispatcher->removeEventListener(listener);
    listener->release();
    listener = nullptr;
}

// --- touch ------------------------------------------------------------------

void Layer::setTouchEnabled(bool enabled)
{
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    if (!enabled) {
        dropListener(_touchListener);
        return;
    }
    if (_touchListener)
        return;
    // The mode and the swallow flag are read only when the listener is made, so a later change has
    // to go through changeTouchSetting to take effect. The all-at-once listener is given no
    // swallow flag.
    if (_touchMode == TOUCH_ONE_BY_ONE) {
        auto* listener = EventListenerTouchOneByOne::createForwardingTo(this);
        listener->setSwallowTouches(_swallowsTouches);
        _touchListener = listener;
    } else {
        _touchListener = EventListenerTouchAllAtOnce::createForwardingTo(this);
    }
    // This reference is the one dropListener or the destructor gives back.
    _touchListener->retain();
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchMode(int mode)
{
    changeTouchSetting(this, _touchEnabled, _touchMode, mode);
}

void Layer::setSwallowsTouches(bool swallowsTouches)
{
    changeTouchSetting(this, _touchEnabled, _swallowsTouches, swallowsTouches);
}

// Leaves *result alone when no engine is installed, so the caller must set it beforehand. The
// script type is checked by the callers, not here.
void Layer::sendTouchToScript(int phase, Touch* touch, Event* event, int* result)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine)
        return;
    // Both event objects live on the stack and are valid only until this method returns.
    TouchScriptEventData data(phase, this, touch, event);
    ScriptEvent scriptEvent(ScriptEventKind::TOUCH, &data);
    int answer = engine->sendEvent(&scriptEvent);
    if (result)
        *result = answer;
}

void Layer::sendTouchesToScript(int phase, const std::vector<Touch*>& touches, Event* event)
{
    // This check stands here for all four onTouches callbacks.
    if (_scriptType != ScriptEngineProtocol::kScriptTypeLua)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine)
        return;
    TouchesScriptEventData data(phase, this, touches, event);
    ScriptEvent scriptEvent(ScriptEventKind::TOUCHES, &data);
    engine->sendEvent(&scriptEvent);
}

bool Layer::onTouchBegan(Touch* touch, Event* event)
{
    if (_scriptType != ScriptEngineProtocol::kScriptTypeLua)
        return true;
    // Starting at 0 makes a Lua layer refuse the touch when no engine answers; an answer of 1
    // claims it, and the later phases need no answer.
    int result = 0;
    sendTouchToScript(kTouchScriptBegan, touch, event, &result);
    return result != 0;
}

void Layer::onTouchMoved(Touch* touch, Event* event)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeLua)
        sendTouchToScript(kTouchScriptMoved, touch, event, nullptr);
}

void Layer::onTouchEnded(Touch* touch, Event* event)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeLua)
        sendTouchToScript(kTouchScriptEnded, touch, event, nullptr);
}

void Layer::onTouchCancelled(Touch* touch, Event* event)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeLua)
        sendTouchToScript(kTouchScriptCancelled, touch, event, nullptr);
}

void Layer::onTouchesBegan(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesToScript(kTouchScriptBegan, touches, event);
}

void Layer::onTouchesMoved(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesToScript(kTouchScriptMoved, touches, event);
}

void Layer::onTouchesEnded(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesToScript(kTouchScriptEnded, touches, event);
}

void Layer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* event)
{
    sendTouchesToScript(kTouchScriptCancelled, touches, event);
}

bool Layer::legacyTouchBegan(Touch*, Event*)
{
    return false;
}
void Layer::legacyTouchMoved(Touch*, Event*) {}
void Layer::legacyTouchEnded(Touch*, Event*) {}
void Layer::legacyTouchCancelled(Touch*, Event*) {}
void Layer::legacyTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::legacyTouchRegistration() {}

// --- acceleration -----------------------------------------------------------

void Layer::setAccelerometerEnabled(bool enabled)
{
    if (_accelerometerEnabled == enabled)
        return;
    _accelerometerEnabled = enabled;
    Device::setAccelerometerEnabled(enabled);
    // Runs for on and off alike, so a listener left in the field is let go before a new one
    // replaces it.
    dropListener(_accelerationListener);
    if (!enabled)
        return;
    // The callback holds a bare this, so the listener must leave the dispatcher before the layer
    // is destroyed. Calling onAcceleration through it still reaches a subclass's override.
    _accelerationListener =
        EventListenerAcceleration::create([this](Acceleration* a, Event* e) { onAcceleration(a, e); });
    _accelerationListener->retain();
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_accelerationListener, this);
}

void Layer::setAccelerometerInterval(double interval)
{
    // Not remembered: an interval set while off or not running is dropped.
    if (_accelerometerEnabled && isRunning())
        Device::setAccelerometerInterval(static_cast<float>(interval));
}

void Layer::legacyDidAccelerate(Acceleration*) {}

void Layer::onAcceleration(Acceleration* acceleration, Event* /*event*/)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeNone)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine)
        return;
    BasicScriptEventData data(this, acceleration);
    ScriptEvent scriptEvent(ScriptEventKind::ACCELEROMETER, &data);
    engine->sendEvent(&scriptEvent);
}

// --- keyboard ---------------------------------------------------------------

void Layer::setKeyboardEnabled(bool enabled)
{
    if (_keyboardEnabled == enabled)
        return;
    _keyboardEnabled = enabled;
    dropListener(_keyboardListener);
    if (!enabled)
        return;
    _keyboardListener = EventListenerKeyboard::create();
    _keyboardListener->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    _keyboardListener->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    _keyboardListener->retain();
    if (_eventDispatcher)
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
}

// A press does nothing by default; the script hears of a key once, when it is released.
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}

void Layer::onKeyReleased(EventKeyboard::KeyCode keyCode, Event* /*event*/)
{
    if (_scriptType == ScriptEngineProtocol::kScriptTypeNone)
        return;
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine)
        return;
    KeypadScriptEventData data(static_cast<int>(keyCode), this);
    ScriptEvent scriptEvent(ScriptEventKind::KEYPAD, &data);
    engine->sendEvent(&scriptEvent);
}

void Layer::legacyKeyBackClicked() {}
void Layer::legacyKeyMenuClicked() {}
void Layer::legacyKeypadHookA() {}
void Layer::legacyKeypadHookB() {}

} // namespace e2d
