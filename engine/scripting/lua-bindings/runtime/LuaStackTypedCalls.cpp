// Typed calls of script globals: the game's native code calls script
// functions by name with a few fixed argument shapes and reads tuning
// values from script globals.

#include "scripting/lua-bindings/runtime/LuaStack.h"

#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaStackSupport.h"

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// The number test comes first, and lua_isnumber also accepts a string that reads as a number: a
// global set to "12" comes back as the integer 12, while "abc" falls to the string branch. Nil,
// booleans, tables and functions give the default Value. The stack is left as it was.
Value luaTypedCallReadValue(lua_State* L, int index)
{
    if (lua_isnumber(L, index)) {
        return Value(truncateLuaNumberToInt(lua_tonumber(L, index)));
    }
    if (lua_type(L, index) == LUA_TSTRING) {
        size_t length = 0;
        // The length comes with the pointer so that a string holding zero bytes is copied whole.
        // The copy is made while the value is still on the stack, since Lua owns the characters.
        const char* s = lua_tolstring(L, index, &length);
        return Value(std::string(s, length));
    }
    return Value();
}

} // namespace

// pushArgs must return exactly the number of values it pushed, because the handler's place is
// worked out from it. It runs after the function has been found, so a missing function leaves no
// arguments to take back.
template <class PushArgs> int LuaStack::callGlobalWithArgs(const char* function, PushArgs pushArgs)
{
    // The error handler goes first, under the function, which saves moving
    // it there afterwards. The call pops everything it pushed, so the
    // caller's stack comes back as it was without a separate clean.
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _errorHandlerRef);
    lua_getglobal(_state, function ? function : "");
    if (!lua_isfunction(_state, -1)) {
        // Two slots go: the value that was no function and the handler under it.
        lua_pop(_state, 2);
        return 0;
    }
    const int count = pushArgs();
    // With three arguments these sit at -1 to -3, the function at -4 and the handler at -5, which
    // is -(3 + 2).
    return callWithHandlerBelow(count, -(count + 2));
}

// Returns how many values it pushed, for the callers to add up. A null pointer or a missing type
// name pushes nothing, not even nil, so the arguments after it move one place forward in the
// script.
int LuaStack::pushTypedPointer(void* pointer, const char* typeName)
{
    if (!pointer || !typeName || !*typeName) {
        return 0;
    }
    pushUserType(_state, pointer, typeName);
    return 1;
}

int LuaStack::pushTypedObject(Ref* object, const char* typeName)
{
    if (!object || !typeName || !*typeName) {
        return 0;
    }
    pushObject(object, typeName);
    return 1;
}

// With always unset, null and empty text are left out of the call. With it set they go as an empty
// string, which keeps the later arguments in their places.
int LuaStack::pushText(const char* text, bool always)
{
    if (!text) {
        text = "";
    }
    if (!always && !*text) {
        return 0;
    }
    lua_pushstring(_state, text);
    return 1;
}

int LuaStack::doLuaBy3Int(const char* function, int a, int b, int c)
{
    return callGlobalWithArgs(function, [&] {
        lua_pushinteger(_state, a);
        lua_pushinteger(_state, b);
        lua_pushinteger(_state, c);
        return 3;
    });
}

int LuaStack::doLuaBy3String(const char* function, const char* a, const char* b, const char* c)
{
    return callGlobalWithArgs(function, [&] { return pushText(a, false) + pushText(b, false) + pushText(c, false); });
}

// The script sees at most three arguments, as t1 and t2 just say how v1 and v2 are pushed; an
// empty t1 drops v1 as well.
int LuaStack::doLuaByVSVSS(const char* function, void* v1, const char* t1, void* v2, const char* t2, const char* s)
{
    return callGlobalWithArgs(function, [&] {
        int n = pushTypedPointer(v1, t1);
        n += pushTypedPointer(v2, t2);
        return n + pushText(s, false);
    });
}

int LuaStack::doLuaByOSOSS(const char* function, Ref* o1, const char* t1, Ref* o2, const char* t2, const char* s)
{
    return callGlobalWithArgs(function, [&] {
        int n = pushTypedObject(o1, t1);
        n += pushTypedObject(o2, t2);
        return n + pushText(s, false);
    });
}

int LuaStack::doLuaByIVSS(const char* function, int i, void* v, const char* t, const char* s)
{
    return callGlobalWithArgs(function, [&] {
        lua_pushinteger(_state, i);
        int n = 1 + pushTypedPointer(v, t);
        return n + pushText(s, false);
    });
}

// The five integers are pushed unconditionally, so the count runs from 5 to 7 and the handler lies
// at -9 at the deepest.
int LuaStack::doLuaBy5IntVSS(const char* function, int i1, int i2, int i3, int i4, int i5, void* v, const char* t,
                             const char* s)
{
    return callGlobalWithArgs(function, [&] {
        for (int i : {i1, i2, i3, i4, i5}) {
            lua_pushinteger(_state, i);
        }
        int n = 5 + pushTypedPointer(v, t);
        return n + pushText(s, false);
    });
}

int LuaStack::doLuaByIOSS(const char* function, int i, Ref* o, const char* t, const char* s)
{
    return callGlobalWithArgs(function, [&] {
        lua_pushinteger(_state, i);
        int n = 1 + pushTypedObject(o, t);
        return n + pushText(s, false);
    });
}

// Without the object, a, b and c become the script's arguments 2 to 4 instead of 3 to 5.
int LuaStack::doLuaByIOS3Int(const char* function, int i, Ref* o, const char* t, int a, int b, int c)
{
    return callGlobalWithArgs(function, [&] {
        lua_pushinteger(_state, i);
        int n = 1 + pushTypedObject(o, t);
        lua_pushinteger(_state, a);
        lua_pushinteger(_state, b);
        lua_pushinteger(_state, c);
        return n + 3;
    });
}

// With empty text the object becomes the script's first argument.
int LuaStack::doLuaBySOS(const char* function, const char* s, Ref* o, const char* t)
{
    return callGlobalWithArgs(function, [&] {
        int n = pushText(s, false);
        return n + pushTypedObject(o, t);
    });
}

// The text is pushed even when empty, so a and b stay arguments 2 and 3.
int LuaStack::doLuaBySDD(const char* function, const char* s, double a, double b)
{
    return callGlobalWithArgs(function, [&] {
        pushText(s, true);
        lua_pushnumber(_state, a);
        lua_pushnumber(_state, b);
        return 3;
    });
}

int LuaStack::doLuaByS2Int(const char* function, const char* s, int a, int b)
{
    return callGlobalWithArgs(function, [&] {
        pushText(s, true);
        lua_pushinteger(_state, a);
        lua_pushinteger(_state, b);
        return 3;
    });
}

Value LuaStack::getGlobalValue(const std::string& name)
{
    Frame frame(*this);
    lua_getglobal(_state, name.c_str());
    Value value = luaTypedCallReadValue(_state, -1);
    lua_pop(_state, 1);
    clean();
    return value;
}

// A global that is not a table gives the default Value, the same answer as for a missing key, so a
// caller can't tell the two apart.
Value LuaStack::getTableValue(const std::string& table, const std::string& key)
{
    Frame frame(*this);
    lua_getglobal(_state, table.c_str());
    Value value;
    if (lua_istable(_state, -1)) {
        lua_getfield(_state, -1, key.c_str());
        value = luaTypedCallReadValue(_state, -1);
        lua_pop(_state, 1);
    }
    // Takes off the table, or whatever else the global held; the field above it went inside the
    // branch.
    lua_pop(_state, 1);
    clean();
    return value;
}

} // namespace e2d
