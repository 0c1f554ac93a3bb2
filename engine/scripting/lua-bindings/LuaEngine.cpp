/*
 * Carries engine events into Lua functions and their results back to C++. An event enters through
 * sendEvent or one of the handleEvent overloads, which choose a private handler by kind; that
 * handler checks its untyped data, gets the id of the script function from ScriptHandlerMgr or
 * from the event itself, pushes the arguments in order and runs the function through the shared
 * LuaStack. An id of 0 means that no script function is registered, and an event that is
 * incomplete or has no listener is answered with 0. The argument count given to the stack has to
 * match what was pushed, so the two must be changed together.
 */
#include "scripting/lua-bindings/LuaEngine.h"

#include "2d/core/Node.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/ScriptEvent.h"
#include "base/events/Acceleration.h"
#include "base/events/Event.h"
#include "base/events/Touch.h"
#include "scripting/lua-bindings/LuaEventRecords.h"
#include "scripting/lua-bindings/LuaStack.h"
#include "scripting/lua-bindings/ScriptHandlerMgr.h"

#include <cstdint>
#include <new>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// The one shared engine. It is set only once init has succeeded and is cleared by the destructor,
// so a non-null value means an engine that has its stack.
LuaEngine* s_luaEngine = nullptr;

using HandlerType = ScriptHandlerMgr::HandlerType;

// The two keypad keys a layer's keypad handler hears by name.
constexpr int kKeypadBackCode = 6;
constexpr int kKeypadMenuCode = 18;

// Looks up the script function registered for this object and type; callers treat 0 as "none" and
// stop. The integer form exists for types that arrive as plain numbers or are computed, as in
// handleControlEvent.
int handlerOf(void* object, int type)
{
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, type);
}

int handlerOf(void* object, HandlerType type)
{
    return handlerOf(object, static_cast<int>(type));
}

// Turns a phase number into the word the script receives, for example 2 into "ended". A number
// outside 0 to 3 gives null, on which the touch handlers drop the event.
const char* touchPhaseName(int phase)
{
    static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
    return phase >= 0 && phase <= 3 ? kNames[phase] : nullptr;
}

} // namespace

// Creates the engine on first use. When allocation or init fails the pointer stays null, so the
// caller gets null and the next call tries again. After the engine has been destroyed, a call here
// builds a new one.
LuaEngine* LuaEngine::getInstance()
{
    if (!s_luaEngine) {
        auto* engine = new (std::nothrow) LuaEngine();
        if (engine && engine->init()) {
            s_luaEngine = engine;
        } else {
            // Deleting is harmless when the allocation itself gave null. The failed engine was
            // never stored in s_luaEngine, so there is nothing to reset.
            delete engine;
        }
    }
    return s_luaEngine;
}

// Unlike getInstance this never creates an engine. It returns null before the first successful
// creation and after destruction, which lets a caller ask whether scripting is running without
// starting it.
LuaEngine* LuaEngine::peekInstance()
{
    return s_luaEngine;
}

bool LuaEngine::init()
{
    _stack = LuaStack::create();
    if (!_stack) {
        return false;
    }
    // The engine takes its own reference to the stack, which the destructor gives back with
    // release.
    _stack->retain();
    return true;
}

LuaEngine::~LuaEngine()
{
    // The registry's handler ids name functions of the state closed here.
    ScriptHandlerMgr::destroyInstance();
    // Null when init could not create the stack; the destructor also runs for such an engine.
    if (_stack) {
        _stack->release();
        _stack = nullptr;
    }
    // Only the shared engine clears the pointer; destroying an instance whose init failed must not
    // touch it.
    if (s_luaEngine == this) {
        s_luaEngine = nullptr;
    }
}

// Clears both records of an object: what the stack holds for it and its entries in the handler
// registry. Handlers are looked up by object address, so an entry left behind could answer for a
// new object placed at the same address.
void LuaEngine::removeScriptObjectByObject(Ref* object)
{
    _stack->removeScriptObjectByObject(object);
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(object);
}

void LuaEngine::removeScriptHandler(int handler)
{
    _stack->removeScriptHandler(handler);
}

int LuaEngine::reallocateScriptHandler(int handler)
{
    LuaStack::Frame frame(*_stack);
    const int result = _stack->reallocateScriptHandler(handler);
    _stack->clean();
    return result;
}

// Runs a piece of Lua source. The result is kept in a local so that the stack can be cleaned
// before it is returned; the other execute methods follow the same order.
int LuaEngine::executeString(const char* code)
{
    LuaStack::Frame frame(*_stack);
    const int result = _stack->executeString(code);
    _stack->clean();
    return result;
}

int LuaEngine::executeScriptFile(const char* filename)
{
    LuaStack::Frame frame(*_stack);
    const int result = _stack->executeScriptFile(filename);
    _stack->clean();
    return result;
}

int LuaEngine::executeGlobalFunction(const char* functionName)
{
    LuaStack::Frame frame(*_stack);
    const int result = _stack->executeGlobalFunction(functionName);
    _stack->clean();
    return result;
}

bool LuaEngine::handleAssert(const char* message)
{
    LuaStack::Frame frame(*_stack);
    const bool result = _stack->handleAssert(message);
    _stack->clean();
    return result;
}

// Hands the config text to the global Lua function __onParseConfig as (configType, text). Returns
// true only when that function exists and its call gives a non-zero result.
bool LuaEngine::parseConfig(int configType, const char* text)
{
    lua_State* L = _stack->getLuaState();
    LuaStack::Frame frame(*_stack);
    lua_getglobal(L, "__onParseConfig");
    // lua_getglobal pushes a value even when the global is missing (nil then), so this exit has to
    // clean the stack too.
    if (!lua_isfunction(L, -1)) {
        _stack->clean();
        return false;
    }
    _stack->pushInt(configType);
    _stack->pushString(text);
    const bool result = _stack->executeFunction(2) != 0;
    _stack->clean();
    return result;
}

void LuaEngine::addSearchPath(const char* path)
{
    _stack->addSearchPath(path);
}

void LuaEngine::addLuaLoader(int (*loader)(lua_State*))
{
    _stack->addLuaLoader(loader);
}

int LuaEngine::reload(const char* moduleName)
{
    LuaStack::Frame frame(*_stack);
    const int result = _stack->reload(moduleName);
    _stack->clean();
    return result;
}

// Calls a timer function with the elapsed time as its only argument. The node is accepted but not
// used, so the script function is not told which node the timer belongs to.
int LuaEngine::executeSchedule(int handler, float dt, void* /*node*/)
{
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushFloat(dt);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

int LuaEngine::executeNotificationEvent(int handler, const char* name)
{
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushString(name);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

// Calls the function with the event name and, if there is a source, the source object as second
// argument. Without a source the script gets one argument, not a trailing nil.
int LuaEngine::executeEvent(int handler, const char* eventName, Ref* source, const char* sourceTypeName)
{
    LuaStack::Frame frame(*_stack);
    _stack->pushString(eventName);
    int count = 1;
    if (source) {
        // The type name decides which Lua class the object is pushed as; without one it is pushed
        // as the general "cc.Ref".
        _stack->pushObject(source, sourceTypeName ? sourceTypeName : "cc.Ref");
        ++count;
    }
    const int result = _stack->executeFunctionByHandler(handler, count);
    _stack->clean();
    return result;
}

// Picks the handler by event kind and passes on its result. The data pointer is untyped, so the
// sender must pair each kind with the structure its handler casts to; a mismatch is not detected
// here.
int LuaEngine::sendEvent(ScriptEvent* event)
{
    if (!event) {
        return 0;
    }
    switch (event->kind) {
    case ScriptEventKind::NODE:
        return handleNodeEvent(event->data);
    case ScriptEventKind::MENU_CLICKED:
        return handleMenuClickedEvent(event->data);
    case ScriptEventKind::CALL_FUNC:
        return handleCallFuncActionEvent(event->data);
    case ScriptEventKind::SCHEDULE:
        return handleScheduler(event->data);
    case ScriptEventKind::TOUCH:
        return handleTouchEvent(event->data);
    case ScriptEventKind::TOUCHES:
        return handleTouchesEvent(event->data);
    case ScriptEventKind::KEYPAD:
        return handleKeypadEvent(event->data);
    case ScriptEventKind::ACCELEROMETER:
        return handleAccelerometerEvent(event->data);
    case ScriptEventKind::CONTROL:
        return handleControlEvent(event->data);
    case ScriptEventKind::COMMON:
        return handleCommonEvent(event->data);
    // Kinds without a case are ignored and answered with 0.
    default:
        return 0;
    }
}

// Tells a node's script function about a stage in the node's life, by name. The value points to an
// int that indexes kActions: 2, for example, calls the function with "enterTransitionFinish".
int LuaEngine::handleNodeEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    static const char* const kActions[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    const int action = *static_cast<int*>(basic->value);
    // The bounds follow the five names in kActions; adding a name means raising the upper limit as
    // well.
    if (action < 0 || action > 4) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::NODE);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushString(kActions[action]);
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

// Calls the click function with (tag, item).
int LuaEngine::handleMenuClickedEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::MENU_CLICKED);
    if (handler == 0) {
        return 0;
    }
    // The object is an untyped pointer, so this cast is valid only if the sender stored it as a
    // Ref*.
    auto* item = static_cast<Ref*>(basic->object);
    // The tag a sender passes in the value, else the item's own.
    int tag = 0;
    // Testing the pointer, not the number, lets a sender pass 0 as a real tag. An item that is not
    // a Node and comes without a value is reported with tag 0.
    if (basic->value) {
        tag = *static_cast<int*>(basic->value);
    } else if (auto* node = dynamic_cast<Node*>(item)) {
        tag = node->getTag();
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushInt(tag);
    _stack->pushObject(item, "cc.MenuItem");
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

// Runs the function registered for a call action, giving it the target node if the sender supplied
// one and no arguments otherwise.
int LuaEngine::handleCallFuncActionEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::CALLFUNC);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    int count = 0;
    if (basic->value) {
        // The sender stores the target as a Node*; converting through Ref*
        // straight from the untyped pointer would skip the base adjustment.
        _stack->pushObject(static_cast<Node*>(basic->value), "cc.Node");
        count = 1;
    }
    const int result = _stack->executeFunctionByHandler(handler, count);
    _stack->clean();
    return result;
}

// The event already carries the handler id, so the registry is not asked; executeSchedule deals
// with an id of 0.
int LuaEngine::handleScheduler(void* data)
{
    auto* schedule = static_cast<ScheduleScriptEventData*>(data);
    if (!schedule) {
        return 0;
    }
    return executeSchedule(schedule->handlerId, schedule->dt, schedule->node);
}

// Reports a single touch as (phase, x, y). It uses the same registration type as
// handleTouchesEvent, so a function registered there must be ready for either argument form.
int LuaEngine::handleTouchEvent(void* data)
{
    auto* touchData = static_cast<TouchScriptEventData*>(data);
    if (!touchData || !touchData->node || !touchData->touch) {
        return 0;
    }
    const char* phase = touchPhaseName(touchData->action);
    if (!phase) {
        return 0;
    }
    const int handler = handlerOf(touchData->node, HandlerType::TOUCHES);
    if (handler == 0) {
        return 0;
    }
    // The touch gives its position in view coordinates; the script gets it after conversion by
    // toGL.
    const Vec2 point = DirectorSeam::toGL(touchData->touch->getLocationInView());
    LuaStack::Frame frame(*_stack);
    _stack->pushString(phase);
    _stack->pushFloat(point.x);
    _stack->pushFloat(point.y);
    const int result = _stack->executeFunctionByHandler(handler, 3);
    _stack->clean();
    return result;
}

// Reports several touches at once as (phase, list). The list is flat, with three entries per
// touch: x, y and id. With two touches, entries 1 to 3 describe the first and 4 to 6 the second.
int LuaEngine::handleTouchesEvent(void* data)
{
    auto* touchesData = static_cast<TouchesScriptEventData*>(data);
    if (!touchesData || !touchesData->node || touchesData->touches.empty()) {
        return 0;
    }
    const char* phase = touchPhaseName(touchesData->action);
    if (!phase) {
        return 0;
    }
    const int handler = handlerOf(touchesData->node, HandlerType::TOUCHES);
    if (handler == 0) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    LuaStack::Frame frame(*_stack);
    _stack->pushString(phase);
    lua_newtable(L);
    int index = 1;
    for (Touch* touch : touchesData->touches) {
        // A null touch is skipped before index moves on, so the list has no gaps and its groups of
        // three stay aligned.
        if (!touch) {
            continue;
        }
        const Vec2 point = DirectorSeam::toGL(touch->getLocationInView());
        lua_pushnumber(L, point.x);
        // The number just pushed is on top, so the table is at -2. lua_rawseti pops the number,
        // which leaves the table on top for the next entry and, in the end, as the second
        // argument.
        lua_rawseti(L, -2, index++);
        lua_pushnumber(L, point.y);
        lua_rawseti(L, -2, index++);
        lua_pushinteger(L, touch->getID());
        lua_rawseti(L, -2, index++);
    }
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

// Passes the two known keys on by name. Any other key still calls the function, but with no
// arguments, so the script sees nil in place of a name.
int LuaEngine::handleKeypadEvent(void* data)
{
    auto* keypad = static_cast<KeypadScriptEventData*>(data);
    if (!keypad || !keypad->node) {
        return 0;
    }
    const int handler = handlerOf(keypad->node, HandlerType::KEYPAD);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    int count = 0;
    if (keypad->keyCode == kKeypadBackCode) {
        _stack->pushString("backClicked");
        count = 1;
    } else if (keypad->keyCode == kKeypadMenuCode) {
        _stack->pushString("menuClicked");
        count = 1;
    }
    const int result = _stack->executeFunctionByHandler(handler, count);
    _stack->clean();
    return result;
}

// Calls the function with x, y, z and the timestamp. All four are narrowed to float here, whereas
// handleEventAcc passes them to lua_pushnumber without that cast.
int LuaEngine::handleAccelerometerEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::ACCELEROMETER);
    if (handler == 0) {
        return 0;
    }
    const auto* acc = static_cast<const Acceleration*>(basic->value);
    LuaStack::Frame frame(*_stack);
    _stack->pushFloat(static_cast<float>(acc->x));
    _stack->pushFloat(static_cast<float>(acc->y));
    _stack->pushFloat(static_cast<float>(acc->z));
    _stack->pushFloat(static_cast<float>(acc->timestamp));
    const int result = _stack->executeFunctionByHandler(handler, 4);
    _stack->clean();
    return result;
}

// The value is a bit mask that may name several control events at once, and each set bit from 0 to
// 8 has its own registered function. Mask 5 (bits 0 and 2) runs the functions for
// CONTROL_TOUCH_DOWN and for the type two places after it.
int LuaEngine::handleControlEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int mask = *static_cast<int*>(basic->value);
    int result = 0;
    for (int bit = 0; bit <= 8; ++bit) {
        if ((mask & (1 << bit)) == 0) {
            continue;
        }
        // Adding the bit number to the first type works only while the nine control types stay
        // consecutive and in bit order in HandlerType.
        const int handler = handlerOf(basic->object, static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + bit);
        if (handler == 0) {
            continue;
        }
        LuaStack::Frame frame(*_stack);
        _stack->pushObject(static_cast<Ref*>(basic->object), "cc.Ref");
        // The function receives the whole mask, not just the bit it was called for.
        _stack->pushInt(mask);
        result = _stack->executeFunctionByHandler(handler, 2);
        _stack->clean();
    }
    // When several functions ran, this is the result of the last one; earlier results are
    // overwritten. It stays 0 if none was registered.
    return result;
}

// Calls a function whose id travels in the event, with the event name and, if set, the source
// object. An empty class name makes the source go out as "cc.Ref".
int LuaEngine::handleCommonEvent(void* data)
{
    auto* common = static_cast<CommonScriptData*>(data);
    if (!common || common->handlerId == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushString(common->eventName);
    int count = 1;
    if (common->source) {
        _stack->pushObject(common->source, common->sourceClassName[0] ? common->sourceClassName : "cc.Ref");
        ++count;
    }
    const int result = _stack->executeFunctionByHandler(common->handlerId, count);
    _stack->clean();
    return result;
}

// Second way in, for events identified by handler type instead of ScriptEventKind. Types that
// share a payload share a method, which gets the type as well when it needs it for the lookup. The
// types that ask the script for values are not handled here but in the overload with a reader.
int LuaEngine::handleEvent(int handlerType, void* data)
{
    switch (static_cast<HandlerType>(handlerType)) {
    case HandlerType::SCROLLVIEW_SCROLL:
    case HandlerType::SCROLLVIEW_ZOOM:
    case HandlerType::TABLECELL_TOUCHED:
    case HandlerType::TABLECELL_HIGHLIGHT:
    case HandlerType::TABLECELL_UNHIGHLIGHT:
    case HandlerType::TABLECELL_WILL_RECYCLE:
        return handleTableViewEvent(handlerType, data);
    case HandlerType::ASSETSMANAGER_PROGRESS:
    case HandlerType::ASSETSMANAGER_SUCCESS:
    case HandlerType::ASSETSMANAGER_ERROR:
        return handleAssetsManagerEvent(handlerType, data);
    case HandlerType::ARMATURE_EVENT:
        return handleArmatureEvent(data);
    case HandlerType::EVENT_ACC:
        return handleEventAcc(data);
    case HandlerType::EVENT_CUSTOM:
        return handleEventCustom(data);
    case HandlerType::EVENT_KEYBOARD_PRESSED:
    case HandlerType::EVENT_KEYBOARD_RELEASED:
        return handleEventKeyboard(handlerType, data);
    case HandlerType::EVENT_TOUCH_BEGAN:
    case HandlerType::EVENT_TOUCH_MOVED:
    case HandlerType::EVENT_TOUCH_ENDED:
    case HandlerType::EVENT_TOUCH_CANCELLED:
        return handleEventTouch(handlerType, data);
    case HandlerType::EVENT_TOUCHES_BEGAN:
    case HandlerType::EVENT_TOUCHES_MOVED:
    case HandlerType::EVENT_TOUCHES_ENDED:
    case HandlerType::EVENT_TOUCHES_CANCELLED:
        return handleEventTouches(handlerType, data);
    case HandlerType::EVENT_MOUSE_DOWN:
    case HandlerType::EVENT_MOUSE_UP:
    case HandlerType::EVENT_MOUSE_MOVE:
    case HandlerType::EVENT_MOUSE_SCROLL:
        return handleEventMouse(handlerType, data);
    default:
        return 0;
    }
}

// Calls the function with the table view and, for cell events, the cell. A cell event without a
// cell is dropped before the lookup.
int LuaEngine::handleTableViewEvent(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    Ref* cell = nullptr;
    // The cell events carry the cell; scroll and zoom carry nothing.
    if (type >= static_cast<int>(HandlerType::TABLECELL_TOUCHED)) {
        cell = static_cast<Ref*>(static_cast<LuaTableViewEventRecord*>(basic->value)->pointer);
        if (!cell) {
            return 0;
        }
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushObject(static_cast<Ref*>(basic->object), "cc.TableView");
    int count = 1;
    if (cell) {
        _stack->pushObject(cell, "cc.TableViewCell");
        ++count;
    }
    const int result = _stack->executeFunctionByHandler(handler, count);
    _stack->clean();
    return result;
}

// Progress and error pass one int read from the value; success calls its function without
// arguments.
int LuaEngine::handleAssetsManagerEvent(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    int count = 0;
    if (type != static_cast<int>(HandlerType::ASSETSMANAGER_SUCCESS)) {
        _stack->pushInt(*static_cast<int*>(basic->value));
        count = 1;
    }
    const int result = _stack->executeFunctionByHandler(handler, count);
    _stack->clean();
    return result;
}

// Calls one registered function with arguments that depend on the record's kind: 0 for a movement,
// 1 for a frame event, 2 for a single float. The script therefore has to tell them apart by what
// it receives. Its results are not passed on; the method returns 0 in every case.
int LuaEngine::handleArmatureEvent(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::ARMATURE_EVENT);
    if (handler == 0) {
        return 0;
    }
    auto* record = static_cast<LuaArmatureEventRecord*>(basic->value);
    if (!record->data) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    switch (record->kind) {
    case 0: {
        // The kind alone decides this cast, so the sender must set kind and data together.
        auto* movement = static_cast<LuaArmatureMovementData*>(record->data);
        _stack->pushObject(movement->armature, "ccs.Armature");
        _stack->pushInt(movement->movementType);
        _stack->pushString(movement->movementId.c_str(), static_cast<int>(movement->movementId.size()));
        _stack->executeFunctionByHandler(handler, 3);
        break;
    }
    case 1: {
        auto* frameEvent = static_cast<LuaArmatureFrameData*>(record->data);
        _stack->pushObject(frameEvent->bone, "ccs.Bone");
        _stack->pushString(frameEvent->frameEventName.c_str(), static_cast<int>(frameEvent->frameEventName.size()));
        _stack->pushInt(frameEvent->originFrameIndex);
        _stack->pushInt(frameEvent->currentFrameIndex);
        _stack->executeFunctionByHandler(handler, 4);
        break;
    }
    case 2:
        _stack->pushFloat(*static_cast<float*>(record->data));
        _stack->executeFunctionByHandler(handler, 1);
        break;
    default:
        break;
    }
    _stack->clean();
    return 0;
}

// Calls the function with five arguments: the event, then x, y, z and the timestamp.
int LuaEngine::handleEventAcc(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    auto* record = static_cast<LuaAccelerationEventRecord*>(basic->value);
    if (!record->acceleration) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::EVENT_ACC);
    if (handler == 0) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    LuaStack::Frame frame(*_stack);
    _stack->pushObject(record->event, "cc.Event");
    lua_pushnumber(L, record->acceleration->x);
    lua_pushnumber(L, record->acceleration->y);
    lua_pushnumber(L, record->acceleration->z);
    lua_pushnumber(L, record->acceleration->timestamp);
    const int result = _stack->executeFunctionByHandler(handler, 5);
    _stack->clean();
    return result;
}

int LuaEngine::handleEventCustom(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::EVENT_CUSTOM);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    // Here the value is the event object itself, not a record that points to it, and it must have
    // been stored as a Ref*.
    _stack->pushObject(static_cast<Ref*>(basic->value), "cc.EventCustom");
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

// Calls the function with (keyCode, event). Press and release differ only in the type used for the
// lookup and are not named in the arguments.
int LuaEngine::handleEventKeyboard(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    auto* record = static_cast<LuaKeyboardEventRecord*>(basic->value);
    LuaStack::Frame frame(*_stack);
    _stack->pushInt(record->keyCode);
    _stack->pushObject(record->event, "cc.Event");
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

// Calls the function with (touch, event). The phase is not an argument: it is expressed by which
// type's function is called. The function's result goes back to the sender.
int LuaEngine::handleEventTouch(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    auto* record = static_cast<LuaTouchEventRecord*>(basic->value);
    if (!record->touch || !record->event) {
        return 0;
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushObject(record->touch, "cc.Touch");
    _stack->pushObject(record->event, "cc.Event");
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

// Like handleEventTouch, but the first argument is an array of touch objects in the record's
// order, starting at index 1 as Lua arrays do.
int LuaEngine::handleEventTouches(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    auto* record = static_cast<LuaTouchesEventRecord*>(basic->value);
    if (!record->event || record->touches.empty()) {
        return 0;
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    LuaStack::Frame frame(*_stack);
    lua_newtable(L);
    int index = 1;
    for (Touch* touch : record->touches) {
        _stack->pushObject(touch, "cc.Touch");
        lua_rawseti(L, -2, index++);
    }
    // The event is pushed only after the array is filled, because the loop expects the table right
    // below the value it stores.
    _stack->pushObject(record->event, "cc.Event");
    const int result = _stack->executeFunctionByHandler(handler, 2);
    _stack->clean();
    return result;
}

// Passes only the event object; the script reads any details from it. The type selects the
// function for down, up, move or scroll.
int LuaEngine::handleEventMouse(int type, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || !basic->value) {
        return 0;
    }
    auto* record = static_cast<LuaMouseEventRecord*>(basic->value);
    if (!record->event) {
        return 0;
    }
    const int handler = handlerOf(basic->object, type);
    if (handler == 0) {
        return 0;
    }
    LuaStack::Frame frame(*_stack);
    _stack->pushObject(record->event, "cc.Event");
    const int result = _stack->executeFunctionByHandler(handler, 1);
    _stack->clean();
    return result;
}

// Asks a table view's script function for values: the size of a cell, the cell at an index, or the
// number of cells. The answer is collected through the reader, and the return value only says
// whether the call succeeded (1) or not (0). Other types, or a request for fewer than one result,
// give 0 without calling the script.
int LuaEngine::handleEvent(int handlerType, void* data, int numResults, const ResultReader& reader)
{
    const auto kind = static_cast<HandlerType>(handlerType);
    if (kind != HandlerType::TABLECELL_SIZE_FOR_INDEX && kind != HandlerType::TABLECELL_AT_INDEX &&
        kind != HandlerType::TABLEVIEW_NUMS_OF_CELLS) {
        return 0;
    }
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object || numResults < 1) {
        return 0;
    }
    // The number of cells is asked without an index.
    const bool withIndex = kind != HandlerType::TABLEVIEW_NUMS_OF_CELLS;
    std::int64_t index = 0;
    if (withIndex) {
        auto* record = static_cast<LuaTableViewEventRecord*>(basic->value);
        if (!record || !record->pointer) {
            return 0;
        }
        // The record holds a pointer to the index, and it must point to a 64-bit integer; a
        // narrower variable would be read past its end.
        index = *static_cast<std::int64_t*>(record->pointer);
    }
    const int handler = handlerOf(basic->object, handlerType);
    if (handler == 0) {
        return 0;
    }
    // The function gets the table view first and then, except when asked for the number of cells,
    // the index, so count is 1 or 2.
    _stack->pushObject(static_cast<Ref*>(basic->object), "cc.TableView");
    int count = 1;
    if (withIndex) {
        _stack->pushLong(index);
        ++count;
    }
    return _stack->executeFunctionWithResults(handler, count, numResults, reader) ? 1 : 0;
}

} // namespace e2d
