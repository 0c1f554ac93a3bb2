/*
 * Moves native objects and script functions between C++ and Lua, using tables kept in the Lua
 * registry. An object is represented by a userdata holding its address, found again through a
 * table called the ubox, so repeated pushes give scripts the same value. Pushing a Ref also
 * records its id, pointer and type name; removal by id uses those records to find the userdata,
 * clear its address and drop every entry. Functions are held under increasing ids.
 * toluaOpenWithAdditions and toluafixOpen must run before the pushing and function calls, which
 * index the tables they create.
 */
#include "scripting/lua-bindings/registries/ToluaFix.h"

#include "base/Log.h"
#include "base/Ref.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"

#include <cstdlib>
#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

// Every call of the runtime's typed push from outside the runtime lands here
// (the link wraps the symbol): an unregistered type name pushes nil, so the
// caller's count of pushed values stays right, instead of leaving the stack
// short.
extern "C" void __real_tolua_pushusertype(lua_State* L, void* value, const char* type);
extern "C" void __wrap_tolua_pushusertype(lua_State* L, void* value, const char* type)
{
    // A null value skips the check, because the runtime itself pushes nil for it.
    if (value) {
        luaL_getmetatable(L, type ? type : "");
        const bool registered = lua_istable(L, -1);
        lua_pop(L, 1);
        if (!registered) {
            e2d::log("tolua: not pushing %p as \"%s\": no such script type", value, type ? type : "(null)");
            lua_pushnil(L);
            return;
        }
    }
    __real_tolua_pushusertype(L, value, type);
}

namespace e2d {

namespace {

// Handler ids of the process; never reused within a run.
int s_lastHandlerId = 0;

void rawgetRegistry(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Pushes the ubox of the class metatable at the top (or the global one).
// Stack: mt -> mt ubox.
void pushUboxOfMetatable(lua_State* L)
{
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) {
            return;
        }
        lua_pop(L, 1);
    }
    // Reached when the class has no ubox of its own or the value at the top is not a table; the
    // registry-wide one then serves.
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// True when the metatable at index mtIndex is recorded as deriving from type.
bool metatableDerivesFrom(lua_State* L, int mtIndex, const char* type)
{
    // Expects a negative index and makes it absolute before the pushes below shift it: with 4
    // values on the stack, -1 becomes 4.
    mtIndex = lua_gettop(L) + mtIndex + 1;
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    // The tolua_super table maps a metatable to a set of ancestor type names, so one lookup
    // answers for any depth of inheritance.
    lua_pushvalue(L, mtIndex);
    lua_rawget(L, -2);
    bool derived = false;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, type);
        lua_rawget(L, -2);
        derived = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return derived;
}

// Records the value on top under the pointer in the value root, which keeps
// it alive; the value stays on top.
void storeTopInRoot(lua_State* L, void* pointer)
{
    lua_pushstring(L, kValueRoot);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, pointer);
    // The value was on top, and the root table and the key now lie above it, hence -3.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Pushes exactly one value in each case: nil, the existing userdata or a new one. An existing
// userdata keeps its metatable if that already derives from the requested type, and otherwise
// takes the requested one. So an object first pushed as cc.Node and then as ccui.Widget becomes a
// ccui.Widget, and a later push as cc.Node leaves it so. Without this rule a push through a base
// type would hide the subclass methods from scripts.
void pushUserTypeImpl(lua_State* L, void* pointer, const char* typeName, bool withRoot)
{
    if (!pointer) {
        lua_pushnil(L);
        return;
    }
    luaL_getmetatable(L, typeName ? typeName : "");
    if (!lua_istable(L, -1)) {
        log("LuaStack: not pushing %p as \"%s\": no such script type", pointer, typeName ? typeName : "(null)");
        return; // the nil stays: one value pushed
    }
    pushUboxOfMetatable(L); // mt ubox
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2); // mt ubox ud|nil
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = pointer; // mt ubox ud
        lua_pushlightuserdata(L, pointer);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
        // The registry as environment is the runtime's mark for "no per-object fields yet"; a
        // field table replaces it later.
        lua_pushvalue(L, LUA_REGISTRYINDEX);
        lua_setfenv(L, -2);
    } else {
        lua_getmetatable(L, -1); // mt ubox ud udmt
        bool derived = metatableDerivesFrom(L, -1, typeName);
        lua_pop(L, 1);
        if (derived) {
            // Moves the userdata into the metatable's slot; popping the ubox then leaves only the
            // userdata.
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
    }
    lua_replace(L, -3); // ud ubox
    lua_pop(L, 1);
    if (withRoot) {
        storeTopInRoot(L, pointer);
    }
}

// Anything but a full userdata counts as null, including nil and plain tables. A userdata is null
// once removeScriptObjectById has cleared its address, so scripts can test a value they kept.
int toluaIsNull(lua_State* L)
{
    bool isNull = true;
    if (lua_type(L, 1) == LUA_TUSERDATA) {
        void** block = static_cast<void**>(lua_touserdata(L, 1));
        isNull = !block || !*block;
    }
    lua_pushboolean(L, isNull);
    return 1;
}

// Looks for the name in the ".backup" table of each metatable, going from the first one up through
// its bases. Returns no value at all when the chain ends without a match.
int toluaGetCFunction(lua_State* L)
{
    if (lua_type(L, 2) != LUA_TSTRING) {
        return luaL_error(L, "Invalid argument #2 to getcfunction: string expected.");
    }
    if (!lua_getmetatable(L, 1)) {
        return luaL_error(L, "Invalid argument #1 to getcfunction: class or object expected.");
    }
    // Stack: obj name mt
    while (true) {
        lua_pushliteral(L, ".backup");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) {
                return 1;
            }
            lua_pop(L, 1);
        }
        // Drops the ".backup" value, table or not, so the current metatable is on top again for
        // the step to its base.
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) {
            return 0;
        }
        lua_remove(L, -2);
    }
}

int toluaGetRegVal(lua_State* L)
{
    if (lua_gettop(L) != 1) {
        return luaL_error(L, "Wrong number of arguments to getregval(): 1 expected.");
    }
    // The single argument is the key, and the lookup replaces it with the stored value.
    lua_rawget(L, LUA_REGISTRYINDEX);
    return 1;
}

int toluaSetRegVal(lua_State* L)
{
    if (lua_gettop(L) != 2) {
        return luaL_error(L, "Wrong number of arguments to setregval(): 2 expected.");
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

// With a class name, returns only that class's own entry, which may be nil; there is no fallback
// to the global ubox as there is when pushing. Any other argument selects the global one.
int toluaGetUbox(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TSTRING) {
        luaL_getmetatable(L, lua_tostring(L, 1));
        if (!lua_istable(L, -1)) {
            lua_pushnil(L);
            return 1;
        }
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        return 1;
    }
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
    return 1;
}

// Reads the new ubox from stack slot 2, so it works only when called from toluaSetUbox, whose
// second argument sits there. Unregistered names are ignored.
void setClassUbox(lua_State* L, const std::string& typeName)
{
    luaL_getmetatable(L, typeName.c_str());
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_pushvalue(L, 2);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

int toluaSetUbox(lua_State* L)
{
    if (lua_gettop(L) != 2) {
        return luaL_error(L, "Wrong number of arguments to setubox(): 2 expected.");
    }
    if (!lua_istable(L, 2)) {
        return luaL_error(L, "Invalid argument #2 to setubox(): table expected.");
    }
    if (lua_type(L, 1) == LUA_TSTRING) {
        std::string name = lua_tostring(L, 1);
        setClassUbox(L, name);
        // The const variant has a metatable of its own, so "cc.Node" must also update "const
        // cc.Node" for both to share one ubox.
        setClassUbox(L, "const " + name.substr(0, 120));
        return 0;
    }
    lua_pushliteral(L, "tolua_ubox");
    lua_pushvalue(L, 2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return 0;
}

int toluaIsKindOf(lua_State* L)
{
    const char* type = luaL_checkstring(L, 2);
    if (!lua_getmetatable(L, 1)) {
        return luaL_error(L, "Invalid argument #1 to iskindof: class or object expected.");
    }
    luaL_getmetatable(L, type);
    // Compared directly first, because the ancestor set lists a class's bases and not the class
    // itself.
    bool kind = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    if (!kind) {
        kind = metatableDerivesFrom(L, -1, type);
    }
    lua_pop(L, 1);
    lua_pushboolean(L, kind);
    return 1;
}

} // namespace

// The runtime is opened first since it creates the tolua table extended below. The value root is
// an ordinary table with strong references, which is what keeps stored userdata alive.
void toluaOpenWithAdditions(lua_State* L)
{
    tolua_open(L);
    lua_pushstring(L, kValueRoot);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        const luaL_Reg additions[] = {
            {"isnull", toluaIsNull},       {"getcfunction", toluaGetCFunction}, {"getregval", toluaGetRegVal},
            {"setregval", toluaSetRegVal}, {"getubox", toluaGetUbox},           {"setubox", toluaSetUbox},
            {"iskindof", toluaIsKindOf},
        };
        for (const luaL_Reg& r : additions) {
            lua_pushcfunction(L, r.func);
            lua_setfield(L, -2, r.name);
        }
    }
    lua_pop(L, 1);
}

// Running this again replaces the three tables with empty ones, which loses every recorded object
// and function.
void toluafixOpen(lua_State* L)
{
    for (const char* name : {kRefIdPtrMapping, kRefIdTypeMapping, kRefIdFunctionMapping}) {
        lua_pushstring(L, name);
        lua_newtable(L);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
}

const char* getScriptTypeName(Ref* object, const char* defaultName)
{
    if (!object) {
        return nullptr;
    }
    // Dereferencing gives the object's actual class, so a Node pointer to an HBox resolves to
    // "ccui.HBox". The caller's name is used only when that class was never recorded.
    if (const std::string* found = LuaTypeMaps::find(typeid(*object))) {
        return found->c_str();
    }
    return defaultName;
}

int pushScriptObject(lua_State* L, std::uint32_t objectId, std::int32_t* scriptId, Ref* object, const char* typeName)
{
    if (!object || !scriptId) {
        lua_pushnil(L);
        return -1;
    }
    const char* resolved = getScriptTypeName(object, typeName);
    if (!resolved) {
        resolved = "cc.Ref";
    }
    // Zero means the object has not been pushed before. Only the first push records pointer and
    // type name, and later pushes reuse the id.
    if (*scriptId == 0) {
        *scriptId = static_cast<std::int32_t>(objectId);
        rawgetRegistry(L, kRefIdPtrMapping);
        lua_pushinteger(L, *scriptId);
        lua_pushlightuserdata(L, static_cast<void*>(object));
        lua_rawset(L, -3);
        lua_pop(L, 1);
        rawgetRegistry(L, kRefIdTypeMapping);
        lua_pushinteger(L, *scriptId);
        lua_pushstring(L, resolved);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    pushUserTypeImpl(L, static_cast<void*>(object), resolved, true);
    return 0;
}

void pushLuaObject(lua_State* L, const char* typeName, Ref* object)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    // The id passes through a local copy so that one assigned during the push is written back to
    // the object.
    std::int32_t id = object->getScriptId();
    pushScriptObject(L, object->getObjectId(), &id, object, typeName);
    object->setScriptId(id);
}

// Returns 0 when done, -1 for id 0 or a bad type or userdata record, -2 for an unknown id and -3
// when the ubox holds no userdata for the pointer. Each path after the first check restores the
// stack height.
int removeScriptObjectById(lua_State* L, int scriptId)
{
    if (scriptId == 0) {
        return -1;
    }
    const int top = lua_gettop(L);
    rawgetRegistry(L, kRefIdPtrMapping); // ptrs
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    void* pointer = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!pointer) {
        lua_settop(L, top);
        return -2;
    }
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    rawgetRegistry(L, kRefIdTypeMapping); // types
    lua_pushinteger(L, scriptId);
    lua_rawget(L, -2);
    if (!lua_isstring(L, -1)) {
        log("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p", scriptId, pointer);
        lua_settop(L, top);
        return -1;
    }
    // Copied because the Lua string may be collected once it is popped and its record cleared.
    std::string typeName = lua_tostring(L, -1);
    lua_pop(L, 1);
    lua_pushinteger(L, scriptId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    luaL_getmetatable(L, typeName.c_str()); // mt
    pushUboxOfMetatable(L);                 // mt ubox

    removeValueFromRoot(L, pointer);

    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2); // mt ubox ud
    if (lua_isnil(L, -1)) {
        lua_settop(L, top);
        return -3;
    }
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        log("[LUA ERROR] remove CCObject with NULL userdata, refid: %d, ptr: %p, type: %s", scriptId, pointer,
            typeName.c_str());
        lua_settop(L, top);
        return -1;
    }
    // Drop the per-object fields and the address; scripts still holding the
    // value now see a null object.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    // Needs the userdata on top, which holds here because lua_setfenv has popped its table.
    LuaClassIndex::forgetPeer(L);
    *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
    lua_pop(L, 1);
    // Without this, a new object allocated at the same address would be handed the old, emptied
    // userdata.
    lua_pushlightuserdata(L, pointer);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_settop(L, top);
    return 0;
}

void pushUserType(lua_State* L, void* pointer, const char* typeName)
{
    pushUserTypeImpl(L, pointer, typeName, false);
}

void pushUserTypeWithRoot(lua_State* L, void* pointer, const char* typeName)
{
    pushUserTypeImpl(L, pointer, typeName, true);
}

// Unlike storeTopInRoot, consumes the value on top.
void addValueToRoot(lua_State* L, void* pointer)
{
    storeTopInRoot(L, pointer);
    lua_pop(L, 1);
}

void removeValueFromRoot(lua_State* L, void* pointer)
{
    lua_pushstring(L, kValueRoot);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, pointer);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Returns 0 for a non-function, otherwise a fresh id even for a function stored before. The index
// must be positive: with -1, the two pushes below would make it refer to the id instead of the
// function.
int refScriptFunction(lua_State* L, int absoluteIndex)
{
    if (!lua_isfunction(L, absoluteIndex)) {
        return 0;
    }
    ++s_lastHandlerId;
    rawgetRegistry(L, kRefIdFunctionMapping);
    lua_pushinteger(L, s_lastHandlerId);
    lua_pushvalue(L, absoluteIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return s_lastHandlerId;
}

void getScriptFunctionById(lua_State* L, int handlerId)
{
    rawgetRegistry(L, kRefIdFunctionMapping);
    lua_pushinteger(L, handlerId);
    lua_rawget(L, -2);
    // Removes the mapping table from below, leaving just the function, or nil for an unknown id.
    lua_remove(L, -2);
}

void removeScriptFunctionById(lua_State* L, int handlerId)
{
    rawgetRegistry(L, kRefIdFunctionMapping);
    lua_pushinteger(L, handlerId);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

bool isScriptFunction(lua_State* L, int index, const char* /*typeName*/, int /*defaultFlag*/, tolua_Error* error)
{
    const int top = lua_gettop(L);
    // With 3 arguments, -1 becomes 3, while index 4 stays out of range and fails, so a missing
    // argument is reported like a wrong one.
    const int absolute = index > 0 ? index : top + index + 1;
    if (absolute >= 1 && absolute <= top && lua_isfunction(L, index)) {
        return true;
    }
    // Fills in what tolua_error needs to name the argument in its message.
    if (error) {
        error->index = index;
        error->array = 0;
        error->type = "[not function]";
    }
    return false;
}

} // namespace e2d
