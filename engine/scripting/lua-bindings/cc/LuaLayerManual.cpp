// Script input of layers: the touch, keypad and accelerometer handlers and
// switches that scripts use. A layer keeps this input state in a dictionary
// of its own (its user object), apart from the native input flags of Layer;
// every change of mode, priority or swallow flag rebuilds the installed
// listener from that state. The listeners turn input into script events of
// the layer, which the script engine hands to the layer's handlers.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/layers/Layer.h"
#include "2d/layers/LayerMultiplex.h"
#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "base/events/Acceleration.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerAcceleration.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/legacy/__Bool.h"
#include "base/legacy/__Dictionary.h"
#include "base/legacy/__Integer.h"
#include "platform/Device.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <vector>

namespace e2d {
namespace manual {

namespace {

// Keys of the state dictionary, which holds settings and listeners side by side. A missing setting
// reads as 0 through stateNumber, so a layer with a fresh state has touch off, all-at-once mode,
// no swallowing and scene graph priority until a script changes them.
constexpr const char* kTouchEnabledKey = "touchEnabled";
constexpr const char* kTouchModeKey = "touchMode";
constexpr const char* kSwallowTouchesKey = "swallowTouches";
constexpr const char* kPriorityKey = "priority";
constexpr const char* kAllAtOnceKey = "touchListenerAllAtOnce";
constexpr const char* kOneByOneKey = "touchListenerOneByOne";
constexpr const char* kKeyboardEnabledKey = "keyboardEnabled";
constexpr const char* kKeyboardListenerKey = "keyboardListener";
constexpr const char* kAccelerometerEnabledKey = "accelerometerEnabled";
constexpr const char* kAccListenerKey = "accListener";

// The layer's input state. When it goes (with its layer) it takes its
// listeners out of the dispatcher: a listener added with a fixed priority
// is not tied to the layer there, and its callbacks point at the layer.
class LayerInputState : public __Dictionary {
public:
    // The state keeps its own reference to the dispatcher because the destructor still needs it,
    // at a time when the layer may already have given up its own.
    explicit LayerInputState(EventDispatcher* dispatcher) : _dispatcher(dispatcher)
    {
        if (_dispatcher) {
            _dispatcher->retain();
        }
    }

    // This body runs before the base class destructor, so the dictionary entries can still be read
    // here.
    ~LayerInputState() override
    {
        if (!_dispatcher) {
            return;
        }
        for (const char* key : {kAllAtOnceKey, kOneByOneKey, kKeyboardListenerKey, kAccListenerKey}) {
            // A key that was never stored gives null, the cast keeps it null, and the key is
            // passed over.
            if (auto* listener = dynamic_cast<EventListener*>(objectForKey(key))) {
                _dispatcher->removeEventListener(listener);
            }
        }
        _dispatcher->release();
    }

private:
    EventDispatcher* _dispatcher;
};

// The state as the layer holds it; null when it has none. A user object
// that is not a dictionary is not this state: `foreign` is set then.
__Dictionary* findInputState(Layer* layer, bool* foreign)
{
    // The cast is to the base type __Dictionary, so a dictionary already set as the user object is
    // taken as the state and a LayerInputState is not required.
    Ref* userObject = layer->getUserObject();
    auto* state = dynamic_cast<__Dictionary*>(userObject);
    if (foreign) {
        *foreign = userObject && !state;
    }
    return state;
}

// Finds the state or makes it on first use. Null means that the layer holds a foreign user object,
// which is left in place, or that memory ran out.
__Dictionary* inputStateOf(Layer* layer)
{
    bool foreign = false;
    __Dictionary* state = findInputState(layer, &foreign);
    if (state || foreign) {
        return state;
    }
    state = new (std::nothrow) LayerInputState(layer->getEventDispatcher());
    if (!state) {
        return nullptr;
    }
    // The layer takes its reference before the creating one is dropped. That leaves the layer as
    // owner, so the state and its listeners go when the layer does. Releasing first would destroy
    // the new state.
    layer->setUserObject(state);
    state->release();
    return state;
}

// Reads a setting whether it was stored as a number or as a flag: 5 gives 5 and a true flag gives
// 1. A null state, a missing key or an object of another type gives 0, so callers need no check of
// their own.
int stateNumber(const __Dictionary* state, const char* key)
{
    Ref* value = state ? state->objectForKey(key) : nullptr;
    if (auto* integer = dynamic_cast<__Integer*>(value)) {
        return integer->getValue();
    }
    if (auto* flag = dynamic_cast<__Bool*>(value)) {
        return flag->getValue() ? 1 : 0;
    }
    return 0;
}

// Dictionary values must be objects, so the number is boxed. If the box cannot be made, the
// previous value stays.
void setStateNumber(__Dictionary* state, const char* key, int value)
{
    if (__Integer* number = __Integer::create(value)) {
        state->setObject(number, key);
    }
}

void setStateFlag(__Dictionary* state, const char* key, bool value)
{
    if (__Bool* flag = __Bool::create(value)) {
        state->setObject(flag, key);
    }
}

// Passes the event on and returns the engine's answer, or 0 when there is no script engine. The
// data usually lives on the caller's stack, so it is valid only until sendEvent returns.
int sendLayerEvent(ScriptEventKind kind, void* data)
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine();
    if (!engine) {
        return 0;
    }
    ScriptEvent event(kind, data);
    return engine->sendEvent(&event);
}

int sendTouch(Layer* layer, int phase, Touch* touch, Event* event)
{
    TouchScriptEventData data(phase, layer, touch, event);
    return sendLayerEvent(ScriptEventKind::TOUCH, &data);
}

void sendTouches(Layer* layer, int phase, const std::vector<Touch*>& touches, Event* event)
{
    TouchesScriptEventData data(phase, layer, touches, event);
    sendLayerEvent(ScriptEventKind::TOUCHES, &data);
}

// Builds a listener but does not install it; setTouchEnabledForLayer adds and stores it. The
// callbacks capture the bare layer pointer and do not keep the layer alive, so the listener must
// be out of the dispatcher before the layer is gone. The swallow flag has an effect only in
// one-by-one mode.
EventListener* makeTouchListener(Layer* layer, bool oneByOne, bool swallow)
{
    if (oneByOne) {
        auto* listener = EventListenerTouchOneByOne::create();
        if (!listener) {
            return nullptr;
        }
        listener->setSwallowTouches(swallow);
        // The script's answer decides whether this listener claims the touch: any value but 0
        // claims it. Without a script engine the answer is 0, so the touch is not claimed.
        listener->onTouchBegan = [layer](Touch* t, Event* e) { return sendTouch(layer, kTouchScriptBegan, t, e) != 0; };
        listener->onTouchMoved = [layer](Touch* t, Event* e) { sendTouch(layer, kTouchScriptMoved, t, e); };
        listener->onTouchEnded = [layer](Touch* t, Event* e) { sendTouch(layer, kTouchScriptEnded, t, e); };
        listener->onTouchCancelled = [layer](Touch* t, Event* e) { sendTouch(layer, kTouchScriptCancelled, t, e); };
        return listener;
    }
    auto* listener = EventListenerTouchAllAtOnce::create();
    if (!listener) {
        return nullptr;
    }
    using Touches = const std::vector<Touch*>&;
    listener->onTouchesBegan = [layer](Touches t, Event* e) { sendTouches(layer, kTouchScriptBegan, t, e); };
    listener->onTouchesMoved = [layer](Touches t, Event* e) { sendTouches(layer, kTouchScriptMoved, t, e); };
    listener->onTouchesEnded = [layer](Touches t, Event* e) { sendTouches(layer, kTouchScriptEnded, t, e); };
    listener->onTouchesCancelled = [layer](Touches t, Event* e) { sendTouches(layer, kTouchScriptCancelled, t, e); };
    return listener;
}

// Takes the listener out of the dispatcher but leaves it in the dictionary, where it stays alive
// until its key is removed or gets a new listener.
void removeStoredListener(Layer* layer, __Dictionary* state, const char* key)
{
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    auto* listener = dynamic_cast<EventListener*>(state->objectForKey(key));
    if (dispatcher && listener) {
        dispatcher->removeEventListener(listener);
    }
}

// The layer of a layer function; raises a script error when the layer holds
// a user object that is not its input state.
Layer* layerSelf(lua_State* L, const char* name, __Dictionary** state, bool create)
{
    Layer* layer = self<Layer>(L, "cc.Layer", name);
    bool foreign = false;
    *state = findInputState(layer, &foreign);
    // luaL_error does not return, so the code below runs only when the layer has its state or has
    // no user object at all.
    if (foreign) {
        luaL_error(L, "%s: the layer's user object is not its script input state", name);
    }
    // Without create, the state may still be null on return and the caller has to check for it.
    // With create, it is set whenever this function returns.
    if (!*state && create) {
        *state = inputStateOf(layer);
        if (!*state) {
            luaL_error(L, "%s: out of memory", name);
        }
    }
    return layer;
}

void rebuildTouchListener(Layer* layer, __Dictionary* state)
{
    // With touch off there is no listener to rebuild, and the recorded settings are used the next
    // time touch is switched on. With touch on, switching off and on again replaces the listener,
    // and the enabled flag ends up true as before.
    if (stateNumber(state, kTouchEnabledKey) != 0) {
        setTouchEnabledForLayer(layer, false);
        setTouchEnabledForLayer(layer, true);
    }
}

// Records a touch setting; a changed one rebuilds the touch listener.
void setTouchSetting(Layer* layer, __Dictionary* state, const char* key, int value)
{
    // An unchanged value leaves the installed listener alone. Setting 0 on a fresh state counts as
    // unchanged too, since a missing key reads as 0. The new value must be stored before the
    // rebuild, which reads it back from the state.
    if (value != stateNumber(state, key)) {
        setStateNumber(state, key, value);
        rebuildTouchListener(layer, state);
    }
}

int layerUnregister(lua_State* L, const char* name, std::initializer_list<const char*> listenerKeys,
                    ScriptHandlerMgr::HandlerType type)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, name, argc, 0);
    }
    __Dictionary* state = nullptr;
    Layer* layer = layerSelf(L, name, &state, false);
    // A layer without a state has no stored listener, and none is created just to unregister. The
    // enabled flag is not touched, so the matching getter still answers as before.
    if (state) {
        for (const char* key : listenerKeys) {
            removeStoredListener(layer, state, key);
        }
    }
    // The handler is dropped even when there is no state, because layerRegister records handlers
    // without making one.
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(layer, static_cast<int>(type));
    return 0;
}

int layerRegister(lua_State* L, const char* name, ScriptHandlerMgr::HandlerType type)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, name, argc, 1);
    }
    Layer* layer = self<Layer>(L, "cc.Layer", name);
    // Records the handler only. No events reach it until the matching switch, setKeyboardEnabled
    // or setAccelerometerEnabled, has installed a listener.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layer, takeHandler(L, 2), static_cast<int>(type));
    return 0;
}

// One input setting of the layer as a number or a flag; nothing while the
// layer has no input state.
int layerSetting(lua_State* L, const char* name, const char* key, bool asFlag)
{
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, name, argc, 0);
    }
    __Dictionary* state = nullptr;
    layerSelf(L, name, &state, false);
    // Returning no value makes the call read as nil in a script. A flag is thus nil before the
    // layer has a state and true or false afterwards.
    if (!state) {
        return 0;
    }
    if (asFlag) {
        lua_pushboolean(L, stateNumber(state, key) != 0);
    } else {
        lua_pushnumber(L, stateNumber(state, key));
    }
    return 1;
}

int layerFlag(lua_State* L, const char* name, const char* key)
{
    return layerSetting(L, name, key, true);
}

int checkOneArgument(lua_State* L, const char* name)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, name, argc, 1);
    }
    return argc;
}

// Switches one of the layer's own listeners (keypad, accelerometer) by the
// flag in argument 2: records the flag, takes the stored listener out, tells
// `switched` (when given) and, when enabled, stores and adds the listener
// `make` builds for the layer.
template <typename Make>
int switchLayerListener(lua_State* L, const char* name, const char* enabledKey, const char* listenerKey, Make make,
                        void (*switched)(bool enabled) = nullptr)
{
    checkOneArgument(L, name);
    __Dictionary* state = nullptr;
    Layer* layer = layerSelf(L, name, &state, true);
    const bool enabled = tolua_toboolean(L, 2, 0) != 0;
    setStateFlag(state, enabledKey, enabled);
    // The old listener goes whether the switch is turned on or off, so enabling twice in a row
    // still leaves one listener installed.
    removeStoredListener(layer, state, listenerKey);
    if (switched) {
        switched(enabled);
    }
    EventDispatcher* dispatcher = layer->getEventDispatcher();
    if (!enabled || !dispatcher) {
        return 0;
    }
    EventListener* listener = make(layer);
    if (!listener) {
        return 0;
    }
    // Scene graph priority ties the listener to the layer's place in the scene. Storing it under
    // its key is what lets the next switch, the unregister function and the state's destructor
    // find it again.
    dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    state->setObject(listener, listenerKey);
    return 0;
}

} // namespace
} // namespace manual

// Records the flag, removes the installed touch listener and, when enabling, builds a new one from
// the stored mode, swallow flag and priority. Calling it with true while touch is already on
// therefore works as a rebuild.
void setTouchEnabledForLayer(Layer* layer, bool enabled)
{
    using namespace manual;
    if (!layer) {
        return;
    }
    __Dictionary* state = inputStateOf(layer);
    if (!state) {
        log("setTouchEnabledForLayer: layer %p keeps a user object that is not its input state", layer);
        return;
    }
    setStateFlag(state, kTouchEnabledKey, enabled);

    EventDispatcher* dispatcher = layer->getEventDispatcher();
    // Both keys are looked up because the mode may have changed since the listener was made. If
    // mode 0 installed an all-at-once listener and the mode is now 1, the old one is still under
    // the all-at-once key.
    auto* allAtOnce = dynamic_cast<EventListener*>(state->objectForKey(kAllAtOnceKey));
    auto* oneByOne = dynamic_cast<EventListener*>(state->objectForKey(kOneByOneKey));
    if (dispatcher && (allAtOnce || oneByOne)) {
        if (allAtOnce) {
            dispatcher->removeEventListener(allAtOnce);
        }
        if (oneByOne) {
            dispatcher->removeEventListener(oneByOne);
        }
        // The entries go only after the dispatcher calls, since the dictionary's reference keeps
        // the two listener pointers valid until then.
        state->removeObjectForKey(kAllAtOnceKey);
        state->removeObjectForKey(kOneByOneKey);
    }
    if (!enabled || !dispatcher) {
        return;
    }
    const bool isOneByOne = stateNumber(state, kTouchModeKey) != 0;
    EventListener* listener = makeTouchListener(layer, isOneByOne, stateNumber(state, kSwallowTouchesKey) != 0);
    if (!listener) {
        return;
    }
    const int priority = stateNumber(state, kPriorityKey);
    // Priority 0 stands for scene graph order; any other value, such as -1, becomes a fixed
    // priority that does not depend on where the layer is in the scene.
    if (priority != 0) {
        dispatcher->addEventListenerWithFixedPriority(listener, priority);
    } else {
        dispatcher->addEventListenerWithSceneGraphPriority(listener, layer);
    }
    state->setObject(listener, isOneByOne ? kOneByOneKey : kAllAtOnceKey);
}

namespace manual {

int lua_e2d_Layer_registerScriptTouchHandler(lua_State* L)
{
    const char* name = "cc.Layer:registerScriptTouchHandler";
    const int argc = argumentCount(L);
    if (argc < 1 || argc > 4) {
        return countError(L, kCountF1, name, argc, 1);
    }
    // Arguments 3 to 5 are optional. With only a handler, layer:registerScriptTouchHandler(f)
    // means one-by-one mode, priority 0 and swallowing on, whatever was set before.
    __Dictionary* state = nullptr;
    Layer* layer = layerSelf(L, name, &state, true);
    const int handler = takeHandler(L, 2);
    const bool multiTouches = tolua_toboolean(L, 3, 0) != 0;
    const auto priority = static_cast<int>(tolua_tonumber(L, 4, 0));
    const bool swallow = tolua_toboolean(L, 5, 1) != 0;

    // Relies on TOUCH_ALL_AT_ONCE being 0 and TOUCH_ONE_BY_ONE not, because
    // setTouchEnabledForLayer tests the stored mode against 0. While touch is on, each setting
    // that changes rebuilds the listener; while it is off, they are only recorded and the script
    // still has to call setTouchEnabled(true).
    setTouchSetting(layer, state, kTouchModeKey, multiTouches ? Layer::TOUCH_ALL_AT_ONCE : Layer::TOUCH_ONE_BY_ONE);
    setTouchSetting(layer, state, kPriorityKey, priority);
    setTouchSetting(layer, state, kSwallowTouchesKey, swallow ? 1 : 0);
    ScriptHandlerMgr::getInstance()->registerScriptHandler(layer, handler,
                                                           static_cast<int>(ScriptHandlerMgr::HandlerType::TOUCHES));
    return 0;
}

int lua_e2d_Layer_unregisterScriptTouchHandler(lua_State* L)
{
    return layerUnregister(L, "cc.Layer:unregisterScriptTouchHandler", {kAllAtOnceKey, kOneByOneKey},
                           ScriptHandlerMgr::HandlerType::TOUCHES);
}

int lua_e2d_Layer_registerScriptKeypadHandler(lua_State* L)
{
    return layerRegister(L, "cc.Layer:registerScriptKeypadHandler", ScriptHandlerMgr::HandlerType::KEYPAD);
}

int lua_e2d_Layer_unregisterScriptKeypadHandler(lua_State* L)
{
    return layerUnregister(L, "cc.Layer:unregisterScriptKeypadHandler", {kKeyboardListenerKey},
                           ScriptHandlerMgr::HandlerType::KEYPAD);
}

int lua_e2d_Layer_registerScriptAccelerateHandler(lua_State* L)
{
    return layerRegister(L, "cc.Layer:registerScriptAccelerateHandler", ScriptHandlerMgr::HandlerType::ACCELEROMETER);
}

int lua_e2d_Layer_unregisterScriptAccelerateHandler(lua_State* L)
{
    return layerUnregister(L, "cc.Layer:unregisterScriptAccelerateHandler", {kAccListenerKey},
                           ScriptHandlerMgr::HandlerType::ACCELEROMETER);
}

int lua_e2d_Layer_setTouchEnabled(lua_State* L)
{
    const char* name = "cc.Layer:setTouchEnabled";
    checkOneArgument(L, name);
    __Dictionary* state = nullptr;
    // layerSelf raises a script error for a foreign user object, so a script hears of it here,
    // while setTouchEnabledForLayer on its own would only log it.
    Layer* layer = layerSelf(L, name, &state, true);
    setTouchEnabledForLayer(layer, tolua_toboolean(L, 2, 0) != 0);
    return 0;
}

int lua_e2d_Layer_isTouchEnabled(lua_State* L)
{
    return layerFlag(L, "cc.Layer:isTouchEnabled", kTouchEnabledKey);
}

int lua_e2d_Layer_setTouchMode(lua_State* L)
{
    const char* name = "cc.Layer:setTouchMode";
    checkOneArgument(L, name);
    __Dictionary* state = nullptr;
    Layer* layer = layerSelf(L, name, &state, true);
    // The number is cut to an integer and any result but 0 selects one-by-one mode: 1 does, while
    // 0.5 becomes 0 and selects all-at-once.
    setTouchSetting(layer, state, kTouchModeKey, static_cast<int>(tolua_tonumber(L, 2, 0)));
    return 0;
}

int lua_e2d_Layer_getTouchMode(lua_State* L)
{
    return layerSetting(L, "cc.Layer:getTouchMode", kTouchModeKey, false);
}

int lua_e2d_Layer_setSwallowsTouches(lua_State* L)
{
    const char* name = "cc.Layer:setSwallowsTouches";
    checkOneArgument(L, name);
    __Dictionary* state = nullptr;
    Layer* layer = layerSelf(L, name, &state, true);
    setTouchSetting(layer, state, kSwallowTouchesKey, tolua_toboolean(L, 2, 0) != 0 ? 1 : 0);
    return 0;
}

int lua_e2d_Layer_isSwallowsTouches(lua_State* L)
{
    return layerFlag(L, "cc.Layer:isSwallowsTouches", kSwallowTouchesKey);
}

int lua_e2d_Layer_setKeyboardEnabled(lua_State* L)
{
    return switchLayerListener(L, "cc.Layer:setKeyboardEnabled", kKeyboardEnabledKey, kKeyboardListenerKey,
                               [](Layer* layer) -> EventListener* {
                                   auto* listener = EventListenerKeyboard::create();
                                   if (!listener) {
                                       return nullptr;
                                   }
                                   // Key presses are ignored, so the script gets its KEYPAD event
                                   // when a key is released.
                                   listener->onKeyPressed = [](EventKeyboard::KeyCode, Event*) {};
                                   listener->onKeyReleased = [layer](EventKeyboard::KeyCode code, Event*) {
                                       KeypadScriptEventData data(static_cast<int>(code), layer);
                                       sendLayerEvent(ScriptEventKind::KEYPAD, &data);
                                   };
                                   return listener;
                               });
}

int lua_e2d_Layer_isKeyboardEnabled(lua_State* L)
{
    return layerFlag(L, "cc.Layer:isKeyboardEnabled", kKeyboardEnabledKey);
}

int lua_e2d_Layer_setAccelerometerEnabled(lua_State* L)
{
    // Besides the listener, this switches the device's accelerometer through a static function
    // that is not told which layer asked. The helper calls it before the listener is made, and
    // also when the layer has no dispatcher.
    return switchLayerListener(
        L, "cc.Layer:setAccelerometerEnabled", kAccelerometerEnabledKey, kAccListenerKey,
        [](Layer* layer) -> EventListener* {
            return EventListenerAcceleration::create([layer](Acceleration* acceleration, Event*) {
                BasicScriptEventData data(layer, acceleration);
                sendLayerEvent(ScriptEventKind::ACCELEROMETER, &data);
            });
        },
        &Device::setAccelerometerEnabled);
}

int lua_e2d_Layer_isAccelerometerEnabled(lua_State* L)
{
    return layerFlag(L, "cc.Layer:isAccelerometerEnabled", kAccelerometerEnabledKey);
}

int lua_e2d_Layer_setAccelerometerInterval(lua_State* L)
{
    const char* name = "cc.Layer:setAccelerometerInterval";
    checkOneArgument(L, name);
    // Called only to check that argument 1 is a layer. The interval goes to the device and is not
    // recorded in the layer's state.
    self<Layer>(L, "cc.Layer", name);
    Device::setAccelerometerInterval(static_cast<float>(tolua_tonumber(L, 2, 0)));
    return 0;
}

int tolua_e2d_LayerMultiplex_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1) {
        return countError(L, kCountF1, "cc.LayerMultiplex:create", argc, 1);
    }
    std::vector<Layer*> layers;
    for (int i = 2; i <= argc + 1; ++i) {
        // Arguments that are not userdata are skipped, so nil gaps do no harm: for create(a, nil,
        // b) argc is 3, the loop covers 2 to 4, and a and b are collected in that order. A
        // userdata that yields no layer raises an error instead.
        if (lua_type(L, i) != LUA_TUSERDATA) {
            continue;
        }
        Layer* layer = object<Layer>(L, i, "cc.Layer");
        if (!layer) {
            return luaL_error(L, "error in tolua_e2d_LayerMultiplex_create \n");
        }
        layers.push_back(layer);
    }
    pushObject(L, LayerMultiplex::createWithArray(layers), "cc.LayerMultiplex");
    return 1;
}

} // namespace manual
} // namespace e2d
