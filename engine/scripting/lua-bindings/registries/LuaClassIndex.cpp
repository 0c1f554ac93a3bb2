#include "scripting/lua-bindings/registries/LuaClassIndex.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d {

namespace {

constexpr char kPeerMirrorKey[] = "e2d.peerMirror";
constexpr char kIndexMakerKey[] = "e2d.classIndexMaker";
constexpr char kIndexFlushKey[] = "e2d.classIndexFlush";

// The binding runtime's general routines (the same for every class).
lua_CFunction s_runtimeIndex = nullptr;
lua_CFunction s_runtimeNewIndex = nullptr;
lua_CFunction s_runtimeSetPeer = nullptr;

// Each class's lookup tries, in order: the object's own fields, its class
// table, the class table a base's value was last found in (a per-class
// cache of owners), the class's properties, and only then walks the bases,
// remembering where the value was. So a call costs the same at any depth
// once it has been made; the walk's loop stays off that path (a loop inside
// a metamethod keeps the JIT compiler from compiling the caller's).
//
// The cache holds owners, not values: a value replaced in its owner is seen
// at once. What could make a cached owner wrong is a name (or a property)
// added to a class nearer the object; class tables grow through assignment
// (which reaches the classes' __newindex) and registration (followed by
// install), and both flush every cache.
const char* const kIndexMakerSource = R"(
local peers, runtimeIndex = ...
local rawget, getmetatable, type, pairs = rawget, getmetatable, type, pairs
local caches = setmetatable({}, {__mode = 'k'})
local function flush()
  for owners in pairs(caches) do
    for k in pairs(owners) do owners[k] = nil end
  end
end
local function walk(o, k, m, owners)
  repeat
    local v = rawget(m, k)
    if v ~= nil then
      owners[k] = m
      return v
    end
    local g = rawget(m, '.get')
    if g ~= nil and rawget(g, k) ~= nil then return runtimeIndex(o, k) end
    m = getmetatable(m)
  until m == nil
  return runtimeIndex(o, k)
end
local function make(mt)
  local owners = {}
  caches[owners] = true
  return function(o, k)
    if type(o) ~= 'userdata' then return runtimeIndex(o, k) end
    local p = peers[o]
    if p ~= nil then
      local v = p[k]
      if v ~= nil then return v end
    end
    local owner = owners[k]
    if owner ~= nil then
      local v = rawget(owner, k)
      if v ~= nil then return v end
    end
    return walk(o, k, mt, owners)
  end
end
return make, flush
)";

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

void flushCaches(lua_State* L)
{
    pushRegistryValue(L, kIndexFlushKey);
    if (lua_isfunction(L, -1)) {
        lua_call(L, 0, 0);
    } else {
        lua_pop(L, 1);
    }
}

// Whether the table at the index is a registered class table (the
// registry maps class metatables to their type names).
bool isClassTable(lua_State* L, int index)
{
    lua_pushvalue(L, index);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool isClass = lua_type(L, -1) == LUA_TSTRING;
    lua_pop(L, 1);
    return isClass;
}

// Whether a class table or one of its bases has a property setter for key.
bool hasPropertySetter(lua_State* L, int table, int key)
{
    lua_pushvalue(L, table);
    while (lua_istable(L, -1)) {
        lua_pushliteral(L, ".set");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, key);
            lua_rawget(L, -2);
            const bool found = !lua_isnil(L, -1);
            lua_pop(L, 2);
            if (found) {
                lua_pop(L, 1);
                return true;
            }
        } else {
            lua_pop(L, 1);
        }
        if (!lua_getmetatable(L, -1)) {
            break;
        }
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

int mirroredNewIndex(lua_State* L)
{
    if (lua_istable(L, 1) && isClassTable(L, 1) && !hasPropertySetter(L, 1, 2)) {
        // A new name in a class table (a script extending the class). The
        // runtime's routine would recurse up the bases without end here.
        lua_settop(L, 3);
        lua_rawset(L, 1);
        // Remembered owners further up may now be hidden.
        flushCaches(L);
        return 0;
    }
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

    if (luaL_loadstring(L, kIndexMakerSource) != 0) {
        lua_pop(L, 1);
        return false;
    }
    pushRegistryValue(L, kPeerMirrorKey);
    lua_pushcfunction(L, s_runtimeIndex);
    lua_call(L, 2, 2);
    lua_pushstring(L, kIndexFlushKey);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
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
    // Registration may have added names anywhere in the class chains.
    flushCaches(L);
    lua_settop(L, top);
}

void LuaClassIndex::flush(lua_State* L)
{
    flushCaches(L);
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
