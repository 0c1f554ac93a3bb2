#pragma once
// Helpers shared by the script bridge's own sources; not for other modules.

#include <string>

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
// A value as a script wrote it, for a log line: true, false, a number as
// the script engine prints it, a string in quotes (bytes that are not
// printable ASCII, quotes and backslashes as \xNN; the first 64 bytes and
// the length of a longer one), "nothing" for nil, or its kind ("a table").
std::string luaValueShown(lua_State* L, int index);

} // namespace e2d
