/*
 * Prepares what Lua needs to build and read protobuf tables, per message type, and keeps it in one
 * script-side cache table. makeNames stores the field names there and indexes them by address;
 * findMessage maps a message name to its plan. The push functions look for a ready helper under a
 * negative key and on a miss generate Lua source, which pushCompiled loads, runs and stores.
 * Pushing shifts relative stack positions, so cacheIndex must be an absolute or pseudo index.
 */
#include "bindings/LuaCodecState.h"

#include "base/Log.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace e2d {

namespace lua_codec_state {
namespace {

// Any bytes as a script string literal.
std::string quoted(const std::string& bytes)
{
    std::string out = "\"";
    char escape[8];
    for (unsigned char c : bytes) {
        // Every byte becomes a three-digit decimal escape, so quotes, newlines and zero bytes need
        // no special case: the letter a gives \097.
        std::snprintf(escape, sizeof escape, "\\%03u", c);
        out += escape;
    }
    return out + "\"";
}

std::string defaultLiteral(const FieldPlan& f)
{
    switch (f.defaultShape) {
    case FieldPlan::DefaultShape::kBool:
        return f.defaultBool ? "true" : "false";
    case FieldPlan::DefaultShape::kText:
        return quoted(*f.defaultText);
    case FieldPlan::DefaultShape::kNumber: {
        const double d = f.defaultNumber;
        // Lua has no literal for these values; printed as nan or inf they would be read as names
        // of global variables.
        if (std::isnan(d))
            return "(0/0)";
        if (std::isinf(d))
            return d > 0 ? "(1/0)" : "(-1/0)";
        char text[40];
        // Seventeen significant digits bring back the same double when Lua parses the text: 0.1
        // becomes (0.10000000000000001).
        std::snprintf(text, sizeof text, "%.17g", d);
        return std::string("(") + text + ")";
    }
    case FieldPlan::DefaultShape::kNone:
        break;
    }
    return "nil";
}

// For a field hp with default 5 and a field tag without one, the text is in effect: function(fill,
// a0, a1), if fill and a0 is nil then a0 = (5), return {hp = a0, tag = a1}. Only nil is replaced,
// so an explicit false or 0 stays. A value that is still nil leaves its key absent.
std::string constructorSource(const MessagePlan& plan)
{
    const size_t head = std::min(plan.fields.size(), LuaCodecState::kConstructorArgs);
    std::string source = "return function(fill";
    for (size_t i = 0; i < head; ++i)
        source += ", a" + std::to_string(i);
    source += ")\n if fill then\n";
    for (size_t i = 0; i < head; ++i) {
        const FieldPlan& f = plan.fields[i];
        if (f.defaultShape != FieldPlan::DefaultShape::kNone)
            source += "  if a" + std::to_string(i) + " == nil then a" + std::to_string(i) + " = " + defaultLiteral(f) +
                      " end\n";
    }
    source += " end\n return {";
    for (size_t i = 0; i < head; ++i)
        source += quoted(plan.fields[i].descriptor->name()).insert(0, "[") + "] = a" + std::to_string(i) + ",";
    return source + "}\nend\n";
}

// The loop over records is unrolled into parameters numbered record * k + field: with k = 3, field
// 1 of record 2 is a7. That makes 3 + 16 * k parameters, so 12 fields give 195 and 13 give 211,
// beyond Lua's limit of 200 locals; only small records fit.
std::string recordBatchSource(const MessagePlan& plan)
{
    const size_t k = plan.fields.size();
    auto arg = [&](size_t record, size_t field) { return "a" + std::to_string(record * k + field); };
    std::string source = "return function(arr, at, n";
    for (size_t r = 0; r < LuaCodecState::kBatchRecords; ++r)
        for (size_t i = 0; i < k; ++i)
            source += ", " + arg(r, i);
    source += ")\n";
    for (size_t r = 0; r < LuaCodecState::kBatchRecords; ++r) {
        // Leaves at the first unfilled record: with n = 2, at + 1 and at + 2 are stored and the
        // third check returns.
        source += " if n < " + std::to_string(r + 1) + " then return end\n";
        for (size_t i = 0; i < k; ++i)
            if (plan.fields[i].defaultShape != FieldPlan::DefaultShape::kNone)
                source += " if " + arg(r, i) + " == nil then " + arg(r, i) + " = " + defaultLiteral(plan.fields[i]) +
                          " end\n";
        source += " arr[at + " + std::to_string(r + 1) + "] = {";
        for (size_t i = 0; i < k; ++i)
            source += "[" + quoted(plan.fields[i].descriptor->name()) + "] = " + arg(r, i) + ",";
        source += "}\n";
    }
    return source + "end\n";
}

std::string recordReaderSource(const MessagePlan& plan)
{
    const size_t k = plan.fields.size();
    std::string results = "true, entries";
    // The whole array is counted only in the batch that starts at 1, so later batches don't walk
    // it again; they report 0 entries.
    std::string source = "local pairs, type, getmetatable = pairs, type, getmetatable\n"
                         "return function(arr, from, n)\n"
                         " local entries = 0\n"
                         " if from == 1 then for _ in pairs(arr) do entries = entries + 1 end end\n";
    for (size_t r = 0; r < LuaCodecState::kBatchRecords; ++r) {
        const std::string c = "c" + std::to_string(r);
        std::string values;
        for (size_t i = 0; i < k; ++i)
            values += (i ? ", v" : "v") + std::to_string(r * k + i);
        // Declared outside the if block so that the final return can see them; for records past n
        // they stay nil.
        source += " local " + c + (k ? ", " + values : "") + "\n";
        // A metatable is refused because reading a missing key could then run script code. The
        // entry count includes keys that are no field, so it exceeds the non-nil values when a
        // record holds such keys.
        source += " if n > " + std::to_string(r) + " then\n  local e = arr[from + " + std::to_string(r) +
                  "]\n"
                  "  if type(e) ~= \"table\" or getmetatable(e) ~= nil then return false end\n"
                  "  " +
                  c + " = 0\n  for _ in pairs(e) do " + c + " = " + c + " + 1 end\n";
        for (size_t i = 0; i < k; ++i)
            source += "  v" + std::to_string(r * k + i) + " = e[" + quoted(plan.fields[i].descriptor->name()) + "]\n";
        source += " end\n";
        // The result layout is fixed whatever n is. With k = 2 it is true, entries, c0, v0, v1,
        // c1, v2, v3 and so on.
        results += ", " + c + (k ? ", " + values : "");
    }
    return source + " return " + results + "\nend\n";
}

// A table with only fields 0 and 2 set gives n = 2, m = 1 + 4 = 5, then its values with nil for
// field 1. An explicit false counts as present, since the test is against nil.
std::string flattenerSource(const MessagePlan& plan)
{
    const size_t head = std::min(plan.fields.size(), LuaCodecState::kConstructorArgs);
    const size_t marked = std::min(head, LuaCodecState::kFlattenerMaskBits);
    std::string source =
        "local pairs = pairs\nreturn function(t)\n local n, m = 0, 0\n for _ in pairs(t) do n = n + 1 end\n";
    std::string values;
    // Locals for the marked fields only: a script function has at most 200.
    for (size_t i = 0; i < head; ++i) {
        const std::string read = "t[" + quoted(plan.fields[i].descriptor->name()) + "]";
        if (i >= marked) {
            values += ", " + read;
            continue;
        }
        const std::string v = "v" + std::to_string(i);
        char bit[32];
        // The highest bit, 2^51 = 2251799813685248, has 16 digits, so this format prints each bit
        // exactly.
        std::snprintf(bit, sizeof bit, "%.17g", std::ldexp(1.0, static_cast<int>(i)));
        source += " local " + v + " = " + read + "\n if " + v + " ~= nil then m = m + " + bit + " end\n";
        values += ", " + v;
    }
    return source + " return n, m" + values + "\nend\n";
}

} // namespace
} // namespace lua_codec_state

void LuaCodecState::makeNames(lua_State* L, int cacheIndex, const MessagePlan& plan)
{
    if (_names.size() <= plan.id)
        _names.resize(_codec.plans().size());
    NameIndex& index = _names[plan.id];
    // A power of two lets the mask replace a modulo, and twice the field count leaves free slots,
    // which end every probe. Five fields give 16 slots; none still give 4, so prepare sees the
    // plan as done.
    uint32_t size = 4;
    while (size < plan.fields.size() * 2)
        size *= 2;
    index.slots.resize(size);
    index.mask = size - 1;
    for (size_t f = 0; f < plan.fields.size(); ++f) {
        const FieldPlan& field = plan.fields[f];
        const std::string& name = field.descriptor->name();
        lua_pushlstring(L, name.data(), name.size());
        // The cache keeps the string alive, so its address stays its identity.
        const char* interned = lua_tostring(L, -1);
        lua_rawseti(L, cacheIndex, static_cast<int>(field.id) + 1);
        uint32_t i = hashOf(interned) & index.mask;
        while (index.slots[i].name != nullptr)
            i = (i + 1) & index.mask;
        index.slots[i] = {interned, static_cast<uint32_t>(f)};
    }
}

const MessagePlan* LuaCodecState::findMessage(lua_State* L, int cacheIndex, int nameIndex)
{
    lua_pushvalue(L, nameIndex);
    lua_rawget(L, cacheIndex);
    // A value that is not userdata reads as null, so a numeric name that hits a field name in the
    // array part counts as a miss.
    const MessagePlan* cached = static_cast<const MessagePlan*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (cached != nullptr)
        return cached;
    size_t length = 0;
    const char* name = lua_tolstring(L, nameIndex, &length);
    const MessagePlan* found = _codec.findMessage(name, length);
    // Unknown names are not cached, so bad input cannot grow the cache.
    if (found == nullptr)
        return nullptr;
    lua_pushvalue(L, nameIndex);
    // The cache holds a bare pointer and does not own the plan, so plans must stay at their
    // address while the cache is in use.
    lua_pushlightuserdata(L, const_cast<MessagePlan*>(found));
    lua_rawset(L, cacheIndex);
    return found;
}

void LuaCodecState::pushFieldName(lua_State* L, int cacheIndex, const FieldPlan& field)
{
    lua_rawgeti(L, cacheIndex, static_cast<int>(field.id) + 1);
}

// Negative keys of the cache keep these apart from the field names in its
// array part.
bool LuaCodecState::pushConstructor(lua_State* L, int cacheIndex, const MessagePlan& plan)
{
    // Each plan owns four keys, one per helper: plan 0 uses -1 to -4, plan 1 uses -5 to -8. A
    // further kind of helper needs a larger factor in all four push functions.
    const int key = -static_cast<int>(4 * plan.id + 1);
    lua_rawgeti(L, cacheIndex, key);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return true;
    lua_pop(L, 1);
    return pushCompiled(L, cacheIndex, plan, key, lua_codec_state::constructorSource(plan));
}

bool LuaCodecState::pushFlattener(lua_State* L, int cacheIndex, const MessagePlan& plan)
{
    const int key = -static_cast<int>(4 * plan.id + 2);
    lua_rawgeti(L, cacheIndex, key);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return true;
    // Removes the value that was no function, so a failed compile leaves the stack as it was.
    lua_pop(L, 1);
    return pushCompiled(L, cacheIndex, plan, key, lua_codec_state::flattenerSource(plan));
}

bool LuaCodecState::pushRecordBatch(lua_State* L, int cacheIndex, const MessagePlan& plan)
{
    const int key = -static_cast<int>(4 * plan.id + 3);
    lua_rawgeti(L, cacheIndex, key);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return true;
    lua_pop(L, 1);
    return pushCompiled(L, cacheIndex, plan, key, lua_codec_state::recordBatchSource(plan));
}

bool LuaCodecState::pushRecordReader(lua_State* L, int cacheIndex, const MessagePlan& plan)
{
    const int key = -static_cast<int>(4 * plan.id + 4);
    lua_rawgeti(L, cacheIndex, key);
    if (lua_type(L, -1) == LUA_TFUNCTION)
        return true;
    lua_pop(L, 1);
    return pushCompiled(L, cacheIndex, plan, key, lua_codec_state::recordReaderSource(plan));
}

bool LuaCodecState::pushCompiled(lua_State* L, int cacheIndex, const MessagePlan& plan, int key,
                                 const std::string& source)
{
    // Loading yields a chunk, and running it yields the helper. Failure at either stage leaves one
    // message on the stack, popped after logging. Nothing is cached then, so the next call tries
    // again.
    if (luaL_loadbuffer(L, source.data(), source.size(), "=protobuf.c") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        log("protobuf.c: script helper of %s refused: %s", plan.type->full_name().c_str(), lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    // rawseti pops the value it stores; the copy keeps the helper on the stack for the caller.
    lua_pushvalue(L, -1);
    lua_rawseti(L, cacheIndex, key);
    return true;
}

} // namespace e2d
