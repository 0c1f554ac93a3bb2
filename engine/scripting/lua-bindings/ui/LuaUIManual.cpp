/*
 * Connects script functions to the events of UI widgets and to focus listeners, and converts
 * layout margins to and from script tables. A listener function checks its argument count, then
 * the object, then turns the script function into an integer handler id; for most of them a native
 * callback captures that id and ScriptHandlerMgr records it against the object. When the event
 * fires, runHandler pushes the event's values in a stack frame of its own and calls the function
 * by id. register_ui_module ties it together: generated classes first, then these functions stored
 * over them.
 */
#include "scripting/lua-bindings/ui/LuaUIManual.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/events/EventListenerFocus.h"
#include "scripting/lua-bindings/generated/LuaBindingsCcui.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"
#include "scripting/lua-bindings/ui/LuaExperimentalManual.h"
#include "ui/core/Widget.h"
#include "ui/layout/LayoutParameter.h"
#include "ui/scrolling/ListView.h"
#include "ui/scrolling/PageView.h"
#include "ui/scrolling/ScrollView.h"
#include "ui/textinput/EditBox.h"
#include "ui/textinput/TextField.h"
#include "ui/widgets/CheckBox.h"
#include "ui/widgets/RadioButton.h"
#include "ui/widgets/RadioButtonGroup.h"
#include "ui/widgets/Slider.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

#include <utility>

namespace e2d {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;
using manual::self;

// Script errors raise out of the function; the bool keeps call sites short.
bool countIs(lua_State* L, int expected, const char* format)
{
    // Argument 1 is the object, so it is not counted: calling with a dot as
    // widget.addClickEventListener(f) gives 0 where 1 is expected. The format receives two
    // integers and no name, so messages that start with %s cannot be passed here.
    const int argc = lua_gettop(L) - 1;
    if (argc == expected)
        return true;
    luaL_error(L, format, argc, expected);
    return false;
}

LuaStack* engineStack()
{
    // Looked up at the time of each event instead of being captured by the callbacks, so a
    // callback that fires when there is no engine finds null and does nothing.
    LuaEngine* engine = LuaEngine::getInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

// Runs the handler with the values `push` puts on the stack, inside a frame
// of its own so a callback fired from within a script call leaves that
// call's stack alone. The results are dropped.
template <typename Push> void runHandler(int handler, int count, Push push)
{
    LuaStack* stack = engineStack();
    // Id 0 stands for a value that was not a function. Passing nil to a listener function
    // therefore installs a callback that does nothing.
    if (!stack || handler == 0)
        return;
    // The frame has to be opened before the first push, or the values would land on the stack of
    // the script call in progress.
    LuaStack::Frame frame(*stack);
    push(*stack);
    // The count must equal the number of values that push left, since it tells the call how many
    // of them are arguments.
    stack->executeFunctionByHandler(handler, count);
    stack->clean();
}

int widgetAddTouchEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addTouchEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    // Raises a script error when argument 1 is not a live widget. It comes before the handler id
    // is taken, so a failed call leaves no function reference behind.
    auto* widget = self<ui::Widget>(L, "ccui.Widget", "ccui.Widget:addTouchEventListener");
    const int handler = refScriptFunction(L, 2);
    // Only the integer id is captured. The widget arrives as the sender when the event fires, so
    // the callback stored in the widget holds no reference back to it.
    widget->addTouchEventListener([handler](Ref* sender, ui::Widget::TouchEventType type) {
        runHandler(handler, 2, [&](LuaStack& stack) {
            stack.pushObject(sender, "cc.Ref");
            stack.pushInt(static_cast<int>(type));
        });
    });
    // Records the id against the widget, which ties the script function to the widget's script
    // side instead of leaving it referenced by the callback alone.
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

int widgetAddClickEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addClickEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* widget = self<ui::Widget>(L, "ccui.Widget", "ccui.Widget:addClickEventListener");
    const int handler = refScriptFunction(L, 2);
    widget->addClickEventListener([handler](Ref* sender) {
        runHandler(handler, 1, [&](LuaStack& stack) { stack.pushObject(sender, "cc.Ref"); });
    });
    // Filed under the fixed type WIDGET_CLICKED, where the touch and mouse listeners use a custom
    // handler. A fixed type lets the id be found again from the object and the type.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(widget), handler,
                                                           static_cast<int>(HandlerType::WIDGET_CLICKED));
    return 0;
}

int widgetAddMouseEventListener(lua_State* L)
{
    if (!countIs(L, 1,
                 "'addMouseEventListener' function of Widget has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* widget = self<ui::Widget>(L, "ccui.Widget", "ccui.Widget:addMouseEventListener");
    const int handler = refScriptFunction(L, 2);
    widget->addMouseEventListener([handler](Ref* sender, Event* event) {
        // The count stays 2 whether or not there is an event, so the script function can rely on
        // the same argument positions.
        runHandler(handler, 2, [&](LuaStack& stack) {
            stack.pushObject(sender, "cc.Ref");
            // A callback without an event gives the script nil, as a
            // missing widget does for the focus handler.
            if (event)
                stack.pushObject(event, "cc.Ref");
            else
                stack.pushNil();
        });
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

// Takes the function name as its first value, so it goes to luaL_error directly and not through
// countIs, which supplies only the two numbers.
constexpr const char* kEditBoxCount = "%s function of EditBox  has wrong number of arguments: %d, was expecting %d\n";

// The edit box's one handler of its editing events ("began", "changed",
// "ended", "return"), called with the event name and the box.
int editBoxRegisterScriptEditBoxHandler(lua_State* L)
{
    const char* name = "ccui.EditBox:registerScriptEditBoxHandler";
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(L, kEditBoxCount, name, argc, 1);
    auto* box = self<ui::EditBox>(L, "ccui.EditBox", name);
    // The id goes straight to the box: no native callback is built here and no ScriptHandlerMgr
    // entry is made, unlike the widget listeners above.
    box->registerScriptEditBoxHandler(refScriptFunction(L, 2));
    return 0;
}

int editBoxUnregisterScriptEditBoxHandler(lua_State* L)
{
    const char* name = "ccui.EditBox:unregisterScriptEditBoxHandler";
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, kEditBoxCount, name, argc, 0);
    self<ui::EditBox>(L, "ccui.EditBox", name)->unregisterScriptEditBoxHandler();
    return 0;
}

// The listener shape of the two-state buttons, the text field, the slider
// and the scrolling views: the script hears (sender, event type). Owner is
// the class whose setter and event numbering are meant (a list view's
// scroll events go through its scroll view base).
template <typename W, typename Owner = W>
int addSenderTypeListener(lua_State* L, const char* scriptType, const char* name, const char* countMessage,
                          const char* senderType)
{
    // countMessage must hold exactly two %d places, for the count given and the count expected.
    if (!countIs(L, 1, countMessage))
        return 0;
    auto* widget = self<W>(L, scriptType, name);
    const int handler = refScriptFunction(L, 2);
    // The cast picks Owner's addEventListener even where W declares one of the same name, which
    // would hide it. The sender is left as auto because the setters pass different pointer types.
    // senderType is captured as a bare pointer, so it has to be a string that outlives the widget;
    // the callers pass literals.
    static_cast<Owner*>(widget)->addEventListener([handler, senderType](auto* sender, typename Owner::EventType type) {
        runHandler(handler, 2, [&](LuaStack& stack) {
            stack.pushObject(sender, senderType);
            stack.pushInt(static_cast<int>(type));
        });
    });
    // Uses the widget pointer and not the Owner cast, so a list view's scroll handler is recorded
    // against the same object as its item handler.
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(widget), handler);
    return 0;
}

int checkBoxAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::CheckBox>(
        L, "ccui.CheckBox", "ccui.CheckBox:addEventListener",
        "'addEventListener' function of CheckBox has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int checkBoxChangeSelected(lua_State* L)
{
    if (!countIs(L, 0, "'changeSelected' function of CheckBox has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    self<ui::CheckBox>(L, "ccui.CheckBox", "ccui.CheckBox:changeSelected")->changeSelected();
    return 0;
}

int radioButtonAddEventListener(lua_State* L)
{
    // The sender is named "ccui.RadioButton" here, where the check box and the other users of this
    // template pass "cc.Ref".
    return addSenderTypeListener<ui::RadioButton>(
        L, "ccui.RadioButton", "ccui.RadioButton:addEventListener",
        "'addEventListener' function of RadioButton has wrong number of arguments: %d, was expecting %d\n",
        "ccui.RadioButton");
}

int radioButtonGroupAddEventListener(lua_State* L)
{
    // Written out instead of using addSenderTypeListener because this event carries three values:
    // the button, its index and the event type.
    if (!countIs(
            L, 1,
            "'addEventListener' function of RadioButtonGroup has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* group = self<ui::RadioButtonGroup>(L, "ccui.RadioButtonGroup", "ccui.RadioButtonGroup:addEventListener");
    const int handler = refScriptFunction(L, 2);
    group->addEventListener([handler](ui::RadioButton* button, int index, ui::RadioButtonGroup::EventType type) {
        // The count of 3 matches the three pushes below, and their order is the order of the
        // script function's parameters.
        runHandler(handler, 3, [&](LuaStack& stack) {
            stack.pushObject(button, "ccui.RadioButton");
            stack.pushInt(index);
            stack.pushInt(static_cast<int>(type));
        });
    });
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(group), handler);
    return 0;
}

int textFieldAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::TextField>(
        L, "ccui.TextField", "ccui.TextField:addEventListener",
        "'addEventListener' function of TextField has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int sliderAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::Slider>(
        L, "ccui.Slider", "ccui.Slider:addEventListener",
        "'addEventListener' function of Slider has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int pageViewAddEventListener(lua_State* L)
{
    // Owner defaults to PageView, so the number the script receives is a PageView::EventType even
    // though the widget also scrolls.
    return addSenderTypeListener<ui::PageView>(
        L, "ccui.PageView", "ccui.PageView:addEventListener",
        "'addEventListener' function of PageView has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int scrollViewAddEventListener(lua_State* L)
{
    return addSenderTypeListener<ui::ScrollView>(
        L, "ccui.ScrollView", "ccui.ScrollView:addEventListener",
        "'addEventListener' function of ScrollView has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int listViewAddEventListener(lua_State* L)
{
    // Listens to the list view's own events, numbered by ListView::EventType. Scroll events need
    // the separate function below.
    return addSenderTypeListener<ui::ListView>(
        L, "ccui.ListView", "ccui.ListView:addEventListener",
        "'addEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n", "cc.Ref");
}

int listViewAddScrollViewEventListener(lua_State* L)
{
    // With ScrollView as Owner, the listener is set on the scroll view base and the number comes
    // from ScrollView::EventType. The same number can mean something else in addEventListener, so
    // scripts should not share one function between the two without telling them apart.
    return addSenderTypeListener<ui::ListView, ui::ScrollView>(
        L, "ccui.ListView", "ccui.ListView:addScrollViewEventListener",
        "'addScrollViewEventListener' function of ListView has wrong number of arguments: %d, was expecting %d\n",
        "cc.Ref");
}

// One side of a margin table; plain indexing, so a value that cannot be
// indexed raises the runtime's error.
float marginSide(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    // Replaces the key with the value found in argument 2, honouring metatables, so a table that
    // inherits its sides works as well.
    lua_gettable(L, 2);
    // A side that is missing or not numeric reads as 0: {left = 5} gives left 5 and 0 for the
    // other three.
    const float value = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 1);
    return value;
}

int layoutParameterSetMargin(lua_State* L)
{
    if (!countIs(L, 1, "'setMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    auto* parameter = self<ui::LayoutParameter>(L, "ccui.LayoutParameter", "ccui.LayoutParameter:setMargin");
    // The four sides are collected here before the parameter is touched, so an error raised while
    // indexing leaves its old margin in place. All four are then replaced together; a side left
    // out of the table does not keep its former value.
    ui::Margin margin;
    margin.left = marginSide(L, "left");
    margin.top = marginSide(L, "top");
    margin.right = marginSide(L, "right");
    margin.bottom = marginSide(L, "bottom");
    parameter->setMargin(margin);
    return 0;
}

int layoutParameterGetMargin(lua_State* L)
{
    if (!countIs(L, 0, "'getMargin' function of LayoutParameter has wrong number of arguments: %d, was expecting %d\n"))
        return 0;
    // Copied by value, so the table built below is a snapshot: changing it in the script has no
    // effect until it is passed to setMargin.
    const ui::Margin margin =
        self<ui::LayoutParameter>(L, "ccui.LayoutParameter", "ccui.LayoutParameter:getMargin")->getMargin();
    lua_newtable(L);
    // The keys are the ones setMargin reads, so a table returned here can be edited and handed
    // back.
    const std::pair<const char*, float> sides[] = {
        {"left", margin.left}, {"top", margin.top}, {"right", margin.right}, {"bottom", margin.bottom}};
    for (const auto& [key, value] : sides) {
        lua_pushstring(L, key);
        lua_pushnumber(L, value);
        // The new table sits below the key and the value, hence -3. The store pops both, leaving
        // the table on top as the single result.
        lua_rawset(L, -3);
    }
    return 1;
}

// Runs the handler with the widget losing the focus and the one getting it.
void installFocusCallback(EventListenerFocus* listener, int handler)
{
    // Assigning replaces any callback the listener had, so one script function at a time hears
    // focus changes.
    listener->onFocusChanged = [handler](ui::Widget* lost, ui::Widget* got) {
        runHandler(handler, 2, [&](LuaStack& stack) {
            // The lost widget goes first, then the one gaining focus. A missing widget is pushed
            // as nil, which keeps the count at 2 and the second argument in its place.
            pushLuaObject(stack.getLuaState(), "ccui.Widget", lost);
            pushLuaObject(stack.getLuaState(), "ccui.Widget", got);
        });
    };
}

constexpr const char* kFocusCount = "%s has wrong number of arguments: %d, was expecting %d\n";

int focusListenerCreate(lua_State* L)
{
    // Argument 1 is the class table here, as create is called on the class; it is left out of the
    // count and not examined.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, kFocusCount, "cc.EventListenerFocus:create", argc, 0);
    EventListenerFocus* listener = EventListenerFocus::create();
    // Returning no values makes the script see nil when it assigns the result.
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
    auto* listener =
        self<EventListenerFocus>(L, "cc.EventListenerFocus", "cc.EventListenerFocus:registerScriptHandler");
    const int handler = refScriptFunction(L, 2);
    // Filed under EVENT_FOCUS because cloneFocusHandler looks the id up again by this type; under
    // another type a clone would come out without its script function.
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
    auto* source = self<EventListenerFocus>(L, "cc.EventListenerFocus", "cc.EventListenerFocus:clone");
    // A fresh listener is made rather than calling a clone function of the source, and only the
    // script handler is carried over to it below.
    EventListenerFocus* clone = EventListenerFocus::create();
    if (!clone)
        return 0;
    // A source without a handler is no error: the clone is still returned, just with no focus
    // callback set by this step.
    cloneFocusHandler(source, clone);
    pushLuaObject(L, "cc.EventListenerFocus", clone);
    return 1;
}

// Stores the functions in the class table registered under the script type;
// nothing when there is none.
void addFunctions(lua_State* L, const char* scriptType, const luaL_Reg* functions)
{
    lua_pushstring(L, scriptType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // The list ends at the entry whose name is null, so each array passed in must close with
        // one.
        for (const luaL_Reg* f = functions; f->name; ++f) {
            lua_pushstring(L, f->name);
            lua_pushcfunction(L, f->func);
            lua_rawset(L, -3);
        }
    }
    // Pops the class table, or the nil found in its place, so the stack is level on both paths.
    lua_pop(L, 1);
}

} // namespace

void cloneFocusHandler(EventListenerFocus* source, EventListenerFocus* clone)
{
    if (!source || !clone)
        return;
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(static_cast<Ref*>(source), HandlerType::EVENT_FOCUS);
    ScriptEngineProtocol* current = ScriptEngineManager::getInstance()->getScriptEngine();
    // The script type is checked before the cast because the current engine may belong to another
    // language, and a static_cast would not notice.
    auto* engine = current && current->getScriptType() == ScriptEngineProtocol::kScriptTypeLua
                       ? static_cast<LuaEngine*>(current)
                       : nullptr;
    // Leaves the clone untouched when the source has no focus handler or no Lua engine is running.
    if (handler == 0 || !engine)
        return;
    // The clone receives an id of its own instead of sharing the source's, so the two listeners
    // have separate handler entries. A result of 0 or less means no id was made, and nothing is
    // registered.
    const int copy = engine->reallocateScriptHandler(handler);
    if (copy <= 0)
        return;
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(clone), copy,
                                                           static_cast<int>(HandlerType::EVENT_FOCUS));
    // The callback must capture the new id, the one just registered for the clone, and not the
    // source's.
    installFocusCallback(clone, copy);
}

int registerUIManual(lua_State* L)
{
    if (!L)
        return 0;
    // This array and the ones below can live on the stack of this function: Lua copies the names
    // as strings and keeps the function pointers, so nothing refers to the arrays afterwards.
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
    const luaL_Reg pageView[] = {{"addEventListener", pageViewAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.PageView", pageView);
    const luaL_Reg scrollView[] = {{"addEventListener", scrollViewAddEventListener}, {nullptr, nullptr}};
    addFunctions(L, "ccui.ScrollView", scrollView);
    // Both functions go into the list view's own table, which a script lookup reaches before the
    // scroll view's, so addEventListener on a list view means item events.
    const luaL_Reg listView[] = {{"addEventListener", listViewAddEventListener},
                                 {"addScrollViewEventListener", listViewAddScrollViewEventListener},
                                 {nullptr, nullptr}};
    addFunctions(L, "ccui.ListView", listView);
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
        // Has to run before the hand-written steps: addFunctions skips a class whose table does
        // not exist yet, and functions stored later replace generated ones of the same name.
        register_all_e2d_ui(L);
        registerUIManual(L);
        // The video player and web view classes come with the generated
        // "ccexp" module; their script callbacks belong to this module.
        registerVideoPlayerManual(L);
        registerWebViewManual(L);
        const luaL_Reg focusListener[] = {{"create", focusListenerCreate},
                                          {"registerScriptHandler", focusListenerRegisterScriptHandler},
                                          {"clone", focusListenerClone},
                                          {nullptr, nullptr}};
        // Filled here and not in registerUIManual, so calling registerUIManual by itself leaves
        // the focus listener class as it was.
        addFunctions(L, "cc.EventListenerFocus", focusListener);
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    // Restores the height measured at entry, which drops "_G" or the value found in its place
    // along with anything the steps above left behind.
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
