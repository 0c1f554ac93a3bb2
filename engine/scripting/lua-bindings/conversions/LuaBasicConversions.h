#pragma once
// Conversions between script values and engine values. Readers take the
// value at an absolute (positive) stack position, fill the output and
// return true on success; a failed type test leaves the output unchanged,
// and every reader leaves the stack as it found it. Table readers use fixed
// keys with defaults for missing fields; pushers write the same keys, so a
// pushed table reads back through the matching reader. Pushers push one
// new value each.

#include "base/Ref.h"
#include "base/Value.h"
#include "math/AffineTransform.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Color4F.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace e2d {

// Single values. Integers are truncated toward zero and wrap through 64 bits
// (2147483648 reads as -2147483648 into 32 bits).
bool readLuaUint16(lua_State* L, int index, std::uint16_t* out, const char* function = "");
bool readLuaInt16(lua_State* L, int index, std::int16_t* out, const char* function = "");
bool readLuaUint32(lua_State* L, int index, std::uint32_t* out, const char* function = "");
bool readLuaInt32(lua_State* L, int index, std::int32_t* out, const char* function = "");
bool readLuaLong(lua_State* L, int index, std::int64_t* out, const char* function = "");
bool readLuaNumber(lua_State* L, int index, double* out, const char* function = "");
// Nil reads as false.
bool readLuaBoolean(lua_State* L, int index, bool* out, const char* function = "");
// The whole string, zero bytes included; numbers as their text; nil as "".
bool readLuaStdString(lua_State* L, int index, std::string* out, const char* function = "");

// Tables with fixed keys.
bool readLuaVec2(lua_State* L, int index, Vec2* out, const char* function = "");
bool readLuaVec3(lua_State* L, int index, Vec3* out, const char* function = "");
bool readLuaVec4(lua_State* L, int index, Vec4* out, const char* function = "");
bool readLuaQuaternion(lua_State* L, int index, Quaternion* out, const char* function = "");
bool readLuaSize(lua_State* L, int index, Size* out, const char* function = "");
bool readLuaRect(lua_State* L, int index, Rect* out, const char* function = "");
// Channels truncated to integers, low 8 bits kept; alpha defaults to 255.
bool readLuaColor4B(lua_State* L, int index, Color4B* out, const char* function = "");
bool readLuaColor3B(lua_State* L, int index, Color3B* out, const char* function = "");
bool readLuaColor4F(lua_State* L, int index, Color4F* out, const char* function = "");
// Every key required; earlier fields may already be written on failure.
bool readLuaAffineTransform(lua_State* L, int index, AffineTransform* out, const char* function = "");
// An array of exactly 16 numbers in storage (column-major) order.
bool readLuaMat4(lua_State* L, int index, Mat4* out, const char* function = "");

// Collections.
bool readLuaVec2Array(lua_State* L, int index, std::vector<Vec2>* out, const char* function = "");
bool readLuaStdVectorString(lua_State* L, int index, std::vector<std::string>* out, const char* function = "");
bool readLuaStdVectorInt(lua_State* L, int index, std::vector<int>* out, const char* function = "");
bool readLuaStdVectorFloat(lua_State* L, int index, std::vector<float>* out, const char* function = "");
bool readLuaStdMapStringString(lua_State* L, int index, std::map<std::string, std::string>* out,
                               const char* function = "");
// A table element is a vector when its element 1 is not nil, else a map.
// Tables nested deeper than a fixed limit (or cyclic) are refused.
bool readLuaValueVector(lua_State* L, int index, ValueVector* out, const char* function = "");
bool readLuaValueMap(lua_State* L, int index, ValueMap* out, const char* function = "");
bool readLuaValueMapIntKey(lua_State* L, int index, ValueMapIntKey* out, const char* function = "");
bool readLuaValue(lua_State* L, int index, Value* out, const char* function = "");
// The call's arguments 2 .. count + 1.
bool readLuaVariadicValueVector(lua_State* L, int count, ValueVector* out);
// True for nil, a user value of the type (or derived), or (optional) nothing.
bool isLuaValueUsertype(lua_State* L, int index, const char* type, bool optional);

void pushLuaVec2(lua_State* L, const Vec2& v);
void pushLuaVec3(lua_State* L, const Vec3& v);
void pushLuaVec4(lua_State* L, const Vec4& v);
void pushLuaQuaternion(lua_State* L, const Quaternion& q);
void pushLuaSize(lua_State* L, const Size& s);
void pushLuaRect(lua_State* L, const Rect& r);
void pushLuaColor4B(lua_State* L, const Color4B& c);
void pushLuaColor3B(lua_State* L, const Color3B& c);
void pushLuaColor4F(lua_State* L, const Color4F& c);
void pushLuaAffineTransform(lua_State* L, const AffineTransform& t);
void pushLuaMat4(lua_State* L, const Mat4& m);
void pushLuaStdVectorString(lua_State* L, const std::vector<std::string>& v);
void pushLuaStdVectorFloat(lua_State* L, const std::vector<float>& v);
// NONE, BYTE and UNSIGNED push nothing (false).
bool pushLuaValue(lua_State* L, const Value& value);
void pushLuaValueVector(lua_State* L, const ValueVector& v);
void pushLuaValueMap(lua_State* L, const ValueMap& m);
void pushLuaValueMapIntKey(lua_State* L, const ValueMapIntKey& m);

} // namespace e2d
