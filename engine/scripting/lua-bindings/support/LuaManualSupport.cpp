/*
 * Gives hand-written script functions their number clamping, error raising, handler ids and writes
 * into class tables. A class table is looked up in the Lua registry under its script type name, so
 * a class has to be registered before functions can be added to it. addFunctions and
 * addFunctionWithRow share one helper that pushes the table, runs a callback with it on top and
 * pops it again, which keeps the stack balanced. registerClass instead creates its class through
 * tolua.
 */
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include "2d/motion/PointArray.h"
#include "math/Vec2.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"

namespace e2d::manual {

std::uint32_t toUint32(double value)
{
    // The negated test also catches not-a-number, which fails any ordered comparison. Out-of-range
    // values must leave before the cast, where they would be undefined: -0.5 gives 0, 3.9 gives 3.
    if (!(value > 0)) {
        return 0;
    }
    if (value >= 4294967295.0) {
        return 4294967295u;
    }
    return static_cast<std::uint32_t>(value);
}

std::int32_t toInt32(double value)
{
    if (!(value == value)) {
        return 0;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

int countError(lua_State* L, const char* format, const char* name, int given, int expected)
{
    return luaL_error(L, format, name, given, expected);
}

int selfError(lua_State* L, const char* name)
{
    return luaL_error(L, "invalid 'self' in function '%s'", name);
}

int argumentsError(lua_State* L, const char* function)
{
    return luaL_error(L, "invalid arguments in function '%s'", function);
}

Ref* refObject(lua_State* L, int index)
{
    return object<Ref>(L, index, "cc.Ref");
}

int takeHandler(lua_State* L, int index)
{
    // Made absolute for the range test below: with three values on the stack, -1 becomes 3 - 1 + 1
    // = 3. A pseudo-index such as the registry's ends up below 1 and gives 0.
    if (index < 0) {
        index = lua_gettop(L) + index + 1;
    }
    if (index < 1 || index > lua_gettop(L)) {
        return 0;
    }
    return refScriptFunction(L, index);
}

namespace {

// Runs store with the class table of the script type on top of the stack;
// false, storing nothing, when the class is not registered.
template <typename Store> bool storeIntoClass(lua_State* L, const char* scriptType, Store store)
{
    lua_pushstring(L, scriptType);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool found = lua_istable(L, -1);
    if (found) {
        store();
    }
    lua_pop(L, 1);
    return found;
}

} // namespace

bool addFunctions(lua_State* L, const char* scriptType, std::initializer_list<Function> functions)
{
    return storeIntoClass(L, scriptType, [&] {
        for (const Function& f : functions) {
            lua_pushstring(L, f.name);
            lua_pushcfunction(L, f.function);
            // Name and function lie above the class table, which puts it at -3; the store pops
            // both, so the next round finds it on top again.
            lua_rawset(L, -3);
        }
    });
}

bool addFunctionWithRow(lua_State* L, const char* scriptType, const char* name, lua_CFunction function, const void* row)
{
    return storeIntoClass(L, scriptType, [&] {
        lua_pushstring(L, name);
        lua_pushlightuserdata(L, const_cast<void*>(row));
        // The closure takes the row pointer off the stack as its upvalue. Only the address is
        // kept, so the row must outlive the script state.
        lua_pushcclosure(L, function, 1);
        lua_rawset(L, -3);
    });
}

void registerClass(lua_State* L, const char* module, const char* name, const char* type, const char* base,
                   lua_CFunction collect, std::initializer_list<Function> functions,
                   std::initializer_list<Property> properties)
{
    tolua_usertype(L, type);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, module, 0);
    tolua_beginmodule(L, module);
    tolua_cclass(L, name, type, base, collect);
    tolua_beginmodule(L, name);
    for (const Function& f : functions) {
        tolua_function(L, f.name, f.function);
    }
    for (const Property& p : properties) {
        tolua_variable(L, p.name, p.get, p.set);
    }
    // One end for each of the three begins: class, module, globals.
    tolua_endmodule(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
}

void setCollector(lua_State* L, const char* scriptType, lua_CFunction collector)
{
    lua_getfield(L, LUA_REGISTRYINDEX, scriptType);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, ".collector");
        lua_pushcfunction(L, collector);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

bool pushOwnedPointer(lua_State* L, void* value, const char* scriptType)
{
    if (!value) {
        lua_pushnil(L);
        return true;
    }
    tolua_pushusertype(L, value, scriptType);
    // False tells pushOwnedValue that ownership was not taken, so it deletes the value; what was
    // pushed stays as the script's result.
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        return false;
    }
    tolua_register_gc(L, lua_gettop(L));
    return true;
}

PointArray* pointArrayOf(const std::vector<Vec2>& points)
{
    if (points.empty()) {
        return nullptr;
    }
    PointArray* array = PointArray::create(points.size());
    if (array) {
        for (const Vec2& point : points) {
            array->addControlPoint(point);
        }
    }
    return array;
}

} // namespace e2d::manual
