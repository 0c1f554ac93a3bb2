/*
 * Implements the reading, error and push steps behind GameCall, plus class registration and the
 * bookkeeping of who owns a native object. A wrapper takes its object through toObject, pulls the
 * arguments in order while refusals gather in _ok, and then pushes a result. Native objects travel
 * as user values that hold a pointer; forgetObject clears that pointer once the object is gone.
 * installDirectGetters replaces wrappers already in the class table, so it has to follow
 * registerGameClass.
 */
#include "bindings/GameScriptCall.h"

#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"

#include <cmath>
#include <cstring>
#include <limits>

extern "C" {
#include "lauxlib.h"
}
#include "tolua++.h"

namespace e2d::gamescript {

namespace {

// The two formats differ only in the order of the final space and newline.
const char* const kMethodCountFormat = "%s has wrong number of arguments: %d, was expecting %d \n";
const char* const kStaticCountFormat = "%s has wrong number of arguments: %d, was expecting %d\n ";

// The object of a user value at an absolute index when its class is the
// type or derives from it. The common case, a value of exactly the type, is
// one metatable comparison.
void* userValueObject(lua_State* L, int index, const char* type)
{
    if (!lua_getmetatable(L, index)) {
        return nullptr;
    }
    lua_getfield(L, LUA_REGISTRYINDEX, type);
    // An unregistered type gives nil here, which never equals a metatable, so the slower check
    // below decides.
    const bool exact = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    if (!exact) {
        tolua_Error error;
        if (!tolua_isusertype(L, index, type, 0, &error)) {
            return nullptr;
        }
    }
    // The block holds the native pointer. After forgetObject it holds null, so a dead object reads
    // the same as a wrong type.
    return *static_cast<void**>(lua_touserdata(L, index));
}

// Pushes the ubox (pointer -> user value) the type's user values live in.
void pushUbox(lua_State* L, const char* type)
{
    luaL_getmetatable(L, type);
    if (lua_istable(L, -1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        // Drops the metatable from under the ubox, so the caller finds a single new value on the
        // stack.
        lua_remove(L, -2);
        if (lua_istable(L, -1)) {
            return;
        }
    }
    // One value is left on either path: the metatable that was no table, or the failed lookup. The
    // registry-wide ubox is the fallback and may itself be nil, so callers test for a table.
    lua_pop(L, 1);
    lua_pushliteral(L, "tolua_ubox");
    lua_rawget(L, LUA_REGISTRYINDEX);
}

} // namespace

int32_t clampInt32(double value)
{
    // NaN fails every comparison below and would reach the cast, which is undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
    // Has to precede the next test, which would otherwise catch this value. As the fraction is
    // already cut, 2147483648.7 also lands here, while 2147483649 gives 2147483647.
    if (whole == 2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole > 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (whole < -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(whole);
}

uint32_t clampUint32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double whole = std::trunc(value);
    // Also takes -0.5, which truncates to negative zero.
    if (whole <= 0.0) {
        return 0;
    }
    // Compared after truncation, so 4294967295.9 still passes and gives 4294967295.
    if (whole > 4294967295.0) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(whole);
}

bool readNumberLike(lua_State* L, int index, double* out)
{
    const int type = lua_type(L, index);
    // The string "10" reads as 10, while "abc" is refused and leaves *out untouched.
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        *out = lua_tonumber(L, index);
        return true;
    }
    return false;
}

std::string looseText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return {};
    }
    size_t length = 0;
    // A number is turned into a string in its stack slot, so do not pass the key slot of a running
    // lua_next loop.
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

void pushPlainObject(lua_State* L, void* object, const std::type_info* runtimeType, const char* declaredType)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const char* type = declaredType;
    if (runtimeType) {
        // The registered run-time class wins, so an object returned through a base pointer keeps
        // its derived methods in script.
        if (const std::string* registered = LuaTypeMaps::find(*runtimeType)) {
            type = registered->c_str();
        }
    }
    pushUserType(L, object, type);
}

void* toObject(lua_State* L, int index, const char* type)
{
    if (index < 0) {
        // Makes the index absolute, because the lookups below push values: with five values on the
        // stack, -1 becomes 5.
        index = lua_gettop(L) + index + 1;
    }
    switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
        return userValueObject(L, index, type);
    case LUA_TTABLE: {
        lua_getfield(L, index, ".c_instance");
        // The field was just pushed, so its absolute index is the current top. The raw pointer
        // outlives the pop.
        void* object = lua_type(L, -1) == LUA_TUSERDATA ? userValueObject(L, lua_gettop(L), type) : nullptr;
        lua_pop(L, 1);
        return object;
    }
    default:
        return nullptr;
    }
}

int32_t GameCall::readInt()
{
    double value = 0;
    // next() moves on even when the argument is refused, so later readers stay aligned. The first
    // call yields index 2, after the object. Call readers in separate statements, since C++ does
    // not fix the evaluation order of function arguments.
    if (!readNumberLike(_L, next(), &value)) {
        _ok = false;
        return 0;
    }
    return clampInt32(value);
}

uint32_t GameCall::readUnsigned()
{
    double value = 0;
    if (!readNumberLike(_L, next(), &value)) {
        _ok = false;
        return 0;
    }
    return clampUint32(value);
}

double GameCall::readNumber()
{
    double value = 0;
    if (!readNumberLike(_L, next(), &value)) {
        _ok = false;
        return 0;
    }
    return value;
}

bool GameCall::readBool()
{
    const int index = next();
    const int type = lua_type(_L, index);
    // Nil counts as false, but an absent argument has type LUA_TNONE and is refused.
    if (type != LUA_TBOOLEAN && type != LUA_TNIL) {
        _ok = false;
        return false;
    }
    return lua_toboolean(_L, index) != 0;
}

std::string GameCall::readString()
{
    const int index = next();
    switch (lua_type(_L, index)) {
    case LUA_TNIL:
        return {};
    case LUA_TSTRING:
    case LUA_TNUMBER: {
        // lua_tolstring turns a number argument into its text in place,
        // which the call no longer needs as a number.
        size_t length = 0;
        const char* text = lua_tolstring(_L, index, &length);
        return std::string(text, length);
    }
    default:
        _ok = false;
        return {};
    }
}

Vec2 GameCall::readVec2()
{
    Vec2 value;
    const int index = next();
    // A table can still be refused by its conversion, so both tests feed _ok.
    if (!lua_istable(_L, index) || !readLuaVec2(_L, index, &value)) {
        _ok = false;
    }
    return value;
}

Color3B GameCall::readColor3B()
{
    Color3B value;
    const int index = next();
    if (!lua_istable(_L, index) || !readLuaColor3B(_L, index, &value)) {
        _ok = false;
    }
    return value;
}

BlendFunc GameCall::readBlendFunc()
{
    BlendFunc value{};
    const int index = next();
    if (!lua_istable(_L, index) || !readLuaBlendFunc(_L, index, &value)) {
        _ok = false;
    }
    return value;
}

Value GameCall::readValue()
{
    Value value;
    // The conversion's outcome is not recorded, so ok() says nothing about this argument.
    readLuaValue(_L, next(), &value);
    return value;
}

std::string GameCall::wrapperName() const
{
    // For class SvrerData the constructor gives "lua_e2d_tervault_SvrerData_constructor".
    return std::string("lua_e2d_tervault_") + _class + "_" + (_constructor ? "constructor" : _method);
}

std::string GameCall::scriptName() const
{
    return std::string(_class) + ":" + (_constructor ? _class : _method);
}

int GameCall::wrongCount(int expected) const
{
    const std::string name = scriptName();
    // _argc leaves out argument 1, so obj:f(1, 2) is reported as 2.
    return luaL_error(_L, kMethodCountFormat, name.c_str(), _argc, expected);
}

int GameCall::wrongCountStatic(int expected) const
{
    const std::string name = scriptName();
    return luaL_error(_L, kStaticCountFormat, name.c_str(), _argc, expected);
}

int GameCall::invalidArguments() const
{
    const std::string text = "invalid arguments in function '" + wrapperName() + "'";
    // Passed through "%s" so that a percent sign in a name is not read as a format.
    return luaL_error(_L, "%s", text.c_str());
}

int GameCall::invalidSelf() const
{
    const std::string text = "invalid 'self' in function '" + wrapperName() + "'";
    return luaL_error(_L, "%s", text.c_str());
}

int GameCall::result(const Vec2& value) const
{
    pushLuaVec2(_L, value);
    return 1;
}

int GameCall::result(const Color3B& value) const
{
    pushLuaColor3B(_L, value);
    return 1;
}

int GameCall::result(const Color4B& value) const
{
    pushLuaColor4B(_L, value);
    return 1;
}

int GameCall::result(const Value& value) const
{
    // Nil stands in for a value that cannot be pushed, which keeps the returned count of 1 true.
    if (!pushLuaValue(_L, value)) {
        lua_pushnil(_L);
    }
    return 1;
}

int GameCall::result(const ValueVector& value) const
{
    pushLuaValueVector(_L, value);
    return 1;
}

int GameCall::result(const ValueMap& value) const
{
    pushLuaValueMap(_L, value);
    return 1;
}

int GameCall::result(const std::vector<std::string>& value) const
{
    pushLuaStdVectorString(_L, value);
    return 1;
}

void registerGameClass(lua_State* L, const char* name, const char* base, lua_CFunction collector,
                       const std::type_info* runtimeType, std::initializer_list<GameFunction> functions)
{
    tolua_usertype(L, name);
    tolua_cclass(L, name, name, base, collector);
    // Opens the class table, so the functions land in it and not in the enclosing module.
    tolua_beginmodule(L, name);
    for (const GameFunction& f : functions) {
        tolua_function(L, f.name, f.function);
    }
    tolua_endmodule(L);
    // From here on pushPlainObject can find the script name from an object's run-time class.
    LuaTypeMaps::add(runtimeType, name, name);
}

namespace {

// Builds one direct getter: (ffi, metatable, wrapper, address, signature)
// -> function(self, ...). The checks are those the wrapper makes first
// (no argument, a user value of the class holding an object); anything else
// takes the wrapper, so errors and derived classes behave as before.
const char* const kDirectGetter = R"(
local ffi, metatable, wrapper, address, signature = ...
local native = ffi.cast(signature, address)
local objectSlot = ffi.typeof("void**")
local cast, getmetatable, select, type = ffi.cast, getmetatable, select, type
return function(self, ...)
  if select("#", ...) == 0 and type(self) == "userdata" and getmetatable(self) == metatable then
    local object = cast(objectSlot, self)[0]
    if object ~= nil then
      return native(object)
    end
  end
  return wrapper(self, ...)
end
)";

// Pushes the foreign-function module, or nothing (false) without one.
bool pushFfi(lua_State* L)
{
    lua_getglobal(L, "require");
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushliteral(L, "ffi");
    // The protected call turns a failed require into an error message on the stack; the single pop
    // removes that or a result that is no table.
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

} // namespace

void installDirectGetters(lua_State* L, const char* type, std::initializer_list<DirectGetter> getters)
{
    // Every exit goes back to this height, whatever was pushed by then.
    const int top = lua_gettop(L);
    luaL_getmetatable(L, type);
    const int metatable = lua_gettop(L);
    if (!lua_istable(L, metatable) || !pushFfi(L)) {
        lua_settop(L, top);
        return;
    }
    const int ffi = lua_gettop(L);
    // Compiled once; the chunk then runs once per getter and returns a fresh closure each time.
    if (luaL_loadbuffer(L, kDirectGetter, std::strlen(kDirectGetter), "=direct getter") != 0) {
        lua_settop(L, top);
        return;
    }
    const int maker = lua_gettop(L);
    for (const DirectGetter& getter : getters) {
        lua_pushstring(L, getter.name);
        lua_rawget(L, metatable);
        // Skips names the class table does not hold itself, and names already replaced by a script
        // function, so a second run does not wrap a getter twice.
        if (!lua_iscfunction(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        const int wrapper = lua_gettop(L);
        // The chunk, then its five arguments in the order its first line unpacks them.
        lua_pushvalue(L, maker);
        lua_pushvalue(L, ffi);
        lua_pushvalue(L, metatable);
        lua_pushvalue(L, wrapper);
        lua_pushlightuserdata(L, getter.direct);
        lua_pushstring(L, getter.signature);
        // If the chunk fails, for instance on a signature it cannot parse, the wrapper stays in
        // the table.
        if (lua_pcall(L, 5, 1, 0) == 0 && lua_isfunction(L, -1)) {
            lua_pushstring(L, getter.name);
            // lua_rawset wants the key below the value, so the name is moved under the new
            // function.
            lua_insert(L, -2);
            lua_rawset(L, metatable);
        }
        // Drops the wrapper and anything a failed call left, ready for the next getter.
        lua_settop(L, maker);
    }
    lua_settop(L, top);
}

int GameCall::owned(void* value, const char* type) const
{
    if (value) {
        pushOwnedObject(_L, value, type);
    } else {
        lua_pushnil(_L);
    }
    return 1;
}

void pushOwnedObject(lua_State* L, void* object, const char* type)
{
    pushUserType(L, object, type);
    // Registers the value just pushed, so this must directly follow the push.
    tolua_register_gc(L, lua_gettop(L));
}

void releaseScriptOwnership(lua_State* L, void* object)
{
    if (!object) {
        return;
    }
    lua_pushliteral(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        // Entries are keyed by address, and storing nil removes this one. The object itself is not
        // read.
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void forgetObject(lua_State* L, void* object, const char* type)
{
    if (!L || !object) {
        return;
    }
    const int top = lua_gettop(L);
    // The address may be reused by a later allocation, so its ownership entry must not linger.
    // Here it serves only as a key, which is why the object may already be deleted.
    releaseScriptOwnership(L, object);
    pushUbox(L, type);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_rawget(L, -2);
        if (lua_type(L, -1) == LUA_TUSERDATA) {
            *static_cast<void**>(lua_touserdata(L, -1)) = nullptr;
            lua_pop(L, 1);
            // Removes the cached user value too, so a new object at the same address does not get
            // the emptied one.
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
    }
    lua_settop(L, top);
}

} // namespace e2d::gamescript
