#pragma once
// What engine code hands to the script engine: a kind and a pointer to that
// kind's record. Both are built on the sender's stack and live only for the
// duration of the sendEvent call; engines must copy what they keep.

#include <cstdint>
#include <vector>

namespace e2d {

class Ref;
// Owned by later layers (node tree, input); only passed through here.
class Node;
class Touch;
class Event;

enum class ScriptEventKind : std::int32_t {
    NODE = 0,            // BasicScriptEventData (node, int* NodeScriptAction)
    MENU_CLICKED = 1,    // BasicScriptEventData (item, null)
    CALL_FUNC = 2,       // record defined by the actions
    SCHEDULE = 3,        // ScheduleScriptEventData
    TOUCH = 4,           // TouchScriptEventData
    TOUCHES = 5,         // TouchesScriptEventData
    KEYPAD = 6,          // KeypadScriptEventData
    ACCELEROMETER = 7,   // BasicScriptEventData (node, acceleration record)
    CONTROL = 8,         // record defined by the UI controls
    COMMON = 9,          // CommonScriptData
    COMPONENT = 10,      // record defined by the components
    RESTART = 11,        // no record (null data)
    ACTION = 12,         // ActionScriptEventData
};

// Action codes of a NODE event.
enum NodeScriptAction : int {
    kNodeScriptEnter = 0,
    kNodeScriptExit = 1,
    kNodeScriptEnterTransitionDidFinish = 2,
    kNodeScriptExitTransitionDidStart = 3,
    kNodeScriptCleanup = 4,
};

// Phases of TOUCH and TOUCHES events.
enum TouchScriptPhase : int {
    kTouchScriptBegan = 0,
    kTouchScriptMoved = 1,
    kTouchScriptEnded = 2,
    kTouchScriptCancelled = 3,
};

struct ScriptEvent {
    ScriptEventKind kind;
    void* data;

    ScriptEvent(ScriptEventKind k, void* d) : kind(k), data(d) {}
};

struct BasicScriptEventData {
    void* object;
    void* value; // null when the event carries no value

    explicit BasicScriptEventData(void* o, void* v = nullptr) : object(o), value(v) {}
};

struct ScheduleScriptEventData {
    int handlerId;
    float elapse;
    void* node; // null when the schedule comes from a timer

    ScheduleScriptEventData(int id, float dt, void* n = nullptr) : handlerId(id), elapse(dt), node(n) {}
};

struct TouchScriptEventData {
    int actionType;
    void* nativeObject;
    Touch* touch;
    Event* event;

    TouchScriptEventData(int action, void* obj, Touch* t, Event* e)
        : actionType(action), nativeObject(obj), touch(t), event(e) {}
};

struct TouchesScriptEventData {
    int actionType;
    void* nativeObject;
    const std::vector<Touch*>& touches;
    Event* event;

    TouchesScriptEventData(int action, void* obj, const std::vector<Touch*>& ts, Event* e)
        : actionType(action), nativeObject(obj), touches(ts), event(e) {}
};

struct KeypadScriptEventData {
    int actionType; // the key code
    void* nativeObject;

    KeypadScriptEventData(int keyCode, void* obj) : actionType(keyCode), nativeObject(obj) {}
};

struct ActionScriptEventData {
    void* nativeObject; // the action
    int* eventType;
    void* param;

    ActionScriptEventData(void* action, int* type, void* extra = nullptr)
        : nativeObject(action), eventType(type), param(extra) {}
};

// A named event for a script handler id, sent by the script bridge's users.
struct CommonScriptData {
    static constexpr int kNameLength = 64;

    int handler;
    char eventName[kNameLength];
    Ref* eventSource;
    char eventSourceClassName[kNameLength]; // empty: the engine's default

    // Names longer than 63 bytes are cut so the arrays stay terminated.
    CommonScriptData(int handlerId, const char* name, Ref* source = nullptr, const char* className = nullptr);
};

} // namespace e2d
