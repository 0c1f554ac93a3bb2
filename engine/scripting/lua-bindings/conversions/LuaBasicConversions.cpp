/*
 * Moves values between the Lua stack and the engine's C++ types in both directions. Readers take a
 * stack index and an out pointer, report whether the value was of a fitting kind, and leave the
 * stack at its old height. Push functions leave one new value on top, except that pushLuaValue
 * pushes nothing when it returns false. Plain structs share one path, a list of named number
 * fields, while Value trees go through mutually recursive readers that carry a depth. Readers that
 * look up table fields need a positive index, because they push keys before using it.
 */
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"

#include "base/Log.h"
#include "scripting/lua-bindings/conversions/LuaConversionSupport.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <type_traits>
#include <utility>

extern "C" {
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace luaconv {

// Cuts toward zero, so -3.7 gives -3. NaN, infinities and values outside the 64-bit range give 0,
// because casting them directly would be undefined.
std::int64_t truncate(double value)
{
    if (!std::isfinite(value)) {
        return 0;
    }
    const double t = std::trunc(value);
    // The constant is 2^63. The limits are uneven because -2^63 fits a signed 64-bit integer and
    // +2^63 does not.
    if (t >= 9.2233720368547758e18 || t < -9.2233720368547758e18) {
        return 0;
    }
    return static_cast<std::int64_t>(t);
}

// The step through the unsigned type wraps the value modulo 2^32, so 4294967295 becomes -1.
std::int32_t truncateInt32(double value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(truncate(value)));
}

// Only real strings are taken; a number, which Lua would readily convert, clears the output like a
// missing field.
void readStringField(lua_State* L, int index, const char* key, std::string* out)
{
    lua_pushstring(L, key);
    lua_gettable(L, index);
    if (lua_type(L, -1) == LUA_TSTRING) {
        // The explicit length keeps zero bytes inside the text.
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        out->assign(text, length);
    } else {
        out->clear();
    }
    lua_pop(L, 1);
}

// Expects the table on top of the stack and leaves it there; with key and value pushed it sits at
// -3. The raw write bypasses metamethods.
void setNumber(lua_State* L, const char* key, double value)
{
    lua_pushstring(L, key);
    lua_pushnumber(L, value);
    lua_rawset(L, -3);
}

void setString(lua_State* L, const char* key, const std::string& value)
{
    lua_pushstring(L, key);
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
}

void setBoolean(lua_State* L, const char* key, bool value)
{
    lua_pushstring(L, key);
    lua_pushboolean(L, value ? 1 : 0);
    lua_rawset(L, -3);
}

// Expects the value on top and its table right below. The key is pushed last and then moved under
// the value, because lua_rawset wants key before value; the table is on top afterwards.
void setTop(lua_State* L, const char* key)
{
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

} // namespace luaconv

namespace {

// Deep enough for any real configuration; stops cyclic tables.
constexpr int kMaxValueDepth = 64;

// Numeric strings such as "12" pass as well, since lua_isnumber accepts whatever converts to a
// number.
bool convIsNumber(lua_State* L, int index)
{
    return L && lua_isnumber(L, index);
}

// Also answers false for a null state, so readers that start with this test need no check of their
// own.
bool convIsTable(lua_State* L, int index)
{
    return L && lua_istable(L, index);
}

// Reads table[key] as a number; missing gives the default, non-numeric 0.
double convField(lua_State* L, int index, const char* key, double defaultValue)
{
    // The key now lies on top, so a relative index would point one slot too high; callers pass
    // positive ones.
    lua_pushstring(L, key);
    lua_gettable(L, index);
    double value = defaultValue;
    if (!lua_isnil(L, -1)) {
        value = lua_tonumber(L, -1);
    }
    lua_pop(L, 1);
    return value;
}

// Tells a missing field from one that holds 0 or false, which convField cannot do.
bool convHasField(lua_State* L, int index, const char* key)
{
    lua_pushstring(L, key);
    lua_gettable(L, index);
    const bool has = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return has;
}

// Keeps the low eight bits and does not clamp: 300 becomes 44 and -1 becomes 255.
std::uint8_t convByte(double value)
{
    return static_cast<std::uint8_t>(luaconv::truncate(value) & 0xFF);
}

// Reads the named number fields of a table into floats, missing ones as 0.
bool convReadFloats(lua_State* L, int index, std::initializer_list<std::pair<const char*, float*>> fields)
{
    // This is the only way to fail: an empty table is accepted and reads as all zeros.
    if (!convIsTable(L, index)) {
        return false;
    }
    for (const auto& field : fields) {
        *field.second = static_cast<float>(convField(L, index, field.first, 0));
    }
    return true;
}

// Pushes a new table holding the named numbers.
void convPushNumbers(lua_State* L, std::initializer_list<std::pair<const char*, double>> fields)
{
    lua_newtable(L);
    for (const auto& field : fields) {
        luaconv::setNumber(L, field.first, field.second);
    }
}

// Declared ahead because the readers call each other in a ring: a value may be a table, a table is
// read as vector or map, and their entries are values again.
bool convReadValueAt(lua_State* L, int index, Value* out, int depth);

bool convReadVector(lua_State* L, int index, ValueVector* out, int depth);
bool convReadMap(lua_State* L, int index, ValueMap* out, int depth);

// Entry 1 decides the kind. A table with 10, 20 and a field called name becomes a vector and loses
// the name; an empty table becomes an empty map.
bool convReadTable(lua_State* L, int index, Value* out, int depth)
{
    // The outermost table read by readLuaValue has depth 0, so 64 nested tables are accepted and
    // the next one is refused. Without the limit a table containing itself would recurse until the
    // C++ stack ran out.
    if (depth >= kMaxValueDepth) {
        log("readLuaValue: table refused: nested deeper than %d (or cyclic)", kMaxValueDepth);
        return false;
    }
    lua_rawgeti(L, index, 1);
    const bool isVector = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (isVector) {
        // Filled locally first, so a refusal deeper down leaves the output as it was.
        ValueVector vector;
        if (!convReadVector(L, index, &vector, depth + 1)) {
            return false;
        }
        *out = Value(std::move(vector));
    } else {
        ValueMap map;
        if (!convReadMap(L, index, &map, depth + 1)) {
            return false;
        }
        *out = Value(std::move(map));
    }
    return true;
}

// A Value from the value at index; false for kinds that have none.
bool convReadValueAt(lua_State* L, int index, Value* out, int depth)
{
    // Looks at the exact type and not at convertibility, so the string "12" stays a string.
    // Numbers become doubles, whole ones too.
    switch (lua_type(L, index)) {
    case LUA_TTABLE:
        return convReadTable(L, index, out, depth);
    case LUA_TSTRING: {
        size_t length = 0;
        const char* s = lua_tolstring(L, index, &length);
        *out = Value(std::string(s, length));
        return true;
    }
    case LUA_TBOOLEAN:
        *out = Value(lua_toboolean(L, index) != 0);
        return true;
    case LUA_TNUMBER:
        *out = Value(static_cast<double>(lua_tonumber(L, index)));
        return true;
    default:
        return false;
    }
}

// Entries without a Value form, such as functions, are skipped and the rest closes up: 1, a
// function, 3 gives a vector of 1 and 3. Positions can therefore differ from the script's.
bool convReadVector(lua_State* L, int index, ValueVector* out, int depth)
{
    const int count = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        Value value;
        bool ok = true;
        if (!lua_isnil(L, -1)) {
            const int type = lua_type(L, -1);
            // The entry is on top, and its absolute index is passed because nested reads push more
            // values above it.
            if (convReadValueAt(L, lua_gettop(L), &value, depth)) {
                // A table is only refused for its depth, and that has to fail the whole read;
                // other refusals merely skip the entry.
                out->push_back(std::move(value));
            } else if (type == LUA_TTABLE) {
                ok = false;
            }
        }
        // Popped before the failure is acted on, so that the stack is level on both ways out.
        lua_pop(L, 1);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Text of a string or number key, read from a copy so that the traversal's
// own key is never converted in place.
bool convKeyText(lua_State* L, std::string* out)
{
    // During a traversal the key lies at -2, below its value.
    const int type = lua_type(L, -2);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        return false;
    }
    lua_pushvalue(L, -2);
    size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    out->assign(s, length);
    lua_pop(L, 1);
    return true;
}

// Keys become text, so the number 5 and the string "5" in one table share an entry; the one
// visited later wins, and Lua promises no order.
bool convReadMap(lua_State* L, int index, ValueMap* out, int depth)
{
    // A nil key starts the traversal.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        std::string key;
        bool ok = true;
        // Pairs whose key is neither string nor number are passed over without failing the read.
        if (convKeyText(L, &key)) {
            Value value;
            const int type = lua_type(L, -1);
            if (convReadValueAt(L, lua_gettop(L), &value, depth)) {
                (*out)[key] = std::move(value);
            } else if (type == LUA_TTABLE) {
                ok = false;
            }
        }
        // Removes just the value: lua_next needs the key to find the following pair.
        lua_pop(L, 1);
        if (!ok) {
            // On an early exit no further lua_next takes the key, so it has to be popped here.
            lua_pop(L, 1);
            return false;
        }
    }
    return true;
}

// Integer readers truncate toward zero and wrap to the target width.
template <typename Int> bool convReadWrapped(lua_State* L, int index, Int* out)
{
    if (!out || !convIsNumber(L, index)) {
        return false;
    }
    using Unsigned = std::make_unsigned_t<Int>;
    *out = static_cast<Int>(static_cast<Unsigned>(luaconv::truncate(lua_tonumber(L, index))));
    return true;
}

} // namespace

// Out-of-range numbers wrap and do not fail: 70000 gives 4464.
bool readLuaUint16(lua_State* L, int index, std::uint16_t* out, const char*)
{
    return convReadWrapped(L, index, out);
}

// The wrap can change the sign: 40000 gives -25536.
bool readLuaInt16(lua_State* L, int index, std::int16_t* out, const char*)
{
    return convReadWrapped(L, index, out);
}

// A script's -1 arrives as 4294967295.
bool readLuaUint32(lua_State* L, int index, std::uint32_t* out, const char*)
{
    return convReadWrapped(L, index, out);
}

bool readLuaInt32(lua_State* L, int index, std::int32_t* out, const char*)
{
    return convReadWrapped(L, index, out);
}

// There is nothing to wrap at this width: numbers outside the 64-bit range give 0.
bool readLuaLong(lua_State* L, int index, std::int64_t* out, const char*)
{
    return convReadWrapped(L, index, out);
}

// Hands the number over as it is, so fractions, NaN and infinities reach the caller.
bool readLuaNumber(lua_State* L, int index, double* out, const char*)
{
    if (!out || !convIsNumber(L, index)) {
        return false;
    }
    *out = lua_tonumber(L, index);
    return true;
}

// An explicit nil reads as false, but an absent argument is neither nil nor boolean and fails, as
// do numbers and strings.
bool readLuaBoolean(lua_State* L, int index, bool* out, const char*)
{
    if (!L || !out || !(lua_isboolean(L, index) || lua_isnil(L, index))) {
        return false;
    }
    *out = lua_toboolean(L, index) != 0;
    return true;
}

// Nil gives an empty string and success; numbers are accepted as their text. An absent argument
// fails.
bool readLuaStdString(lua_State* L, int index, std::string* out, const char*)
{
    if (!L || !out) {
        return false;
    }
    if (lua_isnil(L, index)) {
        out->clear();
        return true;
    }
    if (!lua_isstring(L, index)) {
        return false;
    }
    // lua_tolstring turns a number into a string in place, so it works on a copy and the caller's
    // argument keeps its type.
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* s = lua_tolstring(L, -1, &length);
    out->assign(s, length);
    lua_pop(L, 1);
    return true;
}

// The null test has to come first, because the field list takes addresses through the pointer.
bool readLuaVec2(lua_State* L, int index, Vec2* out, const char*)
{
    return out && convReadFloats(L, index, {{"x", &out->x}, {"y", &out->y}});
}

bool readLuaVec3(lua_State* L, int index, Vec3* out, const char*)
{
    return out && convReadFloats(L, index, {{"x", &out->x}, {"y", &out->y}, {"z", &out->z}});
}

bool readLuaVec4(lua_State* L, int index, Vec4* out, const char*)
{
    return out && convReadFloats(L, index, {{"x", &out->x}, {"y", &out->y}, {"z", &out->z}, {"w", &out->w}});
}

// A missing w is 0 like the other parts, so an empty table gives the zero quaternion and not the
// identity.
bool readLuaQuaternion(lua_State* L, int index, Quaternion* out, const char*)
{
    return out && convReadFloats(L, index, {{"x", &out->x}, {"y", &out->y}, {"z", &out->z}, {"w", &out->w}});
}

bool readLuaSize(lua_State* L, int index, Size* out, const char*)
{
    return out && convReadFloats(L, index, {{"width", &out->width}, {"height", &out->height}});
}

// The script table is flat, while the C++ type keeps position and extent in two nested structs.
bool readLuaRect(lua_State* L, int index, Rect* out, const char*)
{
    return out && convReadFloats(L, index,
                                 {{"x", &out->origin.x},
                                  {"y", &out->origin.y},
                                  {"width", &out->size.width},
                                  {"height", &out->size.height}});
}

// Only alpha defaults to 255, so a colour given as r, g, b is opaque.
bool readLuaColor4B(lua_State* L, int index, Color4B* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    out->r = convByte(convField(L, index, "r", 0));
    out->g = convByte(convField(L, index, "g", 0));
    out->b = convByte(convField(L, index, "b", 0));
    out->a = convByte(convField(L, index, "a", 255));
    return true;
}

bool readLuaColor3B(lua_State* L, int index, Color3B* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    out->r = convByte(convField(L, index, "r", 0));
    out->g = convByte(convField(L, index, "g", 0));
    out->b = convByte(convField(L, index, "b", 0));
    return true;
}

// Alpha has no special default here: left out, it is 0, unlike in readLuaColor4B.
bool readLuaColor4F(lua_State* L, int index, Color4F* out, const char*)
{
    return out && convReadFloats(L, index, {{"r", &out->r}, {"g", &out->g}, {"b", &out->b}, {"a", &out->a}});
}

// All six fields must be present, in contrast to the vector readers. The output is filled as the
// check goes along, so after a false result it may hold new values for the fields before the
// missing one.
bool readLuaAffineTransform(lua_State* L, int index, AffineTransform* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    struct Field {
        const char* key;
        float* target;
    };
    const Field fields[] = {{"a", &out->a}, {"b", &out->b},   {"c", &out->c},
                            {"d", &out->d}, {"tx", &out->tx}, {"ty", &out->ty}};
    for (const Field& f : fields) {
        if (!convHasField(L, index, f.key)) {
            return false;
        }
        *f.target = static_cast<float>(convField(L, index, f.key, 0));
    }
    return true;
}

// Needs exactly 16 entries and keeps their order: entry 1 goes to m[0], entry 16 to m[15]. An
// entry that is not a number is read as 0.
bool readLuaMat4(lua_State* L, int index, Mat4* out, const char*)
{
    if (!out || !convIsTable(L, index) || lua_objlen(L, index) != 16) {
        return false;
    }
    for (int i = 0; i < 16; ++i) {
        lua_rawgeti(L, index, i + 1);
        out->m[i] = static_cast<float>(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    return true;
}

// All or nothing: one entry that is not a table fails the read and leaves the output alone.
bool readLuaVec2Array(lua_State* L, int index, std::vector<Vec2>* out, const char* function)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    const int count = static_cast<int>(lua_objlen(L, index));
    std::vector<Vec2> points(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        const bool ok = readLuaVec2(L, lua_gettop(L), &points[static_cast<std::size_t>(i - 1)], function);
        lua_pop(L, 1);
        if (!ok) {
            return false;
        }
    }
    // An empty table succeeds without clearing what the caller already had in the output.
    if (count > 0) {
        *out = std::move(points);
    }
    return true;
}

namespace {

// Appends entries 1..n of the table at `index` that `take` accepts; `take`
// reads the entry on top of the stack into its second argument and says
// whether it was of the element's kind. Other entries are skipped.
template <typename T, typename Take> bool convReadList(lua_State* L, int index, std::vector<T>* out, Take take)
{
    // The output is not emptied first, so entries are added after those it already holds.
    if (!out || !convIsTable(L, index) || index > lua_gettop(L)) {
        return false;
    }
    const int count = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        T value{};
        if (take(L, &value)) {
            out->push_back(std::move(value));
        }
        lua_pop(L, 1);
    }
    return true;
}

} // namespace

// Numbers are taken as text. Converting in place is harmless here, since it changes the copy on
// the stack and not the table's entry.
bool readLuaStdVectorString(lua_State* L, int index, std::vector<std::string>* out, const char*)
{
    return convReadList(L, index, out, [](lua_State* state, std::string* value) {
        if (!lua_isstring(state, -1)) {
            return false;
        }
        size_t length = 0;
        const char* s = lua_tolstring(state, -1, &length);
        value->assign(s, length);
        return true;
    });
}

// Tests the exact type, so a numeric string such as "5" is skipped, not converted.
bool readLuaStdVectorInt(lua_State* L, int index, std::vector<int>* out, const char*)
{
    return convReadList(L, index, out, [](lua_State* state, int* value) {
        if (lua_type(state, -1) != LUA_TNUMBER) {
            return false;
        }
        *value = luaconv::truncateInt32(lua_tonumber(state, -1));
        return true;
    });
}

bool readLuaStdVectorFloat(lua_State* L, int index, std::vector<float>* out, const char*)
{
    return convReadList(L, index, out, [](lua_State* state, float* value) {
        if (lua_type(state, -1) != LUA_TNUMBER) {
            return false;
        }
        *value = static_cast<float>(lua_tonumber(state, -1));
        return true;
    });
}

// Pairs are dropped when the key or the value is neither string nor number; the call still
// succeeds. Keys already in the output stay unless the table names them again.
bool readLuaStdMapStringString(lua_State* L, int index, std::map<std::string, std::string>* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        std::string key;
        const int valueType = lua_type(L, -1);
        if (convKeyText(L, &key) && (valueType == LUA_TSTRING || valueType == LUA_TNUMBER)) {
            lua_pushvalue(L, -1);
            size_t length = 0;
            const char* s = lua_tolstring(L, -1, &length);
            (*out)[key] = std::string(s, length);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    return true;
}

// Starts at depth 1 because the table itself counts as the first level. Entries read before a
// refused one remain in the output.
bool readLuaValueVector(lua_State* L, int index, ValueVector* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    return convReadVector(L, index, out, 1);
}

// Always builds a map, whereas readLuaValue looks at entry 1 first: an array passed here gets the
// keys "1", "2" and so on.
bool readLuaValueMap(lua_State* L, int index, ValueMap* out, const char*)
{
    if (!out || !convIsTable(L, index)) {
        return false;
    }
    return convReadMap(L, index, out, 1);
}

// Keys take a detour through text: "12" becomes 12, "1.5" becomes 1 and "abc" becomes 0. Different
// keys can thus meet in one entry, where the later one replaces the earlier.
bool readLuaValueMapIntKey(lua_State* L, int index, ValueMapIntKey* out, const char* function)
{
    if (!out) {
        return false;
    }
    ValueMap byText;
    if (!readLuaValueMap(L, index, &byText, function)) {
        return false;
    }
    for (auto& entry : byText) {
        (*out)[static_cast<int>(std::strtol(entry.first.c_str(), nullptr, 10))] = std::move(entry.second);
    }
    return true;
}

// False only means a null state or output. A value that cannot be read leaves the output untouched
// and still returns true, so callers cannot detect it from the result.
bool readLuaValue(lua_State* L, int index, Value* out, const char*)
{
    if (!L || !out) {
        return false;
    }
    Value value;
    if (convReadValueAt(L, index, &value, 0)) {
        *out = std::move(value);
    }
    return true;
}

// The values start at index 2, after self, so count has to leave self out. The result says whether
// there were arguments, even if none could be read.
bool readLuaVariadicValueVector(lua_State* L, int count, ValueVector* out)
{
    if (!L || !out) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Value value;
        if (convReadValueAt(L, i + 2, &value, 0)) {
            out->push_back(std::move(value));
        }
    }
    return count != 0;
}

// Nil passes for any type, since it stands for a null object. An index past the stack top passes
// only when the argument is optional.
bool isLuaValueUsertype(lua_State* L, int index, const char* type, bool optional)
{
    if (!L) {
        return false;
    }
    if ((optional && index > lua_gettop(L)) || lua_isnil(L, index)) {
        return true;
    }
    tolua_Error error{};
    return tolua_isusertype(L, index, type, 0, &error) != 0;
}

// Uses the field names that readLuaVec2 looks for, so a pushed value can be read back; the other
// struct pairs match in the same way.
void pushLuaVec2(lua_State* L, const Vec2& v)
{
    convPushNumbers(L, {{"x", v.x}, {"y", v.y}});
}

void pushLuaVec3(lua_State* L, const Vec3& v)
{
    convPushNumbers(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}});
}

void pushLuaVec4(lua_State* L, const Vec4& v)
{
    convPushNumbers(L, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}});
}

void pushLuaQuaternion(lua_State* L, const Quaternion& q)
{
    convPushNumbers(L, {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}});
}

void pushLuaSize(lua_State* L, const Size& s)
{
    convPushNumbers(L, {{"width", s.width}, {"height", s.height}});
}

void pushLuaRect(lua_State* L, const Rect& r)
{
    convPushNumbers(L, {{"x", r.origin.x}, {"y", r.origin.y}, {"width", r.size.width}, {"height", r.size.height}});
}

// Channels are pushed as numbers from 0 to 255, while pushLuaColor4F passes its floats on
// unscaled.
void pushLuaColor4B(lua_State* L, const Color4B& c)
{
    convPushNumbers(L, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
}

void pushLuaColor3B(lua_State* L, const Color3B& c)
{
    convPushNumbers(L, {{"r", c.r}, {"g", c.g}, {"b", c.b}});
}

void pushLuaColor4F(lua_State* L, const Color4F& c)
{
    convPushNumbers(L, {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}});
}

void pushLuaAffineTransform(lua_State* L, const AffineTransform& t)
{
    convPushNumbers(L, {{"a", t.a}, {"b", t.b}, {"c", t.c}, {"d", t.d}, {"tx", t.tx}, {"ty", t.ty}});
}

// Produces the plain array of 16 that readLuaMat4 demands, with m[0] at entry 1.
void pushLuaMat4(lua_State* L, const Mat4& m)
{
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        lua_pushnumber(L, m.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
}

namespace {

// A new array table of the elements, each pushed by `push`.
template <typename T, typename Push> void convPushList(lua_State* L, const std::vector<T>& v, Push push)
{
    // The size given is only room reserved in advance; push must leave exactly one value, which
    // lua_rawseti then takes off.
    lua_createtable(L, static_cast<int>(v.size()), 0);
    int i = 1;
    for (const T& element : v) {
        push(L, element);
        lua_rawseti(L, -2, i++);
    }
}

} // namespace

void pushLuaStdVectorString(lua_State* L, const std::vector<std::string>& v)
{
    convPushList(L, v, [](lua_State* state, const std::string& s) { lua_pushlstring(state, s.data(), s.size()); });
}

void pushLuaStdVectorFloat(lua_State* L, const std::vector<float>& v)
{
    convPushList(L, v, [](lua_State* state, float f) { lua_pushnumber(state, f); });
}

// True means exactly one value was pushed, false that the stack is unchanged. The container
// functions below rely on this to decide what to store or pop.
bool pushLuaValue(lua_State* L, const Value& value)
{
    switch (value.getType()) {
    // A whole number does not keep its kind on the way back: convReadValueAt makes a double of it.
    case Value::Type::INTEGER:
        lua_pushinteger(L, value.asInt());
        return true;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE:
        lua_pushnumber(L, value.asDouble());
        return true;
    case Value::Type::BOOLEAN:
        lua_pushboolean(L, value.asBool());
        return true;
    case Value::Type::STRING: {
        const std::string s = value.asString();
        lua_pushlstring(L, s.data(), s.size());
        return true;
    }
    case Value::Type::VECTOR:
        pushLuaValueVector(L, value.asValueVector());
        return true;
    case Value::Type::MAP:
        pushLuaValueMap(L, value.asValueMap());
        return true;
    case Value::Type::INT_KEY_MAP:
        pushLuaValueMapIntKey(L, value.asIntKeyMap());
        return true;
    default:
        return false;
    }
}

// The index moves on only after a successful push, so elements without a script form leave no hole
// and later ones move up.
void pushLuaValueVector(lua_State* L, const ValueVector& v)
{
    lua_newtable(L);
    int index = 1;
    for (const Value& value : v) {
        if (pushLuaValue(L, value)) {
            lua_rawseti(L, -2, index++);
        }
    }
}

void pushLuaValueMap(lua_State* L, const ValueMap& m)
{
    lua_newtable(L);
    for (const auto& entry : m) {
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        if (pushLuaValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            // Nothing was pushed for the value, so the key alone is still above the table and has
            // to go before the next pair.
            lua_pop(L, 1);
        }
    }
}

// Keys are pushed as text: entry 5 is found under t["5"] and not under t[5]. readLuaValueMapIntKey
// turns such keys back into integers.
void pushLuaValueMapIntKey(lua_State* L, const ValueMapIntKey& m)
{
    lua_newtable(L);
    for (const auto& entry : m) {
        const std::string key = std::to_string(entry.first);
        lua_pushlstring(L, key.data(), key.size());
        if (pushLuaValue(L, entry.second)) {
            lua_rawset(L, -3);
        } else {
            lua_pop(L, 1);
        }
    }
}

} // namespace e2d
