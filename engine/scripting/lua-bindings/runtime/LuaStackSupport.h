#pragma once
// Helpers shared by the script bridge's own sources; not for other modules.

struct lua_State;

namespace e2d {

// Registry key (light user value of this address) under which a state
// records its LuaStack.
inline constexpr char kLuaStackRegistryKey[] = "e2d.LuaStack";

// The module loader installed second in package.loaders.
int loadScriptModule(lua_State* L);
// Numbers truncated toward zero and wrapped to 32 bits through 64; booleans
// 1/0; anything else (and non-finite numbers) 0.
int luaResultToInt(lua_State* L, int index);
// The same value before narrowing: numbers (and numeric strings) whole,
// true 1, anything else 0.
double luaResultToNumber(lua_State* L, int index);
int truncateLuaNumberToInt(double value);

} // namespace e2d
