#pragma once
// What the hand-written script functions share: their wrong-count messages,
// the object in argument 1, storing functions into the class tables the
// generated modules made, and handler ids taken from script functions.
//
// Argument counts exclude argument 1 (the object, or the class table of a
// class function). A count outside what a function takes raises one of the
// fixed messages below, filled with the script name, the count given and the
// count printed as expected; these texts are part of the script interface.
// Only sources of this module include this header. Main thread only.

#include "base/Ref.h"
#include "scripting/lua-bindings/support/LuaGeneratedSupport.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {
class PointArray;
class Vec2;
} // namespace e2d

namespace e2d::manual {

inline constexpr const char* kCountF1 = "%s has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char* kCountF2 = "%s has wrong number of arguments: %d, was expecting %d \n";
inline constexpr const char* kCountF3 = "'setBlendFunc' has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char* kCountF4 = "%s has wrong number of arguments: %d, was expecting %d\n ";
inline constexpr const char* kCountF5 = "%s has wrong number of arguments: %d, was expecting %d";
inline constexpr const char* kCountF6 =
    "%s function of TextureCache has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char* kCountF7 = " %s has wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char* kCountF8 = "%s wrong number of arguments: %d, was expecting %d\n";
inline constexpr const char* kCountF9 = "%s function in Node has wrong number of arguments: %d, was expecting %d\n";

// The values a call received after argument 1.
inline int argumentCount(lua_State* L)
{
    return lua_gettop(L) - 1;
}

// Numbers to integers: truncated toward zero, clamped to the type's range
// (not-a-number gives 0).
std::uint32_t toUint32(double value);
std::int32_t toInt32(double value);

// Raises the message; does not return. The int is for `return countError(...)`.
int countError(lua_State* L, const char* format, const char* name, int given, int expected);
// "invalid 'self' in function '<name>'"; does not return.
int selfError(lua_State* L, const char* name);
// "invalid arguments in function '<function>'"; does not return.
int argumentsError(lua_State* L, const char* function);

// Argument 1 as a live object of the script type (or a type derived from
// it); raises selfError with the script function's name otherwise.
template <typename T> T* self(lua_State* L, const char* type, const char* name)
{
    void* pointer = nullptr;
    if (luagen::isObject(L, 1, type)) {
        pointer = tolua_tousertype(L, 1, nullptr);
    }
    if (!pointer) {
        selfError(L, name);
    }
    return luagen::fromUserValue<T>(pointer);
}

// An object argument of the script type; null for nil, absent values and
// values of another type.
template <typename T> T* object(lua_State* L, int index, const char* type)
{
    if (!luagen::isObject(L, index, type)) {
        return nullptr;
    }
    return luagen::fromUserValue<T>(tolua_tousertype(L, index, nullptr));
}

// Any live native object at the index (a user value of a class deriving
// from "cc.Ref"); null otherwise.
Ref* refObject(lua_State* L, int index);

// Pushes a counted object under its registered script type (the default
// type when its class has none), nil for null.
inline void pushObject(lua_State* L, Ref* object, const char* defaultType)
{
    pushLuaObject(L, defaultType, object);
}

// "Returns the object": the stack cut back to argument 1, one result.
inline int returnSelf(lua_State* L)
{
    lua_settop(L, 1);
    return 1;
}

// A handler id for the script function at the index, 0 when the value is
// not a function.
int takeHandler(lua_State* L, int index);

struct Function {
    const char* name;
    lua_CFunction function;
};

// Stores the functions into the class table of the script type, in order,
// replacing any of the same name; nothing when the class is not registered.
// True when the class table was found.
bool addFunctions(lua_State* L, const char* scriptType, std::initializer_list<Function> functions);

// Stores one function that serves several script functions alike: `row`
// (static data naming what this one does) goes with it as its first upvalue,
// read back inside with rowOf. Nothing when the class is not registered;
// true when the class table was found.
bool addFunctionWithRow(lua_State* L, const char* scriptType, const char* name, lua_CFunction function,
                        const void* row);
template <typename Row> const Row& rowOf(lua_State* L)
{
    return *static_cast<const Row*>(lua_touserdata(L, lua_upvalueindex(1)));
}

struct Property {
    const char* name;
    lua_CFunction get;
    // Null for a property scripts only read.
    lua_CFunction set;
};

// A class registered by hand rather than by a generated module: the script
// type `type` as `module.name`, over the script type `base` ("" for none),
// with `collect` (may be null) run when a script-owned value is collected,
// and its functions and properties.
void registerClass(lua_State* L, const char* module, const char* name, const char* type, const char* base,
                   lua_CFunction collect, std::initializer_list<Function> functions,
                   std::initializer_list<Property> properties = {});

// The garbage-collection entry ".collector" of the script type, used when a
// script-owned native value of the type is collected.
void setCollector(lua_State* L, const char* scriptType, lua_CFunction collector);

// Pushes a native value that is not reference counted as owned by the
// script: the type's ".collector" deletes it when the script value is
// collected. Nil for null; a type that is not registered deletes the value
// and pushes nil.
bool pushOwnedPointer(lua_State* L, void* value, const char* scriptType);
template <typename T> void pushOwnedValue(lua_State* L, T* value, const char* scriptType)
{
    if (!pushOwnedPointer(L, value, scriptType)) {
        delete value;
    }
}

// The points as a control-point array (autoreleased); null when there are
// no points or no array could be made.
PointArray* pointArrayOf(const std::vector<Vec2>& points);

} // namespace e2d::manual
