#pragma once
// What every wrapper of the game's script classes is written against: one
// GameCall per call reads argument 1 (the object), counts the arguments,
// converts each argument by its type word, raises the module's errors and
// pushes results. Conversions never stop at the first refusal: every
// argument is read, then ok() says whether the native call may go ahead.
//
// Integer words clamp instead of wrapping: an `int` reads 3.9 as 3,
// 3000000000 as 2147483647 and -5e9 as -2147483648, except that exactly
// 2147483648 reads as -2147483648; `unsigned` clamps to 0..4294967295;
// `short`, `ushort`, `byte` and `char` keep the low bits of the clamped int.
// Main thread only.

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Vec2.h"
#include "renderer/VertexTypes.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/registries/LuaTypeMaps.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

extern "C" {
#include "lua.h"
}

namespace e2d::gamescript {

// Numeric conversions of the type words, on a number already read.
int32_t clampInt32(double value);
uint32_t clampUint32(double value);

// A number or a numeric string.
bool readNumberLike(lua_State* L, int index, double* out);

// The loose text reading of the callback bindings: a string as it is (zero
// bytes kept), a number as its text, anything else "". Never an error.
std::string looseText(lua_State* L, int index);

// Pushes a plain (not reference-counted) native object under the script
// type registered for its run-time class, else under the declared type; nil
// for null. The push neither owns nor tracks the object.
void pushPlainObject(lua_State* L, void* object, const std::type_info* runtimeType, const char* declaredType);

template <typename T> void pushObject(lua_State* L, T* object, const char* declaredType)
{
    using Plain = std::remove_const_t<T>;
    if (!object) {
        lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<Ref, Plain>) {
        pushLuaObject(L, declaredType, static_cast<Ref*>(const_cast<Plain*>(object)));
    } else if constexpr (std::is_polymorphic_v<Plain>) {
        pushPlainObject(L, const_cast<Plain*>(object), &typeid(*object), declaredType);
    } else {
        pushPlainObject(L, const_cast<Plain*>(object), nullptr, declaredType);
    }
}

// The object a user value (or a table with ".c_instance") of the script type
// or a derived type carries; null for anything else.
void* toObject(lua_State* L, int index, const char* type);

template <typename T> T* fromUserValue(void* pointer)
{
    if constexpr (std::is_base_of_v<Ref, T>) {
        return static_cast<T*>(static_cast<Ref*>(pointer));
    } else {
        return static_cast<T*>(pointer);
    }
}

class GameCall {
public:
    // className is the script type ("SvrerData"), method the bound name.
    GameCall(lua_State* L, const char* className, const char* method)
        : _L(L), _class(className), _method(method), _argc(lua_gettop(L) - 1)
    {
    }
    // The call of "new": named "<Class>:<Class>" in count errors and
    // "..._constructor" in conversion errors.
    static GameCall constructor(lua_State* L, const char* className)
    {
        GameCall call(L, className, "new");
        call._constructor = true;
        return call;
    }

    int argc() const { return _argc; }
    bool ok() const { return _ok; }

    // Argument 1 as an object of the class (or a derived one); null when it
    // is not one, or its native object is gone.
    template <typename T> T* self() const { return fromUserValue<T>(toObject(_L, 1, _class)); }

    // Readers of the next argument, by type word.
    int32_t readInt();
    uint32_t readUnsigned();
    int16_t readShort() { return static_cast<int16_t>(static_cast<uint16_t>(readInt())); }
    uint16_t readUShort() { return static_cast<uint16_t>(readInt()); }
    uint8_t readByte() { return static_cast<uint8_t>(readInt()); }
    char readChar() { return static_cast<char>(static_cast<uint8_t>(readInt())); }
    double readNumber();
    float readFloat() { return static_cast<float>(readNumber()); }
    bool readBool();
    std::string readString();
    Vec2 readVec2();
    Color3B readColor3B();
    BlendFunc readBlendFunc();
    Value readValue();
    // Nil (null) or an object of the script type or a derived one.
    template <typename T> T* readObject(const char* type)
    {
        const int index = next();
        if (lua_isnil(_L, index)) {
            return nullptr;
        }
        void* pointer = lua_type(_L, index) == LUA_TUSERDATA ? toObject(_L, index, type) : nullptr;
        if (!pointer) {
            _ok = false;
            return nullptr;
        }
        return fromUserValue<T>(pointer);
    }
    // An object of the script type or a derived one, never nil (a native
    // reference parameter).
    template <typename T> T* readRequiredObject(const char* type)
    {
        T* object = readObject<T>(type);
        if (!object) {
            _ok = false;
        }
        return object;
    }
    // A native callback parameter: the value is not read.
    void skipCallback() { next(); }
    // A parameter no script value converts to (an untyped pointer).
    void refuseUntyped()
    {
        next();
        _ok = false;
    }

    // Errors: each raises a script error and does not return.
    int wrongCount(int expected) const;       // methods and constructors
    int wrongCountStatic(int expected) const; // static functions
    int invalidArguments() const;
    int invalidSelf() const;

    // Results.
    int none() const
    {
        lua_settop(_L, 1);
        return 1;
    }
    int result(bool value) const
    {
        lua_pushboolean(_L, value ? 1 : 0);
        return 1;
    }
    template <typename N, typename = std::enable_if_t<std::is_arithmetic_v<N> && !std::is_same_v<N, bool>>>
    int result(N value) const
    {
        lua_pushnumber(_L, static_cast<lua_Number>(value));
        return 1;
    }
    int result(const std::string& value) const
    {
        lua_pushlstring(_L, value.data(), value.size());
        return 1;
    }
    int result(const Vec2& value) const;
    int result(const Color3B& value) const;
    int result(const Color4B& value) const;
    int result(const Value& value) const;
    int result(const ValueVector& value) const;
    int result(const ValueMap& value) const;
    int result(const std::vector<std::string>& value) const;
    int result(const ValueMapIntKey& value) const
    {
        pushLuaValueMapIntKey(_L, value);
        return 1;
    }
    template <typename T> int object(T* value, const char* declaredType) const
    {
        pushObject(_L, value, declaredType);
        return 1;
    }

    // An object handed over to the script value (its class collector
    // deletes it); nil for null.
    int owned(void* value, const char* type) const;

    lua_State* state() const { return _L; }

private:
    int next() { return ++_index; }
    std::string wrapperName() const;
    std::string scriptName() const;

    lua_State* _L;
    const char* _class;
    const char* _method;
    int _argc;
    int _index = 1;
    bool _ok = true;
    bool _constructor = false;
};

// Registration of one class into the open module: its user type, the class
// table with base and collector, the functions ("new" first where bound),
// and the two type-name map entries.
struct GameFunction {
    const char* name;
    lua_CFunction function;
};
void registerGameClass(lua_State* L, const char* name, const char* base, lua_CFunction collector,
                       const std::type_info* runtimeType, std::initializer_list<GameFunction> functions);

// Methods without arguments whose result is a number or a boolean, called
// straight from compiled script code: each name of the class table gets a
// script function that, for a call without arguments on a live user value of
// exactly the class, calls `direct` (a plain function of the object pointer,
// of the C type `signature`, e.g. "int32_t (*)(void*)") through the script
// runtime's foreign-function interface; every other call goes to the
// class's wrapper of that name, which raises its errors as before. Without
// that interface the wrappers stay. Run after the class is registered.
struct DirectGetter {
    const char* name;
    const char* signature;
    void* direct;
};
void installDirectGetters(lua_State* L, const char* type, std::initializer_list<DirectGetter> getters);

// The collector of a class whose "new" hands ownership to the script value.
template <typename T> int collectObject(lua_State* L)
{
    void** block = static_cast<void**>(lua_touserdata(L, 1));
    if (block && *block) {
        delete fromUserValue<T>(*block);
        *block = nullptr;
    }
    return 0;
}

// Pushes an object made by "new" under the class's script type and gives
// the script value its ownership (the class collector deletes it).
void pushOwnedObject(lua_State* L, void* object, const char* type);

// After native code took ownership of an object made by "new", its script
// value no longer collects it.
void releaseScriptOwnership(lua_State* L, void* object);
// Native code deleted the object: script values that still hold it now hold
// nothing, so their calls are refused instead of reaching freed memory.
void forgetObject(lua_State* L, void* object, const char* type);

} // namespace e2d::gamescript
