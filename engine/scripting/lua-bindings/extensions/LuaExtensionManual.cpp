/*
 * Adds the functions of the controls, scroll and table views and updaters that take a script
 * function or need a script-side delegate. The bindings check their arguments before they turn a
 * script function into an integer id, which ScriptHandlerMgr files under an object and a handler
 * type. The delegates made here look those ids up later, so on a view handlers and delegate can be
 * installed in either order. Delegates and data sources are kept alive through the user object of
 * the view or updater they serve.
 */
#include "scripting/lua-bindings/extensions/LuaExtensionManual.h"

#include "base/legacy/__Dictionary.h"
#include "extensions/Control.h"
#include "extensions/ScrollView.h"
#include "extensions/TableView.h"
#include "network/AssetsManager.h"
#include "network/AssetsManagerEx.h"
#include "network/EventAssetsManagerEx.h"
#include "network/EventListenerAssetsManagerEx.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/extensions/LUA_TableViewDataSource.h"
#include "scripting/lua-bindings/extensions/LUA_TableViewDelegate.h"
#include "scripting/lua-bindings/extensions/LuaAssetsManagerDelegateProtocol.h"
#include "scripting/lua-bindings/extensions/LuaScrollViewDelegate.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <new>

namespace e2d {

using namespace manual;

namespace {

using extension::AssetsManager;
using extension::AssetsManagerEx;
using extension::Control;
using extension::EventAssetsManagerEx;
using extension::EventListenerAssetsManagerEx;
using extension::ScrollView;
using extension::TableView;
using HandlerType = ScriptHandlerMgr::HandlerType;

constexpr const char* kControlCount = "%s function of Control has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kControlCount2 = "%s function of Control  has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kScrollCount = "%s function of ScrollView has wrong number of arguments: %d, was expecting %d\n";
constexpr const char* kScrollCount2 =
    "%s function of ScrollView  has wrong number of arguments: %d, was expecting %d\n";

// Kinds 0 to 8 name handler types 21 to 29 of a view.
constexpr int kKindCount = 9;

// The event mask at the index, truncated; false when it is not a number.
bool readMask(lua_State* L, int index, int* mask)
{
    double value = 0;
    if (!readLuaNumber(L, index, &value))
        return false;
    *mask = toInt32(value);
    return true;
}

// One script function for every control event whose bit is set. Each event
// type holds an id of its own for the function, so dropping one of them
// leaves the others working.
int controlRegisterControlEventHandler(lua_State* L)
{
    const char* name = "cc.Control:registerControlEventHandler";
    const int argc = argumentCount(L);
    if (argc != 2)
        return countError(L, kControlCount, name, argc, 2);
    auto* control = self<Control>(L, "cc.Control", name);
    int mask = 0;
    if (!readMask(L, 3, &mask))
        return 0;
    int handler = 0;
    for (int bit = 0; bit < Control::kEventCount; ++bit) {
        if ((mask & (1 << bit)) == 0)
            continue;
        // The first set bit references the function on the stack; later bits get a new id made
        // from that first one. With a mask of 5, bit 0 takes the id from stack index 2, bit 1 is
        // skipped, and bit 2 gets a second id, filed under CONTROL_TOUCH_DOWN + 2.
        const int id = handler == 0 ? takeHandler(L, 2) : LuaEngine::getInstance()->reallocateScriptHandler(handler);
        // No usable id ends the loop; events registered for lower bits keep their handlers.
        if (id <= 0)
            return 0;
        handler = handler == 0 ? id : handler;
        ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(control), id,
                                                               static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + bit);
    }
    return 0;
}

// Drops the handler of the lowest event bit set in the mask.
int controlUnregisterControlEventHandler(lua_State* L)
{
    const char* name = "cc.Control:unregisterControlEventHandler";
    const int argc = argumentCount(L);
    if (argc != 1)
        return countError(L, kControlCount2, name, argc, 1);
    auto* control = self<Control>(L, "cc.Control", name);
    int mask = 0;
    if (!readMask(L, 2, &mask))
        return 0;
    // Stops at the first hit: a mask of 6 drops the handler of bit 1 and leaves that of bit 2, so
    // a function registered for several events takes one call for each of them.
    for (int bit = 0; bit < Control::kEventCount; ++bit) {
        if ((mask & (1 << bit)) != 0) {
            ScriptHandlerMgr::getInstance()->unregisterScriptHandler(
                static_cast<Ref*>(control), static_cast<int>(HandlerType::CONTROL_TOUCH_DOWN) + bit);
            break;
        }
    }
    return 0;
}

// The handler type of the kind at the index (0 when the value is not a
// number); a kind outside 0 to 8 is a script error, as it would name some
// other kind of handler.
int handlerTypeOfKind(lua_State* L, int index, const char* name)
{
    double value = 0;
    if (!readLuaNumber(L, index, &value))
        return 0;
    const int kind = toInt32(value);
    // luaL_error jumps out of the binding, so callers see only 0 or a valid type.
    if (kind < 0 || kind >= kKindCount)
        return luaL_error(L, "%s: handler kind %d is not one of 0 to %d", name, kind, kKindCount - 1);
    // Relies on the view handler types being consecutive: kind 0 gives 21, kind 1 gives 22, the
    // zoom handler, and kind 8 gives 29.
    return static_cast<int>(HandlerType::SCROLLVIEW_SCROLL) + kind;
}

// (function, kind): the function becomes the view's handler of the kind.
int registerViewHandler(lua_State* L, const char* type, const char* name, const char* format)
{
    // Shared by scroll and table views, which differ only in the type name checked and the error
    // texts. The function is filed under the view and not under its delegate, so replacing the
    // delegate keeps it.
    const int argc = argumentCount(L);
    if (argc != 2)
        return countError(L, format, name, argc, 2);
    auto* view = self<ScrollView>(L, type, name);
    const int handlerType = handlerTypeOfKind(L, 3, name);
    if (handlerType == 0)
        return 0;
    // Registered last: a kind that is not a number, or is out of range, has already left without
    // referencing the function.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(static_cast<Ref*>(view), takeHandler(L, 2), handlerType);
    return 0;
}

// Removes the handler only; a scroll view's delegate stays installed and, finding no function at
// the next report, does nothing.
int unregisterViewHandler(lua_State* L, const char* type, const char* name, const char* format)
{
    const int argc = argumentCount(L);
    if (argc != 1)
        return countError(L, format, name, argc, 1);
    auto* view = self<ScrollView>(L, type, name);
    const int handlerType = handlerTypeOfKind(L, 2, name);
    if (handlerType == 0)
        return 0;
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(static_cast<Ref*>(view), handlerType);
    return 0;
}

// Takes no arguments: script functions arrive separately through registerScriptHandler, and the
// delegate made here looks them up on the view at each report.
int scrollViewSetDelegate(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 0)
        return luaL_error(L, "'setDelegate' function of ScrollView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    auto* view = self<ScrollView>(L, "cc.ScrollView", "cc.ScrollView:setDelegate");
    auto* delegate = new (std::nothrow) LuaScrollViewDelegate();
    if (!delegate)
        return 0;
    // The user object owns the delegate; the view only points at it.
    view->setUserObject(delegate);
    // Comes after the user object is replaced: if that destroyed an earlier script delegate, its
    // destructor has cleared the view's delegate pointer, and this call sets it anew.
    delegate->installOn(view);
    // Drops the reference from new, leaving the user object as owner; done any earlier it would
    // destroy the delegate before something else holds it.
    delegate->release();
    return 0;
}

int scrollViewRegisterScriptHandler(lua_State* L)
{
    return registerViewHandler(L, "cc.ScrollView", "cc.ScrollView:registerScriptHandler", kScrollCount);
}

int scrollViewUnregisterScriptHandler(lua_State* L)
{
    return unregisterViewHandler(L, "cc.ScrollView", "cc.ScrollView:unregisterScriptHandler", kScrollCount2);
}

// The dictionary the table view keeps its script delegate and data source
// in: its user object, made when it has none. Another kind of user object
// is a script error (it belongs to someone else).
__Dictionary* tableDictionary(lua_State* L, TableView* table, const char* name)
{
    Ref* user = table->getUserObject();
    if (!user) {
        auto* dictionary = __Dictionary::create();
        table->setUserObject(dictionary);
        return dictionary;
    }
    auto* dictionary = dynamic_cast<__Dictionary*>(user);
    // luaL_error does not return, so a user object of another kind cannot reach the callers as a
    // null dictionary.
    if (!dictionary)
        luaL_error(L, "%s: the table view's user object is not a dictionary", name);
    return dictionary;
}

int tableViewSetDelegate(lua_State* L)
{
    const char* name = "cc.TableView:setDelegate";
    const int argc = argumentCount(L);
    if (argc != 0)
        return luaL_error(L, "'setDelegate' function of TableView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    auto* table = self<TableView>(L, "cc.TableView", name);
    // Fetched before the delegate is made, since the script error it can raise would jump past the
    // release below and leak the object.
    __Dictionary* dictionary = tableDictionary(L, table, name);
    auto* delegate = new (std::nothrow) LUA_TableViewDelegate();
    if (!delegate)
        return 0;
    // The key holds one delegate: a second call replaces the first, while the data source under
    // its own key stays.
    dictionary->setObject(delegate, "TableViewDelegate");
    delegate->installOn(table);
    delegate->release();
    return 0;
}

int tableViewSetDataSource(lua_State* L)
{
    const char* name = "cc.TableView:setDataSource";
    const int argc = argumentCount(L);
    if (argc != 0)
        return luaL_error(L, "'setDataSource' function of TableView wrong number of arguments: %d, was expecting %d\n",
                          argc, 0);
    auto* table = self<TableView>(L, "cc.TableView", name);
    __Dictionary* dictionary = tableDictionary(L, table, name);
    auto* source = new (std::nothrow) LUA_TableViewDataSource();
    if (!source)
        return 0;
    dictionary->setObject(source, "TableViewDataSource");
    source->installOn(table);
    source->release();
    return 0;
}

// cc.TableView:create(size[, container]): a table on a script data source.
// No handler can be registered yet, so the new table starts without rows;
// scripts register their handlers and reload it.
int tableViewCreate(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1 && argc != 2)
        return luaL_error(L, "'create' function of TableView wrong number of arguments: %d, was expecting %d\n", argc,
                          1);
    Size size;
    if (!readLuaSize(L, 2, &size))
        return 0;
    // Without a second argument the container is null, and the choice of one is left to
    // TableView::create.
    Node* container = argc == 2 ? object<Node>(L, 3, "cc.Node") : nullptr;
    auto* source = new (std::nothrow) LUA_TableViewDataSource();
    if (!source)
        return 0;
    TableView* table = TableView::create(source, size, container);
    if (!table) {
        // No table took the source, so its creation reference is dropped here.
        source->release();
        return 0;
    }
    source->installOn(table);
    table->reloadData();
    auto* dictionary = new (std::nothrow) __Dictionary();
    if (dictionary) {
        // The same key as in setDataSource, so a later call there replaces this source, and
        // setDelegate finds this dictionary as the user object and adds to it.
        dictionary->setObject(source, "TableViewDataSource");
        table->setUserObject(dictionary);
        dictionary->release();
    } else {
        // With no dictionary there is no owner: the release below would destroy the source, so the
        // table must stop pointing at it first.
        table->setDataSource(nullptr);
    }
    source->release();
    pushObject(L, table, "cc.TableView");
    return 1;
}

int tableViewRegisterScriptHandler(lua_State* L)
{
    return registerViewHandler(L, "cc.TableView", "cc.TableView:registerScriptHandler", kCountF1);
}

int tableViewUnregisterScriptHandler(lua_State* L)
{
    return unregisterViewHandler(L, "cc.TableView", "cc.TableView:unregisterScriptHandler", kCountF1);
}

// (function, kind): kind 0 progress, 1 success, 2 error. The updater's
// script delegate is made once and kept as its user object; each kind holds
// one function.
int assetsManagerSetDelegate(lua_State* L)
{
    const char* name = "cc.AssetsManager:setDelegate";
    const int argc = argumentCount(L);
    if (argc != 2)
        return countError(L, kCountF1, name, argc, 2);
    auto* manager = self<AssetsManager>(L, "cc.AssetsManager", name);
    double value = 0;
    if (!readLuaNumber(L, 3, &value))
        return 0;
    const int kind = toInt32(value);
    // Checked before any delegate is made, so a bad kind leaves the updater as it was.
    if (kind < 0 || kind > 2)
        return luaL_error(L, "%s: handler kind %d is not one of 0 to 2", name, kind);
    // The cast gives null both for no delegate and for one of another class; either way a script
    // delegate takes over. Later calls find it again, so functions registered for the other kinds
    // survive.
    auto* delegate = dynamic_cast<LuaAssetsManagerDelegateProtocol*>(manager->getDelegate());
    if (!delegate) {
        delegate = new (std::nothrow) LuaAssetsManagerDelegateProtocol();
        if (!delegate)
            return 0;
        manager->setUserObject(delegate);
        delegate->installOn(manager);
        delegate->release();
    }
    // Filed under the delegate, not the updater, because the delegate passes itself when it looks
    // a handler up. Kind 2 gives type 31 + 2 = 33, the error handler.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(
        static_cast<Ref*>(delegate), takeHandler(L, 2), static_cast<int>(HandlerType::ASSETSMANAGER_PROGRESS) + kind);
    return 0;
}

// cc.EventListenerAssetsManagerEx:create(updater, function): a listener
// that runs the function with each of the updater's events. The function
// lives as long as the listener.
int eventListenerAssetsManagerExCreate(lua_State* L)
{
    const char* name = "create";
    const int argc = argumentCount(L);
    if (argc != 2)
        return countError(L, kCountF2, name, argc, 2);
    auto* manager = object<AssetsManagerEx>(L, 2, "cc.AssetsManagerEx");
    if (!manager)
        return luaL_error(L, "cc.EventListenerAssetsManagerEx:create: argument 1 is not a cc.AssetsManagerEx");
    // The lambda copies this id, not the function, so it stays usable after the script's stack
    // frame is gone.
    const int handler = takeHandler(L, 3);
    EventListenerAssetsManagerEx* listener =
        EventListenerAssetsManagerEx::create(manager, [handler](EventAssetsManagerEx* event) {
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            LuaStack::Frame frame(*stack);
            // A null event becomes nil so that one argument is on the stack in both cases, as the
            // call below expects.
            if (event)
                stack->pushObject(event, "cc.EventAssetsManagerEx");
            else
                stack->pushNil();
            stack->executeFunctionByHandler(handler, 1);
            stack->clean();
        });
    if (!listener) {
        // No listener will own the id, so it is given back here.
        LuaEngine::getInstance()->removeScriptHandler(handler);
        return 0;
    }
    // Ties the id to the listener; unlike the handlers above it is filed without a handler type,
    // as the lambda calls it by id.
    ScriptHandlerMgr::getInstance()->addCustomHandler(static_cast<Ref*>(listener), handler);
    pushObject(L, listener, "cc.EventListenerAssetsManagerEx");
    return 1;
}

} // namespace

int registerExtensionManualBindings(lua_State* L)
{
    const int top = lua_gettop(L);
    addFunctions(L, "cc.Control",
                 {{"registerControlEventHandler", controlRegisterControlEventHandler},
                  {"unregisterControlEventHandler", controlUnregisterControlEventHandler}});
    addFunctions(L, "cc.ScrollView",
                 {{"setDelegate", scrollViewSetDelegate},
                  {"registerScriptHandler", scrollViewRegisterScriptHandler},
                  {"unregisterScriptHandler", scrollViewUnregisterScriptHandler}});
    addFunctions(L, "cc.TableView",
                 {{"setDelegate", tableViewSetDelegate},
                  {"setDataSource", tableViewSetDataSource},
                  {"create", tableViewCreate},
                  {"registerScriptHandler", tableViewRegisterScriptHandler},
                  {"unregisterScriptHandler", tableViewUnregisterScriptHandler}});
    addFunctions(L, "cc.AssetsManager", {{"setDelegate", assetsManagerSetDelegate}});
    addFunctions(L, "cc.EventListenerAssetsManagerEx", {{"create", eventListenerAssetsManagerExCreate}});
    lua_settop(L, top);
    return 0;
}

int register_extension_module(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        registerExtensionManualBindings(L);
        LuaClassIndex::flush(L);
    }
    lua_settop(L, top);
    return 1;
}

} // namespace e2d
