/*
 * Adds to the generated UI classes the functions that take a Lua callback or a margin table. A
 * listener binding checks its argument count, fetches the object, turns the Lua function into an
 * integer handler and gives the widget a lambda that captures it. When the event fires, the lambda
 * looks up the Lua stack, pushes the event's values and runs the handler. Most bindings also
 * record the handler with ScriptHandlerMgr under the widget. register_ui_module runs the generated
 * registration first, because addFunctions can only extend class tables that already exist.
 */
#include "scripting/lua-bindings/LuaUIManual.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/events/EventListenerFocus.h"
#include "scripting/lua-bindings/LuaClassIndex.h"
#include "scripting/lua-bindings/LuaEngine.h"
#include "scripting/lua-bindings/LuaStack.h"
#include "scripting/lua-bindings/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/ToluaFix.h"
#include "scripting/lua-bindings/generated/LuaBindingsCcui.h"
#include "ui/CheckBox.h"
#include "ui/EditBox.h"
#include "ui/LayoutParameter.h"
#include "ui/RadioButton.h"
#include "ui/RadioButtonGroup.h"
#include "ui/Slider.h"
#include "ui/TextField.h"
#include "ui/Widget.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

#include <utility>

namespace e2d {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The stored pointer is treated as a Ref first and only then cast down. Going straight from void*
// to T would skip the address adjustment needed when Ref is not at the start of T. Null stays
// null, and the casts do not check that the object really is a T.
template <typename T> T* selfOf(lua_State* L)
{
    return static_cast<T*>(static_cast<Ref*>(tolua_tousertype(L, 1, nullptr)));
}

// The number of arguments after self, or a script error naming the function
// when it is not the expected one.
bool countIs(lua_State* L, int expected, const char* format)
{
    // Self takes position 1, so widget:addTouchEventListener(f) has a top of 2 and counts as one
    // argument.
    const int argc = lua_gettop(L) - 1;
    if (argc == expected)
        return true;
    // The format needs two %d, for the actual and the expected count in that order. luaL_error
    // does not return; the return after it only satisfies the compiler.
    luaL_error(L, format, argc, expected);
    return false;
}

// Callbacks look the stack up each time they fire and do nothing when it is null, so they do not
// hold a pointer that could outlive the engine.
LuaStack* engineStack()
{
    LuaEngine* engine = LuaEngine::getInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

int widgetAddTouchEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* widget = selfOf<ui::Widget>(L);
    if (!widget)
        return 0;
    // Position 2 is the callback. From here on the function is known by this integer, which is all
    // the lambda has to capture.
    const int handler = refScriptFunction(L, 2);
    widget->addTouchEventListener([handler](Ref* sender, ui::Widget::TouchEventType type) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        stack->pushObject(sender, "cc.Ref");
        // The enum reaches the script as its integer value, so changing the enumerators' order
        // would change what scripts see.
        stack->pushInt(static_cast<int>(type));
        // The 2 must equal the number of values pushed above; they become the callback's
        // parameters in the order pushed.
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    });
    // Records the handler under the widget's Ref address, the same base type through which selfOf
    // reads objects.
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

int widgetAddClickEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addClickEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* widget = selfOf<ui::Widget>(L);
    if (!widget)
        return 0;
    const int handler = refScriptFunction(L, 2);
    // A click has no event type, so the callback gets the sender alone.
    widget->addClickEventListener([handler](Ref* sender) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        stack->pushObject(sender, "cc.Ref");
        stack->executeFunctionByHandler(handler, 1);
        stack->clean();
    });
    // The click handler is recorded under the fixed type WIDGET_CLICKED, whereas the touch and
    // mouse listeners use addCustomHandler, which is given no type.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(widget), handler,
                                                           static_cast<int>(HandlerType::WIDGET_CLICKED));
    return 0;
}

int widgetAddMouseEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addMouseEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* widget = selfOf<ui::Widget>(L);
    if (!widget)
        return 0;
    const int handler = refScriptFunction(L, 2);
    // The script hears the sender first and the mouse event second, both pushed under the general
    // type "cc.Ref".
    widget->addMouseEventListener([handler](Ref* sender, Event* event) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        stack->pushObject(sender, "cc.Ref");
        stack->pushObject(event, "cc.Ref");
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

// The edit box's one handler of its editing events ("began", "changed",
// "ended", "return"), called with the event name and the box.
int editBoxRegisterScriptEditBoxHandler(lua_State* L)
{
    if (!countIs(L, 1,
                 "'registerScriptEditBoxHandler' function of EditBox has wrong number of arguments: %d, was "
                 "expecting %d\n"))
        return 0;
    auto* box = selfOf<ui::EditBox>(L);
    if (!box)
        return 0;
    // The handler is handed to the box itself; unlike the listeners above, it is not recorded with
    // ScriptHandlerMgr here.
    box->registerScriptEditBoxHandler(refScriptFunction(L, 2));
    return 0;
}

int editBoxUnregisterScriptEditBoxHandler(lua_State* L)
{
    if (!countIs(L, 0,
                 "'unregisterScriptEditBoxHandler' function of EditBox has wrong number of arguments: %d, was "
                 "expecting %d\n"))
        return 0;
    if (auto* box = selfOf<ui::EditBox>(L))
        box->unregisterScriptEditBoxHandler();
    return 0;
}

// The listener shape of the two-state buttons, the text field and the
// slider: the script hears (sender, event type).
template <typename W> int addSenderTypeListener(lua_State* L, const char* countMessage, const char* senderType)
{
    if (!countIs(L, 1, countMessage))
        return 0;
    auto* widget = selfOf<W>(L);
    if (!widget)
        return 0;
    const int handler = refScriptFunction(L, 2);
    // The sender is declared auto because the widgets' callbacks differ in its type; W only has to
    // provide a nested EventType. senderType is captured as a bare pointer, so callers must pass
    // text that outlives the listener, as the string literals below do.
    widget->addEventListener([handler, senderType](auto* sender, typename W::EventType type) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        stack->pushObject(sender, senderType);
        stack->pushInt(static_cast<int>(type));
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

int checkBoxAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::CheckBox>(
        L, "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int checkBoxChangeSelected(lua_State* L)
{
    if (!countIs(L, 0, "'changeSelected' function of CheckBox has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    if (auto* box = selfOf<ui::CheckBox>(L))
        box->changeSelected();
    return 0;
}

// Passes a more specific sender type than the check box, text field and slider do, so the script
// gets the button as a ccui.RadioButton.
int radioButtonAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::RadioButton>(
        L, "'addEventListener' function of RadioButton has wrong number of arguments: %d, was expecting %d\n",
        "ccui.RadioButton");
}

// Cannot use addSenderTypeListener because the group also reports an index. That index is passed
// on unchanged, without a shift to Lua's counting from 1.
int radioButtonGroupAddEventListener(lua_State* L)
{
    if (!countIs(
            L, 1,
            "'addEventListener' function of RadioButtonGroup has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* group = selfOf<ui::RadioButtonGroup>(L);
    if (!group)
        return 0;
    const int handler = refScriptFunction(L, 2);
    group->addEventListener([handler](ui::RadioButton* button, int index, ui::RadioButtonGroup::EventType type) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        stack->pushObject(button, "ccui.RadioButton");
        stack->pushInt(index);
        stack->pushInt(static_cast<int>(type));
        stack->executeFunctionByHandler(handler, 3);
        stack->clean();
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(group), handler);
    return 0;
}

int textFieldAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::TextField>(
        L, "'addEventListener' function of TextField has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int sliderAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::Slider>(
        L, "'addEventListener' function of Slider has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

// One side of a margin table; plain indexing, so a value that cannot be
// indexed raises the runtime's error.
float marginSide(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    // Replaces the key with the value found in the argument at position 2; metamethods apply.
    lua_gettable(L, 2);
    // A missing side is nil, which lua_tonumber turns into 0, so {left = 5} gives a margin of 5,
    // 0, 0, 0.
    const float value = static_cast<float>(lua_tonumber(L, -1));
    // Pops the value so that four reads in a row do not pile up on the stack.
    lua_pop(L, 1);
    return value;
}

int layoutParameterSetMargin(lua_State* L)
{
    if (!countIs(L, 1, "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    // The sides are read before the object is tested, so an argument that cannot be indexed raises
    // an error even when self is null.
    auto* parameter = selfOf<ui::LayoutParameter>(L);
    ui::Margin margin;
    margin.left = marginSide(L, "left");
    margin.top = marginSide(L, "top");
    margin.right = marginSide(L, "right");
    margin.bottom = marginSide(L, "bottom");
    if (parameter)
        parameter->setMargin(margin);
    return 0;
}

int layoutParameterGetMargin(lua_State* L)
{
    if (!countIs(L, 0, "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* parameter = selfOf<ui::LayoutParameter>(L);
    // A null object gives a table of zeros and not nil, so the script can always read the four
    // sides.
    const ui::Margin margin = parameter ? parameter->getMargin() : ui::Margin::ZERO;
    lua_newtable(L);
    const std::pair<const char*, float> sides[] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& [key, value] : sides) {
        lua_pushstring(L, key);
        lua_pushnumber(L, value);
        // Pops key and value and leaves the table on top, ready to be returned.
        lua_rawset(L, -3);
    }
    return 1;
}

// Runs the handler with the widget losing the focus and the one getting it.
void installFocusCallback(EventListenerFocus* listener, int handler)
{
    // Shared by registerScriptHandler and cloneFocusHandler, so an original and its clone call
    // scripts in the same way. Here the values are pushed straight onto the engine's Lua state,
    // the losing widget first.
    listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* got) {
        LuaStack* stack = engineStack();
        if (!stack)
            return;
        lua_State* L = stack->getLuaState();
        pushLuaObject(L, "ccui.Widget", lost);
        pushLuaObject(L, "ccui.Widget", got);
        stack->executeFunctionByHandler(handler, 2);
    };
}

// The function's name is a parameter here, so one text serves the three focus listener functions.
constexpr const char* kFocusCount = "%s has wrong number of arguments: %d, was expecting %d\n";

int focusListenerCreate(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, kFocusCount, "cc.EventListenerFocus:create", argc, 0);
    EventListenerFocus* listener = EventListenerFocus::create();
    if (!listener)
        return 0;
    pushLuaObject(L, "cc.EventListenerFocus", listener);
    return 1;
}

int focusListenerRegisterScriptHandler(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(L, kFocusCount, "cc.EventListenerFocus:registerScriptHandler", argc, 1);
    auto* listener = selfOf<EventListenerFocus>(L);
    if (!listener)
        return 0;
    const int handler = refScriptFunction(L, 2);
    // The EVENT_FOCUS record is what cloneFocusHandler later looks up; without it a clone would
    // get no callback.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(listener), handler,
                                                           static_cast<int>(HandlerType::EVENT_FOCUS));
    installFocusCallback(listener, handler);
    return 0;
}

int focusListenerClone(lua_State* L)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, kFocusCount, "cc.EventListenerFocus:clone", argc, 0);
    auto* source = selfOf<EventListenerFocus>(L);
    EventListenerFocus* clone = EventListenerFocus::create();
    if (!clone)
        return 0;
    // With a null source, or one without a handler, this does nothing and the script still
    // receives a new listener, just without a callback.
    cloneFocusHandler(source, clone);
    pushLuaObject(L, "cc.EventListenerFocus", clone);
    return 1;
}

// Stores the functions in the class table registered under the script type;
// nothing when there is none.
void addFunctions(lua_State* L, const char* scriptType, const luaL_Reg* functions)
{
    lua_pushstring(L, scriptType);
    // The registry maps a type name to its class table. The lookup is raw, so a class that has not
    // been registered simply gives nil.
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // The loop ends at the entry with a null name, so every array passed in must finish with
        // one.
        for (const luaL_Reg* f = functions; f->name; ++f) {
            lua_pushstring(L, f->name);
            lua_pushcfunction(L, f->func);
            // A function already in the class table under the same name is replaced, so these
            // versions win over generated ones registered earlier.
            lua_rawset(L, -3);
        }
    }
    // Pops whatever the lookup left, whether a table or nil, so the stack is balanced either way.
    lua_pop(L, 1);
}

} // namespace

void cloneFocusHandler(EventListenerFocus* source, EventListenerFocus* clone)
{
    if (!source || !clone)
        return;
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(source), HandlerType::EVENT_FOCUS);
    // The downcast is valid only for a Lua engine, so the script type is tested before it.
    ScriptEngineProtocol* current = ScriptEngineManager::getInstance()->getScriptEngine();
    auto* engine = current && current->getScriptType() == ScriptEngineProtocol::kScriptTypeLua
                       ? static_cast<LuaEngine*>(current)
                       : nullptr;
    if (handler == 0 || !engine)
        return;
    // The clone gets a handler of its own instead of sharing the source's number. A result of 0 or
    // less counts as failure and leaves the clone without a callback.
    const int copy = engine->reallocateScriptHandler(handler);
    if (copy <= 0)
        return;
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(clone), copy,
                                                           static_cast<int>(HandlerType::EVENT_FOCUS));
    installFocusCallback(clone, copy);
}

// Has to run after the classes are registered: for a missing class table addFunctions stores
// nothing and reports nothing. A null state is accepted and ignored.
int registerUIManual(lua_State* L)
{
    if (!L)
        return 0;
    const luaL_Reg widget[] = {{"addTouchEventListener", widgetAddTouchEventListener},
                               {"addClickEventListener", widgetAddClickEventListener},
                               {"addMouseEventListener", widgetAddMouseEventListener},
                               {nullptr, nullptr}};
    addFunctions(L, "ccui.Widget", widget);
    const luaL_Reg checkBox[] = {
        {"addEventListener", checkBoxAddEventListener}, {"changeSelected", checkBoxChangeSelected}, {nullptr, nullptr}};
    addFunctions(L, "ccui.CheckBox", checkBox);
    const luaL_Reg radioButton[] = {{"addEventListener", radioButtonAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.RadioButton", radioButton);
    const luaL_Reg radioButtonGroup[] = {{"addEventListener", radioButtonGroupAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.RadioButtonGroup", radioButtonGroup);
    const luaL_Reg slider[] = {{"addEventListener", sliderAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.Slider", slider);
    const luaL_Reg textField[] = {{"addEventListener", textFieldAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.TextField", textField);
    // The page, scroll and list views get their listeners here once those
    // classes exist.
    const luaL_Reg editBox[] = {{"registerScriptEditBoxHandler", editBoxRegisterScriptEditBoxHandler},
                                {"unregisterScriptEditBoxHandler", editBoxUnregisterScriptEditBoxHandler},
                                {nullptr, nullptr}};
    addFunctions(L, "ccui.EditBox", editBox);
    const luaL_Reg layoutParameter[] = {
        {"setMargin", layoutParameterSetMargin}, {"getMargin", layoutParameterGetMargin}, {nullptr, nullptr}};
    addFunctions(L, "ccui.LayoutParameter", layoutParameter);
    return 0;
}

int register_ui_module(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        // Creates the class tables that the next call extends; in the opposite order the manual
        // functions would be dropped silently.
        register_all_e2d_ui(L);
        registerUIManual(L);
        const luaL_Reg focusListener[] = {{"create", focusListenerCreate},
                                          {"registerScriptHandler", focusListenerRegisterScriptHandler},
                                          {"clone", focusListenerClone},
                                          {nullptr, nullptr}};
        // This class belongs to "cc", so its table must already be registered for the three
        // functions to be stored.
        addFunctions(L, "cc.EventListenerFocus", focusListener);
        // Comes last so that the manual functions are already in the class tables.
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    // Drops "_G" and anything the registrations left, on both paths.
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
