/*
 * Keeps, for each native object, a list of pairs of event type and handler id, and exposes it to
 * scripts through one shared instance. A script callback is first turned into an id by
 * refScriptFunction, and only that id is stored here. When an event is sent, the id is looked up
 * and passed to the installed script engine, which does the calling. Ids leave through
 * forgetHandler, so the engine can drop the function behind them.
 */
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"

#include "base/Ref.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

#include <algorithm>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

ScriptHandlerMgr* s_scriptHandlerMgr = nullptr;

// Called on the class table, as in ScriptHandlerMgr:getInstance(), so argument 1 is checked as a
// class rather than an object.
int handlerMgrGetInstance(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertable(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        tolua_error(L, "#ferror in function 'getInstance'.", &error);
        return 0;
    }
    tolua_pushusertype(L, ScriptHandlerMgr::getInstance(), "ScriptHandlerMgr");
    return 1;
}

// Script arguments are the registry, the object, the function and the event type. The last check
// rejects a fifth argument.
int handlerMgrRegister(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isusertype(L, 2, "cc.Ref", 0, &error) ||
        !isScriptFunction(L, 3, "LUA_FUNCTION", 0, &error) || !tolua_isnumber(L, 4, 0, &error) ||
        !tolua_isnoobj(L, 5, &error)) {
        tolua_error(L, "#ferror in function 'registerScriptHandler'.", &error);
        return 0;
    }
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    // A nil passes the type check above, so the pointer still has to be tested.
    if (!self) {
        tolua_error(L, "invalid 'scriptHanlderMgr' in function 'tolua_E2d_ScriptHandlerMgr_registerScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    void* object = tolua_tousertype(L, 2, nullptr);
    // Taken after the checks on purpose: each call stores the function under a new id, which stays
    // until it is removed.
    const int handler = refScriptFunction(L, 3);
    self->registerScriptHandler(object, handler, static_cast<int>(tolua_tonumber(L, 4, 0)));
    return 0;
}

int handlerMgrUnregister(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isusertype(L, 2, "cc.Ref", 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        tolua_error(L, "#ferror in function 'unregisterScriptHandler'.", &error);
        return 0;
    }
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_E2d_ScriptHandlerMgr_unregisterScriptHandler00'\n",
                    nullptr);
        return 0;
    }
    self->unregisterScriptHandler(tolua_tousertype(L, 2, nullptr), static_cast<int>(tolua_tonumber(L, 3, 0)));
    return 0;
}

int handlerMgrRemoveAll(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, "ScriptHandlerMgr", 0, &error) || !tolua_isusertype(L, 2, "cc.Ref", 0, &error) ||
        !tolua_isnoobj(L, 3, &error)) {
        tolua_error(L, "#ferror in function 'removeObjectAllHandlers'.", &error);
        return 0;
    }
    auto* self = static_cast<ScriptHandlerMgr*>(tolua_tousertype(L, 1, nullptr));
    if (!self) {
        tolua_error(L,
                    "invalid 'scriptHanlderMgr' in function 'tolua_E2d_ScriptHandlerMgr_removeObjectAllHandlers00'\n",
                    nullptr);
        return 0;
    }
    self->removeObjectAllHandlers(tolua_tousertype(L, 2, nullptr));
    return 0;
}

} // namespace

ScriptHandlerMgr* ScriptHandlerMgr::getInstance()
{
    if (!s_scriptHandlerMgr) {
        s_scriptHandlerMgr = new ScriptHandlerMgr();
    }
    return s_scriptHandlerMgr;
}

// The next getInstance call starts with an empty registry, and pointers obtained earlier are
// dangling.
void ScriptHandlerMgr::destroyInstance()
{
    delete s_scriptHandlerMgr;
    s_scriptHandlerMgr = nullptr;
}

// Without an installed engine this does nothing, so the registry can still be emptied after the
// engine is gone.
void ScriptHandlerMgr::forgetHandler(int handler)
{
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        engine->removeScriptHandler(handler);
    }
}

// Zero can stand for "none" because refScriptFunction hands out ids from 1 upwards.
int ScriptHandlerMgr::getObjectHandler(void* object, int handlerType) const
{
    if (!object) {
        return 0;
    }
    auto it = _handlers.find(object);
    if (it == _handlers.end()) {
        return 0;
    }
    for (const HandlerPair& pair : it->second) {
        if (pair.first == handlerType) {
            return pair.second;
        }
    }
    return 0;
}

void ScriptHandlerMgr::registerScriptHandler(void* object, int handler, int handlerType)
{
    if (!object) {
        return;
    }
    // Removing the old pair first keeps this path to one pair per type and releases the replaced
    // function.
    unregisterScriptHandler(object, handlerType);
    _handlers[object].emplace_back(handlerType, handler);
}

void ScriptHandlerMgr::unregisterScriptHandler(void* object, int handlerType)
{
    if (!object) {
        return;
    }
    auto it = _handlers.find(object);
    if (it == _handlers.end()) {
        return;
    }
    std::vector<HandlerPair>& list = it->second;
    auto pair = std::find_if(list.begin(), list.end(), [&](const HandlerPair& p) { return p.first == handlerType; });
    if (pair == list.end()) {
        return;
    }
    // The id is copied because erasing invalidates the pair. Forgetting comes last since it may
    // lead back into this registry, and by then the list is consistent and no longer used here.
    const int handler = pair->second;
    list.erase(pair);
    forgetHandler(handler);
}

void ScriptHandlerMgr::removeObjectAllHandlers(void* object)
{
    if (!object) {
        return;
    }
    auto it = _handlers.find(object);
    if (it == _handlers.end()) {
        return;
    }
    // Taken out first: forgetting a handler may free script objects whose
    // destruction comes back here.
    std::vector<HandlerPair> list = std::move(it->second);
    _handlers.erase(it);
    for (const HandlerPair& pair : list) {
        forgetHandler(pair.second);
    }
}

// On an object without handlers the first call returns 10000 and the next 10001. The entry is
// created if it does not exist.
int ScriptHandlerMgr::addCustomHandler(void* object, int handler)
{
    std::vector<HandlerPair>& list = _handlers[object];
    const int type = list.empty() ? static_cast<int>(HandlerType::EVENT_CUSTOM_BEGAN) : list.back().first + 1;
    list.emplace_back(type, handler);
    return type;
}

void ScriptHandlerMgr::sendCommonEvent(void* object, int handlerType) const
{
    const int handler = getObjectHandler(object, handlerType);
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (handler == 0 || !engine) {
        return;
    }
    // Both the data and the event live on this stack frame, so the engine must be done with them
    // when sendEvent returns.
    CommonScriptData data(handler, "");
    ScriptEvent event(ScriptEventKind::COMMON, &data);
    engine->sendEvent(&event);
}

// The pointer is into the live list: it dies when the object's entry is erased, and the contents
// shift as pairs are added or removed.
const std::vector<ScriptHandlerMgr::HandlerPair>* ScriptHandlerMgr::handlersOf(void* object) const
{
    auto it = _handlers.find(object);
    return it == _handlers.end() ? nullptr : &it->second;
}

// Needs an opened binding runtime. The class goes straight into the globals table, and the
// metatables must exist before tolua_cclass looks them up.
void registerScriptHandlerMgrBinding(lua_State* L)
{
    tolua_usertype(L, "ScheduleHandlerDelegate");
    tolua_usertype(L, "ScriptHandlerMgr");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "ScriptHandlerMgr", "ScriptHandlerMgr", "", nullptr);
    tolua_beginmodule(L, "ScriptHandlerMgr");
    tolua_function(L, "getInstance", handlerMgrGetInstance);
    tolua_function(L, "registerScriptHandler", handlerMgrRegister);
    tolua_function(L, "unregisterScriptHandler", handlerMgrUnregister);
    tolua_function(L, "removeObjectAllHandlers", handlerMgrRemoveAll);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

} // namespace e2d
