/*
 * Holds the parts of the generated bindings' support that need no template: the errors, the type
 * test for object arguments and two pushes that fall back to nil.
 */
#include "scripting/lua-bindings/support/LuaGeneratedSupport.h"

extern "C" {
#include "lauxlib.h"
}

namespace e2d::luagen {

int wrongArgumentCount(lua_State* L, const char* format, const char* name, int given, int expected)
{
    return luaL_error(L, format, name, given, expected);
}

int invalidArguments(lua_State* L, const char* function)
{
    return luaL_error(L, "invalid arguments in function '%s'", function);
}

int invalidSelf(lua_State* L, const char* function)
{
    return luaL_error(L, "invalid 'self' in function '%s'", function);
}

bool isObject(lua_State* L, int index, const char* type)
{
    tolua_Error error;
    // Nil fails here, so readObject has to accept it before asking.
    return lua_type(L, index) == LUA_TUSERDATA && tolua_isusertype(L, index, type, 0, &error);
}

void pushCString(lua_State* L, const char* text)
{
    if (text) {
        lua_pushstring(L, text);
    } else {
        lua_pushnil(L);
    }
}

void pushValue(lua_State* L, const Value& value)
{
    // A false result means nothing was pushed; the nil keeps the count at one value, which callers
    // rely on.
    if (!pushLuaValue(L, value)) {
        lua_pushnil(L);
    }
}

} // namespace e2d::luagen
