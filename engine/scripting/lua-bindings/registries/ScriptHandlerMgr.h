#pragma once
// Which script handler id serves which kind of event for each native object.
// The script engine asks it when an event arrives; the script bindings fill
// it when scripts register callbacks. Replacing or removing a pair makes the
// installed script engine forget the old handler id. Main thread only.

#include <map>
#include <utility>
#include <vector>

struct lua_State;

namespace e2d {

class ScriptHandlerMgr {
public:
    enum class HandlerType : int {
        NODE = 0,
        MENU_CLICKED = 1,
        CALLFUNC = 2,
        SCHEDULE = 3,
        TOUCHES = 4,
        KEYPAD = 5,
        ACCELEROMETER = 6,
        CONTROL_TOUCH_DOWN = 7, // control event bit b is type 7 + b (b = 0..8)
        CONTROL_VALUE_CHANGED = 15,
        WEBSOCKET_OPEN = 16,
        WEBSOCKET_MESSAGE = 17,
        WEBSOCKET_CLOSE = 18,
        WEBSOCKET_ERROR = 19,
        GL_NODE_DRAW = 20,
        SCROLLVIEW_SCROLL = 21,
        SCROLLVIEW_ZOOM = 22,
        TABLECELL_TOUCHED = 23,
        TABLECELL_HIGHLIGHT = 24,
        TABLECELL_UNHIGHLIGHT = 25,
        TABLECELL_WILL_RECYCLE = 26,
        TABLECELL_SIZE_FOR_INDEX = 27,
        TABLECELL_AT_INDEX = 28,
        TABLEVIEW_NUMS_OF_CELLS = 29,
        XMLHTTPREQUEST_READY_STATE_CHANGE = 30,
        ASSETSMANAGER_PROGRESS = 31,
        ASSETSMANAGER_SUCCESS = 32,
        ASSETSMANAGER_ERROR = 33,
        ARMATURE_EVENT = 35,
        EVENT_ACC = 36,
        EVENT_CUSTOM = 37,
        EVENT_KEYBOARD_PRESSED = 38,
        EVENT_KEYBOARD_RELEASED = 39,
        EVENT_TOUCH_BEGAN = 40,
        EVENT_TOUCH_MOVED = 41,
        EVENT_TOUCH_ENDED = 42,
        EVENT_TOUCH_CANCELLED = 43,
        EVENT_TOUCHES_BEGAN = 44,
        EVENT_TOUCHES_MOVED = 45,
        EVENT_TOUCHES_ENDED = 46,
        EVENT_TOUCHES_CANCELLED = 47,
        EVENT_MOUSE_DOWN = 48,
        EVENT_MOUSE_UP = 49,
        EVENT_MOUSE_MOVE = 50,
        EVENT_MOUSE_SCROLL = 51,
        EVENT_FOCUS = 57,
        EVENT_SPINE_ANIMATION_START = 64,
        EVENT_SPINE_ANIMATION_INTERRUPT = 65,
        EVENT_SPINE_ANIMATION_END = 66,
        // Dispose takes 67 and complete 68: the skeleton's own event order
        // (complete before dispose) does not follow these numbers.
        EVENT_SPINE_ANIMATION_DISPOSE = 67,
        EVENT_SPINE_ANIMATION_COMPLETE = 68,
        EVENT_SPINE_ANIMATION_EVENT = 69,
        WIDGET_CLICKED = 70,
        EVENT_CUSTOM_BEGAN = 10000,
    };

    using HandlerPair = std::pair<int, int>; // (handler type, handler id)

    static ScriptHandlerMgr* getInstance();
    static void destroyInstance();
    virtual ~ScriptHandlerMgr() = default;

    // 0 for a null object, an object without an entry or a missing type.
    int getObjectHandler(void* object, int handlerType) const;
    int getObjectHandler(void* object, HandlerType type) const
    {
        return getObjectHandler(object, static_cast<int>(type));
    }
    // Replaces any pair of that type, then appends (type, id).
    void registerScriptHandler(void* object, int handler, int handlerType);
    // Removes the first pair of that type; the object's entry stays.
    void unregisterScriptHandler(void* object, int handlerType);
    // Forgets every handler of the object and erases its entry.
    void removeObjectAllHandlers(void* object);
    // Appends (last type + 1, or 10000, handler); returns the type.
    int addCustomHandler(void* object, int handler);
    // Hands a common event (no arguments) to the object's handler of the
    // type through the installed script engine; nothing when either is
    // missing.
    void sendCommonEvent(void* object, int handlerType) const;

    bool hasEntry(void* object) const { return _handlers.count(object) != 0; }
    const std::vector<HandlerPair>* handlersOf(void* object) const;

private:
    ScriptHandlerMgr() = default;
    static void forgetHandler(int handler);

    std::map<void*, std::vector<HandlerPair>> _handlers;
};

// Script API of the registry ("ScriptHandlerMgr" and "ScheduleHandlerDelegate").
void registerScriptHandlerMgrBinding(lua_State* L);

} // namespace e2d
