#include "bindings/LuaMessageEncoder.h"

#include "bindings/LuaCodecState.h"
#include "protocol/ProtobufCodec.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace e2d {

namespace lua_message_encoder {
namespace {

const char* typeName(lua_State* L, int index)
{
    return lua_typename(L, lua_type(L, index));
}

// Number of entries of the table, counting every key.
size_t countEntries(lua_State* L, int index)
{
    size_t count = 0;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        lua_pop(L, 1);
        ++count;
    }
    return count;
}

uint32_t wire(WireType t)
{
    return static_cast<uint32_t>(t);
}

// A script call costs more than walking the entries of a record this small.
constexpr size_t kFieldsReadEntryByEntry = 4;

} // namespace
} // namespace lua_message_encoder

using lua_message_encoder::kFieldsReadEntryByEntry;
using lua_message_encoder::typeName;
using lua_message_encoder::wire;

bool LuaMessageEncoder::encode(const MessagePlan& plan, int table)
{
    _path.clear();
    _reason.clear();
    _slots.clear();
    return writeMessage(plan, table, 0);
}

void LuaMessageEncoder::prependPath(const std::string& segment)
{
    if (_path.empty() || _path[0] == '[')
        _path = segment + _path;
    else
        _path = segment + "." + _path;
}

// Tables may hold themselves; the depth bound ends such cycles.
bool LuaMessageEncoder::writeMessage(const MessagePlan& plan, int table, int depth)
{
    if (depth > ProtobufCodec::kMaxDepth) {
        _reason = "messages nested deeper than " + std::to_string(ProtobufCodec::kMaxDepth);
        return false;
    }
    // Every value is kept on the stack until it is written, and a table holds
    // each field name at most once.
    const size_t fieldCount = plan.fields.size();
    if (!lua_checkstack(_lua, static_cast<int>(fieldCount) + 12)) {
        _reason = "out of script stack";
        return false;
    }
    _state.prepare(_lua, _cache, plan);
    const int base = lua_gettop(_lua);

    // The common case in one script call: the message's flattener hands over
    // every field's value and the number of entries, and the values are
    // written as they come, in field-number order. When the fields found do
    // not account for every entry, the table holds something else: what was
    // written is dropped and the table is read entry by entry, which names the
    // culprit. Tables with a metatable, messages with oneofs and small records
    // go that way from the start.
    const bool viaFlattener = plan.oneofCount == 0 && fieldCount > kFieldsReadEntryByEntry;
    if (viaFlattener && lua_getmetatable(_lua, table) == 0) {
        const size_t mark = _out.size();
        if (!_state.pushFlattener(_lua, _cache, plan)) {
            _reason = "internal: no flattener for " + plan.type->full_name();
            return false;
        }
        const int head = static_cast<int>(std::min(fieldCount, LuaCodecState::kConstructorArgs));
        lua_pushvalue(_lua, table);
        lua_call(_lua, 1, head + 2);
        const lua_Number entries = lua_tonumber(_lua, base + 1);
        const uint64_t mask = static_cast<uint64_t>(lua_tonumber(_lua, base + 2));
        const size_t marked = std::min(static_cast<size_t>(head), LuaCodecState::kFlattenerMaskBits);
        int present = 0;
        for (size_t i = 0; i < fieldCount; ++i) {
            if (i < marked && ((mask >> i) & 1) == 0)
                continue;
            const FieldPlan& f = plan.fields[i];
            int value = base + 3 + static_cast<int>(i);
            if (static_cast<int>(i) >= head) {
                LuaCodecState::pushFieldName(_lua, _cache, f);
                lua_rawget(_lua, table);
                value = lua_gettop(_lua);
            }
            const int type = lua_type(_lua, value);
            if (type != LUA_TNIL) {
                ++present;
                if (!writeField(f, value, type, depth)) {
                    prependPath(f.descriptor->name());
                    lua_settop(_lua, base);
                    return false;
                }
            }
            if (static_cast<int>(i) >= head)
                lua_pop(_lua, 1);
        }
        lua_settop(_lua, base);
        if (present == entries)
            return true;
        _out.truncate(mark);
        _path.clear();
    } else if (viaFlattener) {
        lua_pop(_lua, 1); // the metatable
    }

    // This level's part of the scratch: the stack index of each field's value
    // by field index, 0 when the table lacks the field.
    const size_t first = _slots.size();
    _slots.resize(first + fieldCount, 0);
    auto fail = [&] {
        lua_settop(_lua, base);
        _slots.resize(first);
        return false;
    };
    int top = base;
    lua_pushnil(_lua);
    while (lua_next(_lua, table) != 0) {
        // Key at -2, value at -1; the key is never converted in place, which
        // would confuse lua_next.
        if (lua_type(_lua, -2) != LUA_TSTRING) {
            _reason = std::string("field names must be strings, got a ") + typeName(_lua, -2) + " key in " +
                      plan.type->full_name();
            return fail();
        }
        const FieldPlan* f = _state.fieldByName(plan, lua_tolstring(_lua, -2, nullptr));
        if (f == nullptr) {
            size_t length = 0;
            const char* name = lua_tolstring(_lua, -2, &length);
            _reason = "no field '" + std::string(name, length) + "' in " + plan.type->full_name();
            return fail();
        }
        lua_insert(_lua, -2); // the value stays, the key goes back on top for lua_next
        _slots[first + static_cast<size_t>(f - plan.fields.data())] = ++top;
    }
    for (size_t i = 0; i < fieldCount; ++i) {
        const FieldPlan& a = plan.fields[i];
        if (_slots[first + i] == 0 || a.oneof < 0)
            continue;
        for (size_t j = i + 1; j < fieldCount; ++j) {
            const FieldPlan& b = plan.fields[j];
            if (_slots[first + j] != 0 && b.oneof == a.oneof) {
                _reason = "fields '" + a.descriptor->name() + "' and '" + b.descriptor->name() + "' of " +
                          plan.type->full_name() + " are members of one oneof";
                return fail();
            }
        }
    }
    for (size_t i = 0; i < fieldCount; ++i) {
        const int value = _slots[first + i];
        if (value == 0)
            continue;
        const FieldPlan& f = plan.fields[i];
        if (!writeField(f, value, lua_type(_lua, value), depth)) {
            prependPath(f.descriptor->name());
            return fail();
        }
    }
    lua_settop(_lua, base);
    _slots.resize(first);
    return true;
}

bool LuaMessageEncoder::writeField(const FieldPlan& f, int value, int type, int depth)
{
    if (f.repeated)
        return writeRepeated(f, value, depth);
    if (f.kind == FieldKind::kMessage || f.kind == FieldKind::kGroup)
        return writeNested(f, value, depth);
    // The game's fields are mostly int32, int64 and string ones with presence:
    // those are written here, anything else (and any value that needs a refusal) by
    // writeScalar.
    if (f.presence) {
        if (f.kind == FieldKind::kInt32 && type == LUA_TNUMBER) {
            const double d = lua_tonumber(_lua, value);
            if (d >= INT32_MIN && d <= INT32_MAX) {
                const int32_t v = static_cast<int32_t>(d);
                if (v == d) {
                    _out.writeTag(f.number, wire(WireType::kVarint));
                    _out.writeVarint(static_cast<uint64_t>(int64_t(v)));
                    return true;
                }
            }
        } else if (f.kind == FieldKind::kInt64 && type == LUA_TNUMBER) {
            const double d = lua_tonumber(_lua, value);
            // Inside +-2^53 every integral double is exact; beyond, writeScalar.
            if (d >= -9007199254740992.0 && d <= 9007199254740992.0) {
                const int64_t v = static_cast<int64_t>(d);
                if (static_cast<double>(v) == d) {
                    _out.writeTag(f.number, wire(WireType::kVarint));
                    _out.writeVarint(static_cast<uint64_t>(v));
                    return true;
                }
            }
        } else if ((f.kind == FieldKind::kString || f.kind == FieldKind::kBytes) && type == LUA_TSTRING) {
            size_t length = 0;
            const char* s = lua_tolstring(_lua, value, &length);
            _out.writeTag(f.number, wire(WireType::kLengthDelimited));
            _out.writeBytes(s, length);
            return true;
        }
    }
    return writeScalar(f, value, type, true);
}

bool LuaMessageEncoder::writeNested(const FieldPlan& f, int value, int depth)
{
    if (lua_type(_lua, value) != LUA_TTABLE) {
        _reason = std::string("expected a table, got ") + typeName(_lua, value);
        return false;
    }
    if (f.kind == FieldKind::kGroup) {
        _out.writeTag(f.number, wire(WireType::kStartGroup));
        if (!writeMessage(*f.message, value, depth + 1))
            return false;
        _out.writeTag(f.number, wire(WireType::kEndGroup));
        return true;
    }
    _out.writeTag(f.number, wire(WireType::kLengthDelimited));
    const size_t mark = _out.beginLength();
    if (!writeMessage(*f.message, value, depth + 1))
        return false;
    _out.endLength(mark);
    return true;
}

bool LuaMessageEncoder::writeRepeated(const FieldPlan& f, int value, int depth)
{
    if (lua_type(_lua, value) != LUA_TTABLE) {
        _reason = std::string("expected an array, got ") + typeName(_lua, value);
        return false;
    }
    if (f.kind == FieldKind::kMessage && f.message->smallRecord && depth + 1 <= ProtobufCodec::kMaxDepth &&
        writeRecords(f, value, depth))
        return true;
    // A table with other keys than 1..n (a record where a list belongs, or a
    // list with holes) would otherwise lose entries without a word.
    const size_t length = lua_objlen(_lua, value);
    if (lua_message_encoder::countEntries(_lua, value) != length) {
        _reason = "expected an array with the keys 1.." + std::to_string(length) + " only";
        return false;
    }
    const int n = static_cast<int>(length);
    const bool nested = f.kind == FieldKind::kMessage || f.kind == FieldKind::kGroup;
    const bool packed = f.packed && !nested && n > 0;
    size_t mark = 0;
    if (packed) {
        _out.writeTag(f.number, wire(WireType::kLengthDelimited));
        mark = _out.beginLength();
    }
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(_lua, value, i);
        const int element = lua_gettop(_lua);
        const bool ok =
            nested ? writeNested(f, element, depth) : writeScalar(f, element, lua_type(_lua, element), !packed);
        lua_pop(_lua, 1);
        if (!ok) {
            prependPath("[" + std::to_string(i) + "]");
            return false;
        }
    }
    if (packed)
        _out.endLength(mark);
    return true;
}

// An array of small records, many records per script call: the reader
// hands over the array's entry count and, per record, its entry count and
// field values. Returns false, with nothing written, when anything is out of
// the ordinary (not an array, not a table, a metatable, a key that is not a
// field, a value that is refused): the caller then goes record by record and
// names the problem.
bool LuaMessageEncoder::writeRecords(const FieldPlan& f, int array, int depth)
{
    const MessagePlan& plan = *f.message;
    const int width = static_cast<int>(plan.fields.size());
    const int batch = static_cast<int>(LuaCodecState::kBatchRecords);
    const int n = static_cast<int>(lua_objlen(_lua, array));
    if (!lua_checkstack(_lua, 2 + batch * (width + 1) + 8))
        return false;
    _state.prepare(_lua, _cache, plan);
    const int base = lua_gettop(_lua);
    const size_t start = _out.size();
    auto giveUp = [&] {
        lua_settop(_lua, base);
        _out.truncate(start);
        _path.clear();
        _reason.clear();
        return false;
    };
    for (int from = 1; from <= n || from == 1; from += batch) {
        const int count = std::min(batch, n - from + 1);
        if (!_state.pushRecordReader(_lua, _cache, plan))
            return giveUp();
        lua_pushvalue(_lua, array);
        lua_pushnumber(_lua, from);
        lua_pushnumber(_lua, count);
        lua_call(_lua, 3, 2 + batch * (width + 1));
        // Results: ok, entries of the array (first call only), then per record
        // its entry count and values.
        if (!lua_toboolean(_lua, base + 1) || (from == 1 && lua_tonumber(_lua, base + 2) != n))
            return giveUp();
        for (int r = 0; r < count; ++r) {
            const int record = base + 3 + r * (width + 1);
            _out.writeTag(f.number, wire(WireType::kLengthDelimited));
            const size_t mark = _out.beginLength();
            int present = 0;
            for (int i = 0; i < width; ++i) {
                const int type = lua_type(_lua, record + 1 + i);
                if (type == LUA_TNIL)
                    continue;
                ++present;
                if (!writeField(plan.fields[static_cast<size_t>(i)], record + 1 + i, type, depth + 1))
                    return giveUp();
            }
            if (present != lua_tonumber(_lua, record))
                return giveUp();
            _out.endLength(mark);
        }
        lua_settop(_lua, base);
    }
    return true;
}

bool LuaMessageEncoder::readInteger(int index, int type, double lo, double hi, double* out)
{
    if (type != LUA_TNUMBER) {
        _reason = std::string("expected an integer, got ") + lua_typename(_lua, type);
        return false;
    }
    const double d = lua_tonumber(_lua, index);
    // In range first: the cast back is then exact for integers only.
    if (!(d >= lo && d <= hi) ||
        (hi < 4294967296.0 ? static_cast<double>(static_cast<int64_t>(d)) != d : std::floor(d) != d)) {
        _reason = "number " + std::to_string(d) + " is not an integer in the field's range";
        return false;
    }
    *out = d;
    return true;
}

// 64-bit values: an integral number inside the range, or a decimal string
// (an optional sign, then digits only).
bool LuaMessageEncoder::readWide(int index, int type, bool isUnsigned, uint64_t* bits)
{
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(_lua, index, &length);
        const std::string s(text, length);
        // strtoll and strtoull skip leading blanks, and strtoull negates a
        // leading '-' instead of refusing it: both are ruled out first.
        bool ok = !s.empty() && s.size() == std::strlen(s.c_str()) &&
                  (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '+' || (!isUnsigned && s[0] == '-'));
        char* end = nullptr;
        errno = 0;
        if (ok && isUnsigned)
            *bits = std::strtoull(s.c_str(), &end, 10);
        else if (ok)
            *bits = static_cast<uint64_t>(std::strtoll(s.c_str(), &end, 10));
        if (!ok || errno != 0 || end != s.c_str() + s.size()) {
            _reason = "string '" + s + "' is not a decimal integer in the field's range";
            return false;
        }
        return true;
    }
    // 2^63 and 2^64 are exact doubles; the ranges stop just below them.
    double d = 0;
    if (!readInteger(index, type, isUnsigned ? 0.0 : -9223372036854775808.0,
                     isUnsigned ? 18446744073709549568.0 : 9223372036854774784.0, &d))
        return false;
    *bits = isUnsigned ? static_cast<uint64_t>(d) : static_cast<uint64_t>(static_cast<int64_t>(d));
    return true;
}

bool LuaMessageEncoder::readEnum(const FieldPlan& f, int index, int type, int32_t* out)
{
    const google::protobuf::EnumDescriptor* values = f.enumValues->type;
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(_lua, index, &length);
        const google::protobuf::EnumValueDescriptor* value = values->FindValueByName(std::string(text, length));
        if (value == nullptr) {
            _reason = "'" + std::string(text, length) + "' is no value of " + values->full_name();
            return false;
        }
        *out = value->number();
        return true;
    }
    double d = 0;
    if (!readInteger(index, type, INT32_MIN, INT32_MAX, &d))
        return false;
    *out = static_cast<int32_t>(d);
    if (f.closedEnum && !f.enumValues->contains(*out)) {
        _reason = std::to_string(*out) + " is no value of " + values->full_name();
        return false;
    }
    return true;
}

bool LuaMessageEncoder::writeScalar(const FieldPlan& f, int value, int type, bool tagged)
{
    const bool skipZero = !f.presence && !f.repeated;
    auto tag = [&](WireType t) {
        if (tagged)
            _out.writeTag(f.number, wire(t));
    };
    switch (f.kind) {
    case FieldKind::kInt32:
    case FieldKind::kSInt32:
    case FieldKind::kSFixed32: {
        double d = 0;
        if (!readInteger(value, type, INT32_MIN, INT32_MAX, &d))
            return false;
        const int32_t v = static_cast<int32_t>(d);
        if (skipZero && v == 0)
            return true;
        if (f.kind == FieldKind::kSFixed32) {
            tag(WireType::kFixed32);
            _out.writeFixed32(static_cast<uint32_t>(v));
        } else {
            tag(WireType::kVarint);
            // Negative int32 values take ten bytes on the wire, sign-extended.
            _out.writeVarint(f.kind == FieldKind::kSInt32 ? WireWriter::zigZag32(v)
                                                          : static_cast<uint64_t>(int64_t(v)));
        }
        return true;
    }
    case FieldKind::kUInt32:
    case FieldKind::kFixed32: {
        double d = 0;
        if (!readInteger(value, type, 0, UINT32_MAX, &d))
            return false;
        const uint32_t v = static_cast<uint32_t>(d);
        if (skipZero && v == 0)
            return true;
        if (f.kind == FieldKind::kFixed32) {
            tag(WireType::kFixed32);
            _out.writeFixed32(v);
        } else {
            tag(WireType::kVarint);
            _out.writeVarint(v);
        }
        return true;
    }
    case FieldKind::kInt64:
    case FieldKind::kSInt64:
    case FieldKind::kSFixed64:
    case FieldKind::kUInt64:
    case FieldKind::kFixed64: {
        uint64_t bits = 0;
        if (!readWide(value, type, f.kind == FieldKind::kUInt64 || f.kind == FieldKind::kFixed64, &bits))
            return false;
        if (skipZero && bits == 0)
            return true;
        if (f.kind == FieldKind::kSFixed64 || f.kind == FieldKind::kFixed64) {
            tag(WireType::kFixed64);
            _out.writeFixed64(bits);
        } else {
            tag(WireType::kVarint);
            _out.writeVarint(f.kind == FieldKind::kSInt64 ? WireWriter::zigZag64(static_cast<int64_t>(bits)) : bits);
        }
        return true;
    }
    case FieldKind::kFloat:
    case FieldKind::kDouble: {
        if (type != LUA_TNUMBER) {
            _reason = std::string("expected a number, got ") + lua_typename(_lua, type);
            return false;
        }
        const double d = lua_tonumber(_lua, value);
        if (f.kind == FieldKind::kDouble) {
            uint64_t bits;
            std::memcpy(&bits, &d, 8);
            if (skipZero && bits == 0)
                return true;
            tag(WireType::kFixed64);
            _out.writeFixed64(bits);
            return true;
        }
        // Narrowing a finite double beyond the float range is undefined.
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
            _reason = "number " + std::to_string(d) + " is outside the float range";
            return false;
        }
        const float x = static_cast<float>(d);
        uint32_t bits;
        std::memcpy(&bits, &x, 4);
        if (skipZero && bits == 0)
            return true;
        tag(WireType::kFixed32);
        _out.writeFixed32(bits);
        return true;
    }
    case FieldKind::kBool: {
        if (type != LUA_TBOOLEAN) {
            _reason = std::string("expected a boolean, got ") + lua_typename(_lua, type);
            return false;
        }
        const bool v = lua_toboolean(_lua, value) != 0;
        if (skipZero && !v)
            return true;
        tag(WireType::kVarint);
        _out.writeVarint(v ? 1 : 0);
        return true;
    }
    case FieldKind::kEnum: {
        int32_t v = 0;
        if (!readEnum(f, value, type, &v))
            return false;
        if (skipZero && v == 0)
            return true;
        tag(WireType::kVarint);
        _out.writeVarint(static_cast<uint64_t>(int64_t(v)));
        return true;
    }
    case FieldKind::kString:
    case FieldKind::kBytes: {
        if (type != LUA_TSTRING) {
            _reason = std::string("expected a string, got ") + lua_typename(_lua, type);
            return false;
        }
        size_t length = 0;
        const char* s = lua_tolstring(_lua, value, &length);
        if (skipZero && length == 0)
            return true;
        tag(WireType::kLengthDelimited);
        _out.writeBytes(s, length);
        return true;
    }
    case FieldKind::kMessage:
    case FieldKind::kGroup:
        break;
    }
    return false;
}

} // namespace e2d
