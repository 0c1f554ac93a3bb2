#include "scripting/lua-bindings/LuaClassIndex.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <string>

namespace e2d {

namespace {

constexpr char kPeerMirrorKey[] = "e2d.peerMirror";
constexpr char kIndexMakerKey[] = "e2d.classIndexMaker";

// The binding runtime's general routines (the same for every class).
lua_CFunction s_runtimeIndex = nullptr;
lua_CFunction s_runtimeNewIndex = nullptr;
lua_CFunction s_runtimeSetPeer = nullptr;

// The class chain is walked without a loop (a loop inside a metamethod
// keeps the JIT compiler from compiling the caller's loop): levels are
// unrolled up to a depth no engine class reaches, deeper chains continue in
// a plain loop.
constexpr int kUnrolledLevels = 10;

std::string indexMakerSource()
{
    std::string level = R"(
      v = rawget(m, k)
      if v ~= nil then return v end
      g = rawget(m, '.get')
      if g ~= nil and rawget(g, k) ~= nil then return runtimeIndex(o, k) end
      m = getmetatable(m)
      if m == nil then return runtimeIndex(o, k) end)";
    std::string source = R"(
local peers, runtimeIndex = ...
local rawget, getmetatable, type = rawget, getmetatable, type
local function deeper(o, k, m)
  repeat
    local v = rawget(m, k)
    if v ~= nil then return v end
    local g = rawget(m, '.get')
    if g ~= nil and rawget(g, k) ~= nil then return runtimeIndex(o, k) end
    m = getmetatable(m)
  until m == nil
  return runtimeIndex(o, k)
end
return function(mt)
  return function(o, k)
    if type(o) ~= 'userdata' then return runtimeIndex(o, k) end
    local p = peers[o]
    local v, g
    if p ~= nil then
      v = p[k]
      if v ~= nil then return v end
    end
    local m = mt)";
    for (int i = 0; i < kUnrolledLevels; ++i) {
        source += level;
    }
    source += R"(
    return deeper(o, k, m)
  end
end
)";
    return source;
}

void pushRegistryValue(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// peers[value at index] = its field table, or nil when it has none.
void syncPeer(lua_State* L, int index)
{
    if (lua_type(L, index) != LUA_TUSERDATA) {
        return;
    }
    pushRegistryValue(L, kPeerMirrorKey);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, index);
    lua_getfenv(L, index);
    if (lua_rawequal(L, -1, LUA_REGISTRYINDEX) || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int mirroredNewIndex(lua_State* L)
{
    s_runtimeNewIndex(L);
    syncPeer(L, 1);
    return 0;
}

int mirroredSetPeer(lua_State* L)
{
    const int results = s_runtimeSetPeer(L);
    syncPeer(L, 1);
    return results;
}

bool prepareState(lua_State* L)
{
    pushRegistryValue(L, kIndexMakerKey);
    const bool ready = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (ready) {
        return true;
    }
    if (!s_runtimeIndex || !s_runtimeNewIndex) {
        return false;
    }
    // Weak keys: the mirror never keeps a value alive.
    lua_pushstring(L, kPeerMirrorKey);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    if (luaL_loadstring(L, indexMakerSource().c_str()) != 0) {
        lua_pop(L, 1);
        return false;
    }
    pushRegistryValue(L, kPeerMirrorKey);
    lua_pushcfunction(L, s_runtimeIndex);
    lua_call(L, 2, 1);
    lua_pushstring(L, kIndexMakerKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "setpeer");
        lua_CFunction setPeer = lua_tocfunction(L, -1);
        lua_pop(L, 1);
        if (setPeer && setPeer != mirroredSetPeer) {
            s_runtimeSetPeer = setPeer;
            lua_pushcfunction(L, mirroredSetPeer);
            lua_setfield(L, -2, "setpeer");
        }
    }
    lua_pop(L, 1);
    return true;
}

// Stack: mt. Switches it when it still has the runtime's routines.
void switchClass(lua_State* L)
{
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    const lua_CFunction index = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    lua_pushliteral(L, "__newindex");
    lua_rawget(L, -2);
    const lua_CFunction newIndex = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (!index || !newIndex || index != s_runtimeIndex || newIndex != s_runtimeNewIndex) {
        return;
    }
    lua_pushliteral(L, "__index");
    pushRegistryValue(L, kIndexMakerKey);
    lua_pushvalue(L, -3);
    lua_call(L, 1, 1);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__newindex");
    lua_pushcfunction(L, mirroredNewIndex);
    lua_rawset(L, -3);
}

} // namespace

void LuaClassIndex::install(lua_State* L)
{
    const int top = lua_gettop(L);
    // Every class metatable is recorded in the registry as mt -> type name
    // next to name -> mt. Collected first: the registry must not change
    // while it is traversed.
    lua_newtable(L);
    const int classes = lua_gettop(L);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX) != 0) {
        if (lua_istable(L, -2) && lua_type(L, -1) == LUA_TSTRING) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            if (lua_rawequal(L, -1, -3)) {
                lua_rawseti(L, classes, ++count);
            } else {
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, classes, i);
        if (!s_runtimeIndex) {
            lua_pushliteral(L, "__index");
            lua_rawget(L, -2);
            lua_pushliteral(L, "__newindex");
            lua_rawget(L, -3);
            s_runtimeIndex = lua_tocfunction(L, -2);
            s_runtimeNewIndex = lua_tocfunction(L, -1);
            lua_pop(L, 2);
        }
        if (prepareState(L)) {
            switchClass(L);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, top);
}

void LuaClassIndex::forgetPeer(lua_State* L)
{
    pushRegistryValue(L, kPeerMirrorKey);
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

} // namespace e2d
