/*
 * Keeps script functions reachable by integer id through two registry tables that must change
 * together. Retaining looks the function up by value, gives it an id on first sight and raises
 * that id's count. Pushing and releasing start from the id, so they walk the function-keyed table
 * until the id matches. Retaining works on the state it is given, while pushing and releasing use
 * the one stored with setState, so both must share a registry for an id to resolve.
 */
#include "scripting/lua-bindings/runtime/LuaBridge.h"

#include "scripting/lua-bindings/runtime/LuaEngine.h"

#include <climits>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

constexpr const char kFunctionIdTable[] = "lua_bridge_function_id";
constexpr const char kRetainTable[] = "lua_bridge_function_id_retain";

lua_State* s_bridgeState = nullptr;
int s_bridgeLastId = 0;

// With five values on the stack, -1 becomes 5, which still names the same slot after more pushes.
// Positive indexes and pseudo-indexes, at or below LUA_REGISTRYINDEX, are returned unchanged.
int bridgeAbsoluteIndex(lua_State* L, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes the registry table of that name; when it is missing, a new empty
// one is stored first if `create`, otherwise nil is left.
void bridgePushTable(lua_State* L, const char* name, bool create)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1) || !create)
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, name);
    // The copy is consumed by the rawset below, so the new table itself stays on top for the
    // caller.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

int bridgeNextId()
{
    // Wrapping would take 2^31 hand-overs in one run; start again at 1
    // rather than overflow.
    s_bridgeLastId = s_bridgeLastId == INT_MAX ? 1 : s_bridgeLastId + 1;
    return s_bridgeLastId;
}

} // namespace

LuaStack* LuaBridge::getStack()
{
    // Asking for the stack can create the engine, since getInstance builds it on first use; null
    // means that creation failed.
    LuaEngine* engine = LuaEngine::getInstance();
    return engine ? engine->getLuaStack() : nullptr;
}

void LuaBridge::setState(lua_State* L)
{
    s_bridgeState = L;
}

lua_State* LuaBridge::getState()
{
    return s_bridgeState;
}

int LuaBridge::retainLuaFunction(lua_State* L, int functionIndex, int* retainCount)
{
    if (!L)
        return 0;
    // Resolved before the two tables are pushed, because a relative index would then point at one
    // of them.
    const int function = bridgeAbsoluteIndex(L, functionIndex);
    if (!lua_isfunction(L, function))
        return 0;
    const int top = lua_gettop(L);
    bridgePushTable(L, kFunctionIdTable, true);
    const int ids = lua_gettop(L);
    bridgePushTable(L, kRetainTable, true);
    const int retains = lua_gettop(L);

    lua_pushvalue(L, function);
    lua_rawget(L, ids);
    // A function not seen before yields nil here and so id 0, which bridgeNextId never hands out.
    int id = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
    lua_pop(L, 1);
    if (id == 0) {
        id = bridgeNextId();
        lua_pushvalue(L, function);
        lua_pushinteger(L, id);
        lua_rawset(L, ids);
    }

    lua_pushinteger(L, id);
    lua_rawget(L, retains);
    // A new id has no entry yet and starts at 1; a function handed over a third time goes from 2
    // to 3.
    const int count = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) + 1 : 1;
    lua_pop(L, 1);
    lua_pushinteger(L, id);
    lua_pushinteger(L, count);
    lua_rawset(L, retains);
    if (retainCount)
        *retainCount = count;
    lua_settop(L, top);
    return id;
}

int LuaBridge::pushLuaFunctionById(int functionId)
{
    lua_State* L = s_bridgeState;
    if (!L)
        return 0;
    bridgePushTable(L, kFunctionIdTable, false);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return 0;
    }
    const int ids = lua_gettop(L);
    lua_pushnil(L);
    // lua_next replaces the key with the next pair, so the value must be popped and the key kept
    // on each turn. After the last pair it pushes nothing, which leaves just the table to remove.
    while (lua_next(L, ids) != 0) {
        if (lua_isnumber(L, -1) && lua_tointeger(L, -1) == functionId) {
            lua_pop(L, 1); // the id; the function stays on top
            return -1;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return 0;
}

int LuaBridge::releaseLuaFunctionById(int functionId)
{
    lua_State* L = s_bridgeState;
    if (!L)
        return 0;
    const int top = lua_gettop(L);
    bridgePushTable(L, kFunctionIdTable, false);
    const int ids = lua_gettop(L);
    bridgePushTable(L, kRetainTable, false);
    const int retains = lua_gettop(L);
    if (!lua_istable(L, ids) || !lua_istable(L, retains)) {
        lua_settop(L, top);
        return 0;
    }
    lua_pushinteger(L, functionId);
    lua_rawget(L, retains);
    if (!lua_isnumber(L, -1)) {
        lua_settop(L, top);
        return 0;
    }
    const int count = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // A count of 2 drops to 1 and both entries stay. A count of 1 falls through, and the id loses
    // its count and its function.
    if (count >= 2) {
        lua_pushinteger(L, functionId);
        lua_pushinteger(L, count - 1);
        lua_rawset(L, retains);
        lua_settop(L, top);
        return count - 1;
    }
    lua_pushinteger(L, functionId);
    lua_pushnil(L);
    lua_rawset(L, retains);
    // Find the function first and clear its entry after the walk.
    lua_pushnil(L);
    while (lua_next(L, ids) != 0) {
        if (lua_isnumber(L, -1) && lua_tointeger(L, -1) == functionId) {
            lua_pop(L, 1);
            // The key is still on top after the pop, so nil completes the pair that rawset needs
            // to erase the function's entry.
            lua_pushnil(L);
            lua_rawset(L, ids);
            break;
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return 0;
}

} // namespace e2d
