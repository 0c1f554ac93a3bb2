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
    NODE = 0,          // BasicScriptEventData (node, int* NodeScriptAction)
    MENU_CLICKED = 1,  // BasicScriptEventData (item, null)
    CALL_FUNC = 2,     // record defined by the actions
    SCHEDULE = 3,      // ScheduleScriptEventData
    TOUCH = 4,         // TouchScriptEventData
    TOUCHES = 5,       // TouchesScriptEventData
    KEYPAD = 6,        // KeypadScriptEventData
    ACCELEROMETER = 7, // BasicScriptEventData (node, acceleration record)
    CONTROL = 8,       // BasicScriptEventData (control, int* event mask)
    COMMON = 9,        // CommonScriptData
    COMPONENT = 10,    // record defined by the components
    RESTART = 11,      // no record (null data)
    ACTION = 12,       // ActionScriptEventData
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
    float dt;
    void* node; // null when the schedule comes from a timer

    ScheduleScriptEventData(int id, float elapsed, void* n = nullptr) : handlerId(id), dt(elapsed), node(n) {}
};

struct TouchScriptEventData {
    int action; // TouchScriptPhase
    void* node;
    Touch* touch;
    Event* event;

    TouchScriptEventData(int phase, void* obj, Touch* t, Event* e) : action(phase), node(obj), touch(t), event(e) {}
};

struct TouchesScriptEventData {
    int action; // TouchScriptPhase
    void* node;
    const std::vector<Touch*>& touches;
    Event* event;

    TouchesScriptEventData(int phase, void* obj, const std::vector<Touch*>& ts, Event* e)
        : action(phase), node(obj), touches(ts), event(e)
    {
    }
};

struct KeypadScriptEventData {
    int keyCode;
    void* node;

    KeypadScriptEventData(int key, void* obj) : keyCode(key), node(obj) {}
};

struct ActionScriptEventData {
    void* action;
    int* eventType;
    void* extra;

    ActionScriptEventData(void* a, int* type, void* e = nullptr) : action(a), eventType(type), extra(e) {}
};

// A named event for a script handler id, sent by the script bridge's users.
struct CommonScriptData {
    static constexpr int kNameLength = 64;

    int handlerId;
    char eventName[kNameLength];
    Ref* source;
    char sourceClassName[kNameLength]; // empty: the engine's default

    // Names longer than 63 bytes are cut so the arrays stay terminated.
    CommonScriptData(int handler, const char* name, Ref* sourceObject = nullptr, const char* className = nullptr);
};

} // namespace e2d
