/*
 * Turns native events into calls of Lua handlers. An event enters through sendEvent, which picks a
 * method by event kind, or through handleEvent, which picks one by handler type range. That method
 * checks the untyped data, finds the handler id in ScriptHandlerMgr or in the data itself, and
 * pushes arguments through callHandler, which runs the function inside a stack frame. Table view
 * questions that need answers take the second handleEvent, which hands results to a reader. The
 * one engine instance owns the LuaStack they share, and missing data or a missing handler gives 0.
 */
#include "scripting/lua-bindings/runtime/LuaEngine.h"

#include "2d/core/Node.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "base/ScriptEvent.h"
#include "base/events/Acceleration.h"
#include "base/events/Event.h"
#include "base/events/Touch.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <cstdint>
#include <new>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

LuaEngine* s_luaEngine = nullptr;

using HandlerType = ScriptHandlerMgr::HandlerType;

// The two keypad keys a layer's keypad handler hears by name.
constexpr int kKeypadBackCode = 6;
constexpr int kKeypadMenuCode = 18;

// The registry is keyed by the object's address, so the pointer in the event data must be the same
// one the handler was registered with.
int handlerOf(void* object, int type)
{
    return ScriptHandlerMgr::getInstance()->getObjectHandler(object, type);
}

int handlerOf(void* object, HandlerType type)
{
    return handlerOf(object, static_cast<int>(type));
}

// Phase 2 gives "ended"; a value outside 0 to 3 gives null, on which both touch methods drop the
// event.
const char* touchPhaseName(int phase)
{
    static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
    return phase >= 0 && phase <= 3 ? kNames[phase] : nullptr;
}

// Runs `run` inside a stack frame and cleans the stack after it.
template <typename Run> auto inFrame(LuaStack& stack, Run&& run)
{
    // The frame outlives the clean call and closes when this function returns. The result is
    // copied out before cleaning, so `run` has to return a plain value that does not refer to the
    // Lua stack.
    LuaStack::Frame frame(stack);
    const auto result = run();
    stack.clean();
    return result;
}

// Calls a script handler with the arguments that `push` leaves on the stack
// (it returns how many); a zero handler is not called.
template <typename Push> int callHandler(LuaStack& stack, int handler, Push&& push)
{
    // Tested before `push` runs, so an object without a handler costs no pushes and the argument
    // code may assume that a call follows.
    if (handler == 0) {
        return 0;
    }
    // push() is evaluated as an argument, so the values are on the stack before the handler is
    // fetched and run. The count it returns must match what it pushed.
    return inFrame(stack, [&] { return stack.executeFunctionByHandler(handler, push()); });
}

// The event data of the handler types whose record names an object and a
// value; null when either is missing.
BasicScriptEventData* withObjectAndValue(void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    return basic && basic->object && basic->value ? basic : nullptr;
}

// The handler kinds the plain event entry serves, by range of handler type.
struct EventRoute {
    // Both ends belong to the range; a route for a single type names it twice.
    HandlerType first;
    HandlerType last;
    int (LuaEngine::*handle)(int, void*);
};

} // namespace

// The instance is published only after init succeeds. On failure the half-built engine is deleted
// and null returned, so the next call tries again from the start.
LuaEngine* LuaEngine::getInstance()
{
    if (!s_luaEngine) {
        auto* engine = new (std::nothrow) LuaEngine();
        if (engine && engine->init()) {
            s_luaEngine = engine;
        } else {
            delete engine;
        }
    }
    return s_luaEngine;
}

// Unlike getInstance this never creates an engine, so null simply means that none exists now.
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
    // This reference is the engine's own and is given back in the destructor.
    _stack->retain();
    return true;
}

LuaEngine::~LuaEngine()
{
    // The registry's handler ids name functions of the state closed here.
    ScriptHandlerMgr::destroyInstance();
    // The stack is null when init failed, since getInstance deletes such an engine through this
    // same destructor.
    if (_stack) {
        _stack->release();
        _stack = nullptr;
    }
    // Cleared last, so a getInstance call made while the stack is being released still finds this
    // engine and does not build a second one.
    if (s_luaEngine == this) {
        s_luaEngine = nullptr;
    }
}

// An object has two script-side records, its user value in the stack and its handlers in the
// registry; both are dropped here so that neither outlives it under a reused address.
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
    return inFrame(*_stack, [&] { return _stack->reallocateScriptHandler(handler); });
}

int LuaEngine::executeString(const char* code)
{
    return inFrame(*_stack, [&] { return _stack->executeString(code); });
}

int LuaEngine::executeScriptFile(const char* filename)
{
    return inFrame(*_stack, [&] { return _stack->executeScriptFile(filename); });
}

int LuaEngine::executeGlobalFunction(const char* functionName)
{
    return inFrame(*_stack, [&] { return _stack->executeGlobalFunction(functionName); });
}

bool LuaEngine::handleAssert(const char* message)
{
    return inFrame(*_stack, [&] { return _stack->handleAssert(message); });
}

// Hands the text to the script global __onParseConfig as (configType, text). The result is false
// when that global is not a function, and otherwise tells whether the call returned nonzero.
bool LuaEngine::parseConfig(int configType, const char* text)
{
    lua_State* L = _stack->getLuaState();
    return inFrame(*_stack, [&] {
        // The function has to lie below its arguments, so it is fetched first. If it is not a
        // function, the value fetched is left for inFrame to clean away.
        lua_getglobal(L, "__onParseConfig");
        if (!lua_isfunction(L, -1)) {
            return false;
        }
        _stack->pushInt(configType);
        _stack->pushString(text);
        return _stack->executeFunction(2) != 0;
    });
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
    return inFrame(*_stack, [&] { return _stack->reload(moduleName); });
}

// The caller supplies the handler id, so no registry lookup takes place; the script receives only
// the time step.
int LuaEngine::executeSchedule(int handler, float dt, void* /*node*/)
{
    return callHandler(*_stack, handler, [&] {
        _stack->pushFloat(dt);
        return 1;
    });
}

int LuaEngine::executeNotificationEvent(int handler, const char* name)
{
    return callHandler(*_stack, handler, [&] {
        _stack->pushString(name);
        return 1;
    });
}

int LuaEngine::executeEvent(int handler, const char* eventName, Ref* source, const char* sourceTypeName)
{
    // Called even for a zero handler: the stack reports the missing function.
    return inFrame(*_stack, [&] {
        _stack->pushString(eventName);
        int count = 1;
        if (source) {
            // With a source the handler gets two arguments, the name and then the object; without
            // one it gets the name alone, not a trailing nil.
            _stack->pushObject(source, sourceTypeName ? sourceTypeName : "cc.Ref");
            ++count;
        }
        return _stack->executeFunctionByHandler(handler, count);
    });
}

int LuaEngine::sendEvent(ScriptEvent* event)
{
    // By event kind, in ScriptEventKind order; the kinds after COMMON have no
    // script handler here.
    static int (LuaEngine::*const kHandlers[])(int, void*) = {
        &LuaEngine::handleNodeEvent,   &LuaEngine::handleMenuClickedEvent,   &LuaEngine::handleCallFuncActionEvent,
        &LuaEngine::handleScheduler,   &LuaEngine::handleTouchEvent,         &LuaEngine::handleTouchesEvent,
        &LuaEngine::handleKeypadEvent, &LuaEngine::handleAccelerometerEvent, &LuaEngine::handleControlEvent,
        &LuaEngine::handleCommonEvent,
    };
    if (!event) {
        return 0;
    }
    // The kind indexes the table directly, so entries must stay in enum order. A negative kind
    // turns into a huge unsigned value and fails the same bounds check as one past the end.
    const auto kind = static_cast<std::size_t>(event->kind);
    if (kind >= sizeof kHandlers / sizeof kHandlers[0]) {
        return 0;
    }
    return (this->*kHandlers[kind])(static_cast<int>(kind), event->data);
}

int LuaEngine::handleNodeEvent(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    static const char* const kActions[] = {"enter", "exit", "enterTransitionFinish", "exitTransitionStart", "cleanup"};
    // The value points to an int from 0 to 4 that selects the name; 3, for example, reaches the
    // script as "exitTransitionStart".
    const int action = *static_cast<int*>(basic->value);
    if (action < 0 || action > 4) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::NODE), [&] {
        _stack->pushString(kActions[action]);
        return 1;
    });
}

int LuaEngine::handleMenuClickedEvent(int, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object) {
        return 0;
    }
    // An untyped pointer can only be turned back into the type it was stored from, so the sender
    // must have stored the item as a Ref pointer. The same holds for the other objects cast this
    // way below.
    auto* item = static_cast<Ref*>(basic->object);
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::MENU_CLICKED), [&] {
        // The tag a sender passes in the value, else the item's own.
        int tag = 0;
        if (basic->value) {
            tag = *static_cast<int*>(basic->value);
        } else if (auto* node = dynamic_cast<Node*>(item)) {
            tag = node->getTag();
        }
        _stack->pushInt(tag);
        _stack->pushObject(item, "cc.MenuItem");
        return 2;
    });
}

int LuaEngine::handleCallFuncActionEvent(int, void* data)
{
    auto* basic = static_cast<BasicScriptEventData*>(data);
    if (!basic || !basic->object) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::CALLFUNC), [&] {
        // An action without a target still calls its handler, just with no arguments.
        if (!basic->value) {
            return 0;
        }
        // The sender stores the target as a Node*; converting through Ref*
        // straight from the untyped pointer would skip the base adjustment.
        _stack->pushObject(static_cast<Node*>(basic->value), "cc.Node");
        return 1;
    });
}

int LuaEngine::handleScheduler(int, void* data)
{
    auto* schedule = static_cast<ScheduleScriptEventData*>(data);
    if (!schedule) {
        return 0;
    }
    // The handler id travels in the event data, so the registry is not asked, and executeSchedule
    // ignores a zero id.
    return executeSchedule(schedule->handlerId, schedule->dt, schedule->node);
}

int LuaEngine::handleTouchEvent(int, void* data)
{
    auto* touchData = static_cast<TouchScriptEventData*>(data);
    if (!touchData || !touchData->node || !touchData->touch) {
        return 0;
    }
    const char* phase = touchPhaseName(touchData->action);
    if (!phase) {
        return 0;
    }
    // Single and multiple touches share the TOUCHES handler type. A script tells them apart by the
    // arguments: here the phase and two numbers, in handleTouchesEvent the phase and a table.
    return callHandler(*_stack, handlerOf(touchData->node, HandlerType::TOUCHES), [&] {
        const Vec2 point = DirectorSeam::toGL(touchData->touch->getLocationInView());
        _stack->pushString(phase);
        _stack->pushFloat(point.x);
        _stack->pushFloat(point.y);
        return 3;
    });
}

int LuaEngine::handleTouchesEvent(int, void* data)
{
    auto* touchesData = static_cast<TouchesScriptEventData*>(data);
    if (!touchesData || !touchesData->node || touchesData->touches.empty()) {
        return 0;
    }
    const char* phase = touchPhaseName(touchesData->action);
    if (!phase) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    return callHandler(*_stack, handlerOf(touchesData->node, HandlerType::TOUCHES), [&] {
        _stack->pushString(phase);
        // The table is flat, three numbers per touch: x, y and id. Two touches fill slots 1 to 6,
        // with the second touch's x in slot 4.
        lua_newtable(L);
        int index = 1;
        for (Touch* touch : touchesData->touches) {
            // Skipped before the index moves, so a null touch leaves no hole in the sequence.
            if (!touch) {
                continue;
            }
            const Vec2 point = DirectorSeam::toGL(touch->getLocationInView());
            lua_pushnumber(L, point.x);
            // The number is on top and the table just below it, at -2; rawseti pops the number, so
            // the table is on top again for the next one.
            lua_rawseti(L, -2, index++);
            lua_pushnumber(L, point.y);
            lua_rawseti(L, -2, index++);
            lua_pushinteger(L, touch->getID());
            lua_rawseti(L, -2, index++);
        }
        return 2;
    });
}

int LuaEngine::handleKeypadEvent(int, void* data)
{
    auto* keypad = static_cast<KeypadScriptEventData*>(data);
    if (!keypad || !keypad->node) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(keypad->node, HandlerType::KEYPAD), [&] {
        if (keypad->keyCode == kKeypadBackCode) {
            _stack->pushString("backClicked");
            return 1;
        }
        if (keypad->keyCode == kKeypadMenuCode) {
            _stack->pushString("menuClicked");
            return 1;
        }
        // Other keys still call the handler, but with no arguments.
        return 0;
    });
}

int LuaEngine::handleAccelerometerEvent(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    const auto* acc = static_cast<const Acceleration*>(basic->value);
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::ACCELEROMETER), [&] {
        // The script gets x, y, z and timestamp as floats and no event object. handleEventAcc
        // passes the same fields without the narrowing and puts the event first.
        _stack->pushFloat(static_cast<float>(acc->x));
        _stack->pushFloat(static_cast<float>(acc->y));
        _stack->pushFloat(static_cast<float>(acc->z));
        _stack->pushFloat(static_cast<float>(acc->timestamp));
        return 4;
    });
}

int LuaEngine::handleControlEvent(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    // One mask can report several control events at once. Bit n belongs to the handler type
    // CONTROL_TOUCH_DOWN + n, so those nine types must stay consecutive and in bit order. A mask
    // of 5 calls the handlers for offsets 0 and 2, and each receives the whole mask, 5.
    const int mask = *static_cast<int*>(basic->value);
    int result = 0;
    for (int bit = 0; bit <= 8; ++bit) {
        if ((mask & (1 << bit)) == 0) {
            continue;
        }
        const int handler = handlerOf(basic->object, static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + bit);
        if (handler == 0) {
            continue;
        }
        result = callHandler(*_stack, handler, [&] {
            _stack->pushObject(static_cast<Ref*>(basic->object), "cc.Ref");
            _stack->pushInt(mask);
            return 2;
        });
    }
    // The result of the last handler called, or 0 when none was; earlier results are overwritten.
    return result;
}

int LuaEngine::handleCommonEvent(int, void* data)
{
    auto* common = static_cast<CommonScriptData*>(data);
    if (!common) {
        return 0;
    }
    // The handler id comes with the event, as it does for the scheduler, and 0 means no call.
    return callHandler(*_stack, common->handlerId, [&] {
        _stack->pushString(common->eventName);
        if (!common->source) {
            return 1;
        }
        // An empty class name falls back to the base type, so the source is still pushed as an
        // object.
        _stack->pushObject(common->source, common->sourceClassName[0] ? common->sourceClassName : "cc.Ref");
        return 2;
    });
}

// The first route whose range holds the type takes the event, so the table relies on the enum
// keeping each group consecutive. The type is passed on because most groups use it to find the
// handler of that exact type. A type in no range gives 0.
int LuaEngine::handleEvent(int handlerType, void* data)
{
    static const EventRoute kRoutes[] = {
        {HandlerType::SCROLLVIEW_SCROLL, HandlerType::TABLECELL_WILL_RECYCLE, &LuaEngine::handleTableViewEvent},
        {HandlerType::ASSETSMANAGER_PROGRESS, HandlerType::ASSETSMANAGER_ERROR, &LuaEngine::handleAssetsManagerEvent},
        {HandlerType::ARMATURE_EVENT, HandlerType::ARMATURE_EVENT, &LuaEngine::handleArmatureEvent},
        {HandlerType::EVENT_ACC, HandlerType::EVENT_ACC, &LuaEngine::handleEventAcc},
        {HandlerType::EVENT_CUSTOM, HandlerType::EVENT_CUSTOM, &LuaEngine::handleEventCustom},
        {HandlerType::EVENT_KEYBOARD_PRESSED, HandlerType::EVENT_KEYBOARD_RELEASED, &LuaEngine::handleEventKeyboard},
        {HandlerType::EVENT_TOUCH_BEGAN, HandlerType::EVENT_TOUCH_CANCELLED, &LuaEngine::handleEventTouch},
        {HandlerType::EVENT_TOUCHES_BEGAN, HandlerType::EVENT_TOUCHES_CANCELLED, &LuaEngine::handleEventTouches},
        {HandlerType::EVENT_MOUSE_DOWN, HandlerType::EVENT_MOUSE_SCROLL, &LuaEngine::handleEventMouse},
    };
    for (const EventRoute& route : kRoutes) {
        if (handlerType >= static_cast<int>(route.first) && handlerType <= static_cast<int>(route.last)) {
            return (this->*route.handle)(handlerType, data);
        }
    }
    return 0;
}

int LuaEngine::handleTableViewEvent(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    Ref* cell = nullptr;
    // The cell events carry the cell; scroll and zoom carry nothing.
    if (type >= static_cast<int>(HandlerType::TABLECELL_TOUCHED)) {
        // The record is read only for cell events, and a cell event without a cell is dropped
        // before the handler is looked up. Even so, withObjectAndValue demands a non-null value
        // for scroll and zoom too.
        cell = static_cast<Ref*>(static_cast<LuaTableViewEventRecord*>(basic->value)->pointer);
        if (!cell) {
            return 0;
        }
    }
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        _stack->pushObject(static_cast<Ref*>(basic->object), "cc.TableView");
        if (!cell) {
            return 1;
        }
        _stack->pushObject(cell, "cc.TableViewCell");
        return 2;
    });
}

int LuaEngine::handleAssetsManagerEvent(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        // Success has nothing to report and calls the handler without arguments; progress and
        // error pass one int. The value must be non-null in each case, since it is checked before
        // the type.
        if (type == static_cast<int>(HandlerType::ASSETSMANAGER_SUCCESS)) {
            return 0;
        }
        _stack->pushInt(*static_cast<int*>(basic->value));
        return 1;
    });
}

int LuaEngine::handleArmatureEvent(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    const int handler = handlerOf(basic->object, HandlerType::ARMATURE_EVENT);
    auto* record = static_cast<LuaArmatureEventRecord*>(basic->value);
    // Checked up front because the code below trusts the kind to choose the type that `data` is
    // cast to: 0 for movement, 1 for a frame event, 2 for a single float.
    if (handler == 0 || !record->data || record->kind < 0 || record->kind > 2) {
        return 0;
    }
    // The handler's own result is not passed on.
    callHandler(*_stack, handler, [&] {
        if (record->kind == 0) {
            auto* movement = static_cast<LuaArmatureMovementData*>(record->data);
            _stack->pushObject(movement->armature, "ccs.Armature");
            _stack->pushInt(movement->movementType);
            // The length is passed along with the characters, so the text does not depend on a
            // terminating zero.
            _stack->pushString(movement->movementId.c_str(), static_cast<int>(movement->movementId.size()));
            return 3;
        }
        if (record->kind == 1) {
            auto* frameEvent = static_cast<LuaArmatureFrameData*>(record->data);
            _stack->pushObject(frameEvent->bone, "ccs.Bone");
            _stack->pushString(frameEvent->frameEventName.c_str(), static_cast<int>(frameEvent->frameEventName.size()));
            _stack->pushInt(frameEvent->originFrameIndex);
            _stack->pushInt(frameEvent->currentFrameIndex);
            return 4;
        }
        _stack->pushFloat(*static_cast<float*>(record->data));
        return 1;
    });
    return 0;
}

int LuaEngine::handleEventAcc(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    auto* record = static_cast<LuaAccelerationEventRecord*>(basic->value);
    // Only the acceleration is required, as it is dereferenced below; the event is handed to
    // pushObject unchecked.
    if (!record->acceleration) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::EVENT_ACC), [&] {
        _stack->pushObject(record->event, "cc.Event");
        lua_pushnumber(L, record->acceleration->x);
        lua_pushnumber(L, record->acceleration->y);
        lua_pushnumber(L, record->acceleration->z);
        lua_pushnumber(L, record->acceleration->timestamp);
        return 5;
    });
}

int LuaEngine::handleEventCustom(int, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(basic->object, HandlerType::EVENT_CUSTOM), [&] {
        // For this type the value is the event object itself, not a record that points to it.
        _stack->pushObject(static_cast<Ref*>(basic->value), "cc.EventCustom");
        return 1;
    });
}

int LuaEngine::handleEventKeyboard(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    auto* record = static_cast<LuaKeyboardEventRecord*>(basic->value);
    // Looked up by the incoming type, so pressed and released can have separate handlers, and the
    // script needs no argument to tell which one happened.
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        _stack->pushInt(record->keyCode);
        _stack->pushObject(record->event, "cc.Event");
        return 2;
    });
}

int LuaEngine::handleEventTouch(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    auto* record = static_cast<LuaTouchEventRecord*>(basic->value);
    // Both pointers are required, so a touch handler gets its two arguments or is not called at
    // all.
    if (!record->touch || !record->event) {
        return 0;
    }
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        _stack->pushObject(record->touch, "cc.Touch");
        _stack->pushObject(record->event, "cc.Event");
        return 2;
    });
}

int LuaEngine::handleEventTouches(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    auto* record = static_cast<LuaTouchesEventRecord*>(basic->value);
    if (!record->event || record->touches.empty()) {
        return 0;
    }
    lua_State* L = _stack->getLuaState();
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        // Here the script gets a list of touch objects starting at 1, followed by the event,
        // whereas handleTouchesEvent passes bare numbers and the phase name.
        lua_newtable(L);
        int index = 1;
        for (Touch* touch : record->touches) {
            _stack->pushObject(touch, "cc.Touch");
            lua_rawseti(L, -2, index++);
        }
        _stack->pushObject(record->event, "cc.Event");
        return 2;
    });
}

int LuaEngine::handleEventMouse(int type, void* data)
{
    auto* basic = withObjectAndValue(data);
    if (!basic) {
        return 0;
    }
    auto* record = static_cast<LuaMouseEventRecord*>(basic->value);
    if (!record->event) {
        return 0;
    }
    // The event is the sole argument; down, up, move and scroll differ by handler type, so each
    // can have its own function.
    return callHandler(*_stack, handlerOf(basic->object, type), [&] {
        _stack->pushObject(record->event, "cc.Event");
        return 1;
    });
}

// Asks a table view handler for values. The return value only tells whether the call succeeded, 1
// or 0; the values themselves go to `reader`. Just the three question types are accepted, and at
// least one result must be wanted.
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
        // The record's pointer refers to a 64-bit index, not to a cell as in handleTableViewEvent,
        // so the handler type decides how the same field is read.
        index = *static_cast<std::int64_t*>(record->pointer);
    }
    const int handler = handlerOf(basic->object, handlerType);
    if (handler == 0) {
        return 0;
    }
    // The table view comes first and the index, if there is one, second: size and cell questions
    // pass two arguments, the cell count question one.
    _stack->pushObject(static_cast<Ref*>(basic->object), "cc.TableView");
    int count = 1;
    if (withIndex) {
        _stack->pushLong(index);
        ++count;
    }
    return _stack->executeFunctionWithResults(handler, count, numResults, reader) ? 1 : 0;
}

} // namespace e2d
