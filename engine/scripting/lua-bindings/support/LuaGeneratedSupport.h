#pragma once
// What the generated script bindings are written against (tools/luabindgen):
// the object argument of a call, object arguments and results, and the
// errors every generated function raises. Reference-counted objects cross as
// their Ref address and are pushed with object tracking, so one native
// object keeps one script value; other classes cross as plain typed
// pointers, neither owned nor tracked. Main thread only.

#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"
#include "scripting/lua-bindings/conversions/LuaTextConversions.h"
#include "scripting/lua-bindings/conversions/LuaTimelineConversions.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

extern "C" {
#include "lua.h"
}
#include "tolua++.h"

namespace e2d::luagen {

// Each raises a script error and does not return; the int is for
// `return luagen::...(L, ...)` in a function that must return one.
// "<format filled with name, given, expected>"
int wrongArgumentCount(lua_State* L, const char* format, const char* name, int given, int expected);
// "invalid arguments in function '<function>'"
int invalidArguments(lua_State* L, const char* function);
// "invalid 'self' in function '<function>'": argument 1 holds no live object.
int invalidSelf(lua_State* L, const char* function);

// The native pointer a user value carries: the Ref address for counted
// classes (adjusted back to T), the object address for the others.
template <typename T> T* fromUserValue(void* pointer)
{
    if constexpr (std::is_base_of_v<Ref, T>) {
        return static_cast<T*>(static_cast<Ref*>(pointer));
    } else {
        return static_cast<T*>(pointer);
    }
}

template <typename T> void* toUserValue(T* object)
{
    if constexpr (std::is_base_of_v<Ref, T>) {
        return static_cast<Ref*>(object);
    } else {
        return const_cast<std::remove_const_t<T>*>(object);
    }
}

// Argument 1 of a method call; null when it is not a live native object.
// Its class is not tested: a method is reached through the object's own
// class table. A user value is read in place (the common case on every
// call); anything else goes through the binding runtime.
template <typename T> T* toSelf(lua_State* L)
{
    void* block = lua_touserdata(L, 1);
    void* pointer = block ? *static_cast<void**>(block) : tolua_tousertype(L, 1, nullptr);
    return fromUserValue<T>(pointer);
}

// readLuaNumber with one call into the VM when the value is a number.
inline bool readNumber(lua_State* L, int index, double* out)
{
    const lua_Number value = lua_tonumber(L, index);
    if (value == 0 && !lua_isnumber(L, index)) {
        return false;
    }
    *out = value;
    return true;
}

// A user value of the script type or a type derived from it.
bool isObject(lua_State* L, int index, const char* type);

// Nil (null) or an object of the script type; false otherwise.
template <typename T> bool readObject(lua_State* L, int index, const char* type, T** out)
{
    if (lua_isnil(L, index)) {
        *out = nullptr;
        return true;
    }
    if (!isObject(L, index, type)) {
        return false;
    }
    *out = fromUserValue<T>(tolua_tousertype(L, index, nullptr));
    return true;
}

// Nil for null; counted objects under their most specific registered type
// with tracking, others as plain typed pointers.
template <typename T> void pushObject(lua_State* L, const char* type, T* object)
{
    using Plain = std::remove_const_t<T>;
    if (!object) {
        lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<Ref, Plain>) {
        pushLuaObject(L, type, static_cast<Ref*>(const_cast<Plain*>(object)));
    } else {
        pushUserType(L, toUserValue(object), type);
    }
}

// A table of objects (elements 1..n, each of the script type); a missing
// or wrong element refuses the whole table and leaves the output alone.
template <typename T, typename Add> bool readObjectElements(lua_State* L, int index, const char* type, Add&& add)
{
    if (!lua_istable(L, index)) {
        return false;
    }
    const int count = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        T* object = nullptr;
        const bool ok = lua_type(L, -1) == LUA_TUSERDATA && readObject(L, lua_gettop(L), type, &object) && object;
        lua_pop(L, 1);
        if (!ok) {
            return false;
        }
        add(object);
    }
    return true;
}

template <typename T> bool readObjectVector(lua_State* L, int index, const char* type, Vector<T*>* out)
{
    Vector<T*> objects;
    if (!readObjectElements<T>(L, index, type, [&objects](T* object) { objects.pushBack(object); })) {
        return false;
    }
    *out = std::move(objects);
    return true;
}

template <typename T> bool readObjectVector(lua_State* L, int index, const char* type, std::vector<T*>* out)
{
    std::vector<T*> objects;
    if (!readObjectElements<T>(L, index, type, [&objects](T* object) { objects.push_back(object); })) {
        return false;
    }
    *out = std::move(objects);
    return true;
}

template <typename Container> void pushObjectVector(lua_State* L, const char* type, const Container& objects)
{
    lua_createtable(L, static_cast<int>(objects.size()), 0);
    int i = 0;
    for (auto* object : objects) {
        pushObject(L, type, object);
        lua_rawseti(L, -2, ++i);
    }
}

// Nil for a null text.
void pushCString(lua_State* L, const char* text);
// Nil where the value has nothing to push (none, byte, unsigned).
void pushValue(lua_State* L, const Value& value);

} // namespace e2d::luagen
