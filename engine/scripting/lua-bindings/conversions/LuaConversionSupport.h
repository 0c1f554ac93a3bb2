#pragma once
// Table-writing and number helpers shared by the conversion sources of the
// script bridge; not for other modules.

#include <cstdint>
#include <string>

struct lua_State;

namespace e2d {
namespace luaconv {

// Truncates toward zero and wraps through 64 bits; out-of-range and
// non-finite numbers give 0.
std::int64_t truncate(double value);
// The same, wrapped on to 32 bits.
std::int32_t truncateInt32(double value);

// table[key] of the table at `index` when it is a string; any other value
// clears *out.
void readStringField(lua_State* L, int index, const char* key, std::string* out);

// Each sets table[key] = value on the table at the top of the stack.
void setNumber(lua_State* L, const char* key, double value);
void setString(lua_State* L, const char* key, const std::string& value);
void setBoolean(lua_State* L, const char* key, bool value);
// Sets the key to the value the pusher left on top (popping it).
void setTop(lua_State* L, const char* key);

} // namespace luaconv
} // namespace e2d
