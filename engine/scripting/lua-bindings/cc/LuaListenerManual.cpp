// Script handlers of the keyboard, touch and mouse listeners. Attaching a
// handler records (type, handler id) for the listener and replaces the
// listener's callback of that kind by one that hands the input to the script
// engine under the type; the engine finds the handler id again. A clone is a
// fresh listener of the class with copies of the source's script handlers
// (new ids for the same functions) and nothing else. A handler type the
// listener does not take is dropped with a log line.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEvent.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventListenerTouchOneByOne.h"
#include "base/events/EventMouse.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <string>
#include <vector>

namespace e2d {
namespace manual {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The script-side constants and the handler registry work with plain numbers, so the enum value is
// unwrapped here before it is compared with an int type.
constexpr int typeNumber(HandlerType type)
{
    return static_cast<int>(type);
}

// Runs the script handler synchronously: the event data lives on this stack frame and points to a
// record on the caller's, so both are valid only until handleEvent returns. The engine gets the
// listener and the type, not a handler id, so a handler registered later under the same pair needs
// no new callback. The int result matters only to the touch-began callback.
int forwardToScript(void* listener, int type, void* payload)
{
    BasicScriptEventData data(listener, payload);
    return LuaEngine::getInstance()->handleEvent(type, &data);
}

void installKeyboardCallback(EventListenerKeyboard* listener, int type)
{
    // The callback keeps the raw pointer of the listener it is stored in, and the engine looks the
    // handler up under that pointer. Copying the callback to another listener would therefore
    // still reach the first one's handler, which is why a clone gets a callback built for itself.
    auto forward = [listener, type](EventKeyboard::KeyCode code, Event* event) {
        LuaKeyboardEventRecord record{static_cast<int>(code), event};
        forwardToScript(listener, type, &record);
    };
    // Any type other than the pressed one ends up in the released slot, so the caller must already
    // have limited the type to the keyboard range.
    if (type == typeNumber(HandlerType::EVENT_KEYBOARD_PRESSED)) {
        listener->onKeyPressed = forward;
    } else {
        listener->onKeyReleased = forward;
    }
}

void installTouchCallback(EventListenerTouchOneByOne* listener, int type)
{
    // Unlike the other forwarders this one returns the script's result, because the began callback
    // needs an answer.
    auto forward = [listener, type](Touch* touch, Event* event) {
        LuaTouchEventRecord record{touch, event};
        return forwardToScript(listener, type, &record);
    };
    switch (static_cast<HandlerType>(type)) {
    case HandlerType::EVENT_TOUCH_BEGAN:
        // The began callback reports a bool: a script result of 0 becomes false, any other number,
        // negative ones included, becomes true.
        listener->onTouchBegan = [forward](Touch* touch, Event* event) { return forward(touch, event) != 0; };
        break;
    case HandlerType::EVENT_TOUCH_MOVED:
        // From here on the result of the script is dropped, since these callbacks report nothing
        // back.
        listener->onTouchMoved = [forward](Touch* touch, Event* event) { forward(touch, event); };
        break;
    case HandlerType::EVENT_TOUCH_ENDED:
        listener->onTouchEnded = [forward](Touch* touch, Event* event) { forward(touch, event); };
        break;
    // The cancelled type has no case of its own. A foreign number would also land here, so the
    // range check must come before the install.
    default:
        listener->onTouchCancelled = [forward](Touch* touch, Event* event) { forward(touch, event); };
        break;
    }
}

// The whole batch of touches goes to the script in one call, not one call per touch. As in the
// other install functions, the last of the four types is handled by the default branch, so the
// type must be in range.
void installTouchesCallback(EventListenerTouchAllAtOnce* listener, int type)
{
    // The touches as they were when the dispatcher called: the script may
    // change the dispatcher's own list while it runs.
    auto forward = [listener, type](const std::vector<Touch*>& touches, Event* event) {
        LuaTouchesEventRecord record{touches, event};
        forwardToScript(listener, type, &record);
    };
    switch (static_cast<HandlerType>(type)) {
    case HandlerType::EVENT_TOUCHES_BEGAN:
        listener->onTouchesBegan = forward;
        break;
    case HandlerType::EVENT_TOUCHES_MOVED:
        listener->onTouchesMoved = forward;
        break;
    case HandlerType::EVENT_TOUCHES_ENDED:
        listener->onTouchesEnded = forward;
        break;
    default:
        listener->onTouchesCancelled = forward;
        break;
    }
}

void installMouseCallback(EventListenerMouse* listener, int type)
{
    // A mouse callback receives only the event, so the record carries nothing else; the type
    // captured here is what tells the four mouse handlers apart for the engine.
    auto forward = [listener, type](EventMouse* event) {
        LuaMouseEventRecord record{event};
        forwardToScript(listener, type, &record);
    };
    switch (static_cast<HandlerType>(type)) {
    case HandlerType::EVENT_MOUSE_DOWN:
        listener->onMouseDown = forward;
        break;
    case HandlerType::EVENT_MOUSE_UP:
        listener->onMouseUp = forward;
        break;
    case HandlerType::EVENT_MOUSE_MOVE:
        listener->onMouseMove = forward;
        break;
    // Scroll is the fallback of this switch, reached by whichever type in the mouse range is not
    // down, up or move.
    default:
        listener->onMouseScroll = forward;
        break;
    }
}

// What differs between the four listener classes.
template <typename Listener> struct ListenerKind;

// Each specialization gives the shared templates the script class name, the inclusive range of
// handler types and the install function. The ranges must agree with the numbers of
// ScriptHandlerMgr::HandlerType, since the install functions compare against the enum while the
// range check uses these literals.
template <> struct ListenerKind<EventListenerKeyboard> {
    static constexpr const char* type = "cc.EventListenerKeyboard";
    static constexpr int first = 38;
    static constexpr int last = 39;
    static void install(EventListenerKeyboard* l, int t) { installKeyboardCallback(l, t); }
};

// The four ranges adjoin without overlapping: 38 to 39, 40 to 43, 44 to 47 and 48 to 51. A type
// therefore fits exactly one listener class, and 44 given to this one is refused.
template <> struct ListenerKind<EventListenerTouchOneByOne> {
    static constexpr const char* type = "cc.EventListenerTouchOneByOne";
    static constexpr int first = 40;
    static constexpr int last = 43;
    static void install(EventListenerTouchOneByOne* l, int t) { installTouchCallback(l, t); }
};

template <> struct ListenerKind<EventListenerTouchAllAtOnce> {
    static constexpr const char* type = "cc.EventListenerTouchAllAtOnce";
    static constexpr int first = 44;
    static constexpr int last = 47;
    static void install(EventListenerTouchAllAtOnce* l, int t) { installTouchesCallback(l, t); }
};

template <> struct ListenerKind<EventListenerMouse> {
    static constexpr const char* type = "cc.EventListenerMouse";
    static constexpr int first = 48;
    static constexpr int last = 51;
    static void install(EventListenerMouse* l, int t) { installMouseCallback(l, t); }
};

// Builds the name used in messages, for example "cc.EventListenerMouse" and "clone" give
// "cc.EventListenerMouse:clone".
std::string scriptName(const char* type, const char* function)
{
    return std::string(type) + ":" + function;
}

template <typename Listener> int createListener(lua_State* L)
{
    using Kind = ListenerKind<Listener>;
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, scriptName(Kind::type, "create").c_str(), argc, 0);
    }
    Listener* listener = Listener::create();
    // Returning 0 hands the script no result at all, so an assignment there receives nil.
    if (!listener) {
        return 0;
    }
    pushObject(L, listener, Kind::type);
    return 1;
}

// Expects the function at index 2 and the type at index 3, with the listener itself at index 1.
// Registering again for the same type installs an equivalent callback over the previous one.
template <typename Listener> int registerListenerHandler(lua_State* L)
{
    using Kind = ListenerKind<Listener>;
    const std::string name = scriptName(Kind::type, "registerScriptHandler");
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF1, name.c_str(), argc, 2);
    }
    auto* listener = self<Listener>(L, Kind::type, name.c_str());
    // The handler id is taken before the type is checked, so from here on each path must either
    // register the id or remove it.
    const int handler = takeHandler(L, 2);
    // A value that is not a number reads as 0, which lies below every range and is refused. A
    // fraction is cut off, so 39.5 counts as 39.
    const auto type = static_cast<int>(tolua_tonumber(L, 3, 0));
    if (type < Kind::first || type > Kind::last) {
        // Dropped, as nothing of the listener would ever call it; said once
        // so that a script's wrong constant does not go unseen.
        const std::string given = lua_isnumber(L, 3) ? std::to_string(type) : luaL_typename(L, 3);
        log("%s: handler type %s does not fit the listener (it takes %d to %d); the handler is dropped", name.c_str(),
            given.c_str(), Kind::first, Kind::last);
        // An id of 0 stands for no handler taken, so there is nothing to give back; any other id
        // would otherwise stay with the engine without a listener to use it.
        if (handler != 0) {
            LuaEngine::getInstance()->removeScriptHandler(handler);
        }
        return 0;
    }
    // The record comes first, so that the callback, once in place, has an id for the engine to
    // find under this listener and type.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(listener, handler, type);
    Kind::install(listener, type);
    return 0;
}

// Copies one handler type. It leaves the clone untouched unless the source has a handler, the
// running engine is the Lua one and a new id could be made; only then are the record and the
// callback set, in the same order as for a direct registration.
template <typename Listener> void cloneListenerHandler(const Listener* source, Listener* clone, int type)
{
    if (!source || !clone) {
        return;
    }
    // The source serves only as the lookup key here; the const is cast away because the lookup
    // takes a non-const pointer.
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(const_cast<Listener*>(source), type);
    if (handler == 0) {
        return;
    }
    ScriptEngineProtocol* current = ScriptEngineManager::getInstance()->getScriptEngine();
    // The cast to LuaEngine below is unchecked, so it relies on this test of the script type.
    if (!current || current->getScriptType() != ScriptEngineProtocol::kScriptTypeLua) {
        return;
    }
    auto* engine = static_cast<LuaEngine*>(current);
    // The clone gets an id of its own instead of sharing the source's, so each listener's record
    // can be dropped without taking the id from the other. Zero or a negative number means that no
    // copy was made.
    const int copy = engine->reallocateScriptHandler(handler);
    if (copy <= 0) {
        return;
    }
    ScriptHandlerMgr::getInstance()->registerScriptHandler(clone, copy, type);
    ListenerKind<Listener>::install(clone, type);
}

// The types are copied in the order given. Each type fills a separate callback slot, so the order
// decides only the sequence in which new handler ids are requested.
template <typename Listener> int cloneListener(lua_State* L, std::initializer_list<int> order)
{
    using Kind = ListenerKind<Listener>;
    const std::string name = scriptName(Kind::type, "clone");
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, name.c_str(), argc, 0);
    }
    auto* source = self<Listener>(L, Kind::type, name.c_str());
    Listener* clone = Listener::create();
    if (!clone) {
        return 0;
    }
    for (int type : order) {
        cloneListenerHandler(source, clone, type);
    }
    // Besides the handlers, a one-by-one touch listener also passes on its swallow flag. The test
    // is made at compile time, so the branch is not instantiated for the other three classes.
    if constexpr (std::is_same_v<Listener, EventListenerTouchOneByOne>) {
        clone->setSwallowTouches(source->isSwallowTouches());
    }
    pushObject(L, clone, Kind::type);
    return 1;
}

} // namespace
} // namespace manual

using manual::cloneListenerHandler;

// Native entry to the same copying step the script's clone uses. It creates no listener and
// handles a single type, so copying a keyboard listener completely takes one call for each of its
// two types.
void cloneKeyboardHandler(const EventListenerKeyboard* source, EventListenerKeyboard* clone,
                          ScriptHandlerMgr::HandlerType type)
{
    cloneListenerHandler(source, clone, static_cast<int>(type));
}

// Copies the handler only; the swallow flag, which the script's clone carries over, is left to the
// caller.
void cloneTouchOneByOneHandler(const EventListenerTouchOneByOne* source, EventListenerTouchOneByOne* clone,
                               ScriptHandlerMgr::HandlerType type)
{
    cloneListenerHandler(source, clone, static_cast<int>(type));
}

void cloneTouchAllAtOnceHandler(const EventListenerTouchAllAtOnce* source, EventListenerTouchAllAtOnce* clone,
                                ScriptHandlerMgr::HandlerType type)
{
    cloneListenerHandler(source, clone, static_cast<int>(type));
}

void cloneMouseHandler(const EventListenerMouse* source, EventListenerMouse* clone, ScriptHandlerMgr::HandlerType type)
{
    cloneListenerHandler(source, clone, static_cast<int>(type));
}

namespace manual {

int lua_e2d_EventListenerKeyboard_create(lua_State* L)
{
    return createListener<EventListenerKeyboard>(L);
}

int tolua_e2d_EventListenerKeyboard_registerScriptHandler(lua_State* L)
{
    return registerListenerHandler<EventListenerKeyboard>(L);
}

// The list must name every type in the class's range, here 38 and 39; a type left out would be
// missing from the clone without any message.
int lua_e2d_EventListenerKeyboard_clone(lua_State* L)
{
    return cloneListener<EventListenerKeyboard>(L, {38, 39});
}

int lua_e2d_EventListenerTouchOneByOne_create(lua_State* L)
{
    return createListener<EventListenerTouchOneByOne>(L);
}

int tolua_e2d_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L)
{
    return registerListenerHandler<EventListenerTouchOneByOne>(L);
}

int lua_e2d_EventListenerTouchOneByOne_clone(lua_State* L)
{
    return cloneListener<EventListenerTouchOneByOne>(L, {40, 41, 42, 43});
}

int lua_e2d_EventListenerTouchAllAtOnce_create(lua_State* L)
{
    return createListener<EventListenerTouchAllAtOnce>(L);
}

int tolua_e2d_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L)
{
    return registerListenerHandler<EventListenerTouchAllAtOnce>(L);
}

int lua_e2d_EventListenerTouchAllAtOnce_clone(lua_State* L)
{
    return cloneListener<EventListenerTouchAllAtOnce>(L, {44, 45, 46, 47});
}

int lua_e2d_EventListenerMouse_create(lua_State* L)
{
    return createListener<EventListenerMouse>(L);
}

int tolua_e2d_EventListenerMouse_registerScriptHandler(lua_State* L)
{
    return registerListenerHandler<EventListenerMouse>(L);
}

int lua_e2d_EventListenerMouse_clone(lua_State* L)
{
    // All four mouse types are covered, with 49 copied last; the result is the same as in
    // ascending order apart from the sequence of the new ids.
    return cloneListener<EventListenerMouse>(L, {48, 50, 51, 49});
}

} // namespace manual
} // namespace e2d
