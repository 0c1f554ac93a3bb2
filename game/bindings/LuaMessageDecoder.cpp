#include "bindings/LuaMessageDecoder.h"

#include "bindings/LuaCodecState.h"
#include "protocol/ProtobufCodec.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace e2d {

namespace lua_message_decoder {
namespace {

int s_slotBudget = LuaMessageDecoder::kSlotBudget;

// 64-bit integers travel as numbers while a double holds them exactly.
constexpr int64_t kExactDoubleLimit = int64_t(1) << 53;

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(const uint8_t* s, size_t n)
{
    size_t i = 0;
    while (i < n) {
        const uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (n - i <= extra || s[i + 1] < lo || s[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

// Beyond 2^53 a double would round: such values travel as decimal text.
__attribute__((noinline)) void pushWideText(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
}

inline void pushInt64(lua_State* L, int64_t v)
{
    if (v >= -kExactDoubleLimit && v <= kExactDoubleLimit)
        lua_pushnumber(L, static_cast<lua_Number>(v));
    else
        pushWideText(L, std::to_string(v));
}

inline void pushUInt64(lua_State* L, uint64_t v)
{
    if (v <= static_cast<uint64_t>(kExactDoubleLimit))
        lua_pushnumber(L, static_cast<lua_Number>(v));
    else
        pushWideText(L, std::to_string(v));
}

// What the next tag of a message holds.
enum class Next : uint8_t { kField, kSkipped, kEnd, kFailed };

// Reads the next tag and finds its field. A known number with the wrong wire
// type is an unknown field, unless it is a packed run of a packable field;
// unknown fields are skipped. kEnd is the group's end tag `endTag`.
inline Next nextField(const MessagePlan& plan, WireReader& in, int depth, uint32_t endTag, uint32_t* tag,
                      const FieldPlan** field, bool* packedRun)
{
    if (!in.readTag(tag))
        return Next::kFailed;
    const uint32_t wireType = *tag & 7;
    if (wireType == static_cast<uint32_t>(WireType::kEndGroup))
        return *tag == endTag ? Next::kEnd : Next::kFailed;
    const FieldPlan* f = plan.find(*tag >> 3);
    *packedRun = false;
    if (f != nullptr && wireType != static_cast<uint32_t>(f->wireType)) {
        *packedRun = f->packable && wireType == static_cast<uint32_t>(WireType::kLengthDelimited);
        if (!*packedRun)
            f = nullptr;
    }
    if (f == nullptr)
        return in.skipField(*tag, depth, ProtobufCodec::kMaxDepth) ? Next::kSkipped : Next::kFailed;
    *field = f;
    return Next::kField;
}

// Where a nested message or group field's own fields are read from: a
// message's length-delimited bytes (held in `payload`), or `in` itself up to
// the group's end tag (`*nestedEnd`). Null when the bytes are bad or the
// nesting too deep.
inline WireReader* openNested(const FieldPlan& f, uint32_t tag, int depth, WireReader& in, WireReader& payload,
                              uint32_t* nestedEnd)
{
    if (depth + 1 > ProtobufCodec::kMaxDepth)
        return nullptr;
    *nestedEnd = 0;
    if (f.kind == FieldKind::kGroup) {
        *nestedEnd = tag + 1;
        return &in;
    }
    const uint8_t* bytes = nullptr;
    uint32_t length = 0;
    if (!in.readBytes(&bytes, &length))
        return nullptr;
    payload = WireReader(bytes, bytes + length);
    return &payload;
}

} // namespace
} // namespace lua_message_decoder

// Pushes the field's value read from the wire; `zero` tells whether it is
// the type's zero (an unset value for fields without presence).
inline LuaMessageDecoder::Read LuaMessageDecoder::pushValue(const FieldPlan& f, uint32_t wireType, WireReader& in,
                                                            bool* zero)
{
    switch (static_cast<WireType>(wireType)) {
    case WireType::kVarint: {
        uint64_t v = 0;
        if (!in.readVarint(&v))
            return Read::kFailed;
        *zero = v == 0;
        switch (f.kind) {
        case FieldKind::kInt32: {
            const int32_t x = static_cast<int32_t>(v);
            *zero = x == 0;
            lua_pushnumber(_lua, x);
            break;
        }
        case FieldKind::kUInt32:
            *zero = static_cast<uint32_t>(v) == 0;
            lua_pushnumber(_lua, static_cast<uint32_t>(v));
            break;
        case FieldKind::kSInt32: {
            const int32_t x = WireReader::zigZag32(static_cast<uint32_t>(v));
            *zero = x == 0;
            lua_pushnumber(_lua, x);
            break;
        }
        case FieldKind::kInt64:
            lua_message_decoder::pushInt64(_lua, static_cast<int64_t>(v));
            break;
        case FieldKind::kSInt64:
            lua_message_decoder::pushInt64(_lua, WireReader::zigZag64(v));
            break;
        case FieldKind::kUInt64:
            lua_message_decoder::pushUInt64(_lua, v);
            break;
        case FieldKind::kBool:
            lua_pushboolean(_lua, v != 0);
            break;
        case FieldKind::kEnum: {
            const int32_t number = static_cast<int32_t>(v);
            if (f.closedEnum && !f.enumValues->contains(number))
                return Read::kDropped;
            *zero = number == 0;
            lua_pushnumber(_lua, number);
            break;
        }
        default:
            return Read::kFailed;
        }
        return Read::kValue;
    }
    case WireType::kFixed32: {
        uint32_t v = 0;
        if (!in.readFixed32(&v))
            return Read::kFailed;
        *zero = v == 0; // for floats: +0.0 only, as the runtime compares bits
        if (f.kind == FieldKind::kFloat) {
            float x;
            std::memcpy(&x, &v, 4);
            lua_pushnumber(_lua, x);
        } else {
            lua_pushnumber(_lua, f.kind == FieldKind::kSFixed32 ? static_cast<double>(static_cast<int32_t>(v)) : v);
        }
        return Read::kValue;
    }
    case WireType::kFixed64: {
        uint64_t v = 0;
        if (!in.readFixed64(&v))
            return Read::kFailed;
        *zero = v == 0;
        if (f.kind == FieldKind::kDouble) {
            double x;
            std::memcpy(&x, &v, 8);
            lua_pushnumber(_lua, x);
        } else if (f.kind == FieldKind::kSFixed64) {
            lua_message_decoder::pushInt64(_lua, static_cast<int64_t>(v));
        } else {
            lua_message_decoder::pushUInt64(_lua, v);
        }
        return Read::kValue;
    }
    case WireType::kLengthDelimited: {
        const uint8_t* text = nullptr;
        uint32_t length = 0;
        if (!in.readBytes(&text, &length))
            return Read::kFailed;
        if (f.checkUtf8 && !lua_message_decoder::isUtf8(text, length))
            return Read::kFailed;
        *zero = length == 0;
        lua_pushlstring(_lua, reinterpret_cast<const char*>(text), length);
        return Read::kValue;
    }
    default:
        return Read::kFailed;
    }
}

// Reads a packed run of a repeated field's values, handing each kept one, on
// top of the stack, to `store`.
template <class Store> bool LuaMessageDecoder::readPackedRun(const FieldPlan& f, WireReader& in, Store store)
{
    const uint8_t* run = nullptr;
    uint32_t length = 0;
    if (!in.readBytes(&run, &length))
        return false;
    WireReader elements(run, run + length);
    while (!elements.atEnd()) {
        bool zero = false;
        const Read r = pushValue(f, static_cast<uint32_t>(f.wireType), elements, &zero);
        if (r == Read::kFailed)
            return false;
        if (r == Read::kValue)
            store();
    }
    return true;
}

void LuaMessageDecoder::setSlotBudget(int slots)
{
    lua_message_decoder::s_slotBudget = slots;
}

bool LuaMessageDecoder::decode(const MessagePlan& plan, const uint8_t* data, size_t size)
{
    const int base = lua_gettop(_lua);
    if (!lua_checkstack(_lua, 8))
        return false;
    _stackBase = base;
    // A stack slot is reached faster than an upvalue, and every key comes
    // from the cache.
    lua_pushvalue(_lua, _cache);
    _cache = base + 1;
    WireReader in(data, data + size);
    if (!readMessage(plan, in, 0, 0, true)) {
        lua_settop(_lua, base);
        return false;
    }
    lua_remove(_lua, base + 1);
    return true;
}

// Pushes the message's table. While the bytes are read, each field's value
// waits in a stack slot of its own (nil while unset; a repeated field's array
// fills in place); at the end the message's constructor turns the slots into
// the table in one go, and fields past its argument limit are added one by
// one. `endTag` is 0 for a length-delimited message (it ends with its bytes)
// and the end tag for a group. `fill` false leaves the defaults out, for a
// later occurrence that is merged into the first.
bool LuaMessageDecoder::readMessage(const MessagePlan& plan, WireReader& in, int depth, uint32_t endTag, bool fill)
{
    const size_t n = plan.fields.size();
    // The slots this level would add, with the batch of small records and
    // the calls' own: past the budget the level goes straight to its table.
    if (lua_gettop(_lua) - _stackBase + static_cast<int>(n) + 12 > lua_message_decoder::s_slotBudget)
        return readMessageIntoTable(plan, in, depth, endTag, fill);
    const size_t head = std::min(n, LuaCodecState::kConstructorArgs);
    const int tail = static_cast<int>(n - head);
    if (!lua_checkstack(_lua, static_cast<int>(n) + 12))
        return false;
    _state.prepare(_lua, _cache, plan);
    const int base = lua_gettop(_lua);
    if (tail > 0)
        lua_settop(_lua, base + tail);
    if (!_state.pushConstructor(_lua, _cache, plan))
        return false;
    lua_pushboolean(_lua, fill);
    // The head slots come into being as the fields arrive: bodies list their
    // fields in number order, so most values are pushed straight into place.
    // Slots below `filled` exist; the stack top is the last of them.
    const int headBase = base + tail + 3;
    const int headCount = static_cast<int>(head);
    int filled = 0;
    auto indexOf = [&](const FieldPlan& f) { return static_cast<int>(&f - plan.fields.data()); };
    auto slotOf = [&](const FieldPlan& f) {
        const int i = indexOf(f);
        return i < headCount ? headBase + i : base + 1 + (i - headCount);
    };
    auto materialize = [&](int i) {
        if (i < headCount && i >= filled) {
            lua_settop(_lua, headBase + i);
            filled = i + 1;
        }
    };
    auto clearOneof = [&](const FieldPlan& f) {
        materialize(headCount - 1);
        for (const FieldPlan& other : plan.fields) {
            if (other.oneof == f.oneof && &other != &f) {
                lua_pushnil(_lua);
                lua_replace(_lua, slotOf(other));
            }
        }
    };
    const FieldPlan* array = nullptr; // the repeated field last appended to
    int count = 0;                    // and its length
    auto openArray = [&](const FieldPlan& f) {
        if (array == &f)
            return;
        if (array != nullptr)
            array->arrayHint = static_cast<uint32_t>(count);
        array = &f;
        const int slot = slotOf(f);
        if (lua_type(_lua, slot) == LUA_TTABLE) {
            // The field came before, with other fields in between.
            count = static_cast<int>(lua_objlen(_lua, slot));
            return;
        }
        lua_createtable(_lua, static_cast<int>(f.arrayHint), 0);
        lua_replace(_lua, slot);
        count = 0;
    };
    // A run of small records of one repeated field waits on the stack above
    // the slots, their maker first, and becomes tables in one call when the
    // run ends or the batch is full.
    const FieldPlan* batchField = nullptr;
    int batchBase = 0;
    int batched = 0;
    auto flush = [&] {
        if (batchField == nullptr)
            return;
        lua_pushnumber(_lua, batched);
        lua_replace(_lua, batchBase + 3);
        lua_call(_lua, 3 + batched * static_cast<int>(batchField->message->fields.size()), 0);
        batchField = nullptr;
    };
    bool ended = endTag == 0;

    while (!in.atEnd()) {
        uint32_t tag = 0;
        const FieldPlan* f = nullptr;
        bool packedRun = false;
        const lua_message_decoder::Next next =
            lua_message_decoder::nextField(plan, in, depth, endTag, &tag, &f, &packedRun);
        if (next == lua_message_decoder::Next::kFailed)
            return false;
        if (next == lua_message_decoder::Next::kSkipped)
            continue;
        if (next == lua_message_decoder::Next::kEnd) {
            ended = true;
            break;
        }
        const uint32_t wireType = tag & 7;
        if (f != batchField)
            flush();

        if (packedRun || f->repeated || f->kind == FieldKind::kMessage || f->kind == FieldKind::kGroup)
            materialize(indexOf(*f));

        if (packedRun) {
            if (!readPackedRun(*f, in, [&] {
                    openArray(*f);
                    lua_rawseti(_lua, slotOf(*f), ++count);
                }))
                return false;
            continue;
        }

        if (f->kind == FieldKind::kMessage || f->kind == FieldKind::kGroup) {
            WireReader payload(nullptr, nullptr);
            uint32_t nestedEnd = 0;
            WireReader* nested = lua_message_decoder::openNested(*f, tag, depth, in, payload, &nestedEnd);
            if (nested == nullptr)
                return false;
            WireReader& source = *nested;
            const int slot = slotOf(*f);
            if (f->repeated) {
                openArray(*f);
                if (f->message->smallRecord && f->kind == FieldKind::kMessage) {
                    const int width = static_cast<int>(f->message->fields.size());
                    if (batchField == nullptr) {
                        if (!lua_checkstack(_lua, 4 + static_cast<int>(LuaCodecState::kBatchRecords) * width) ||
                            !_state.pushRecordBatch(_lua, _cache, *f->message))
                            return false;
                        _state.prepare(_lua, _cache, *f->message);
                        batchBase = lua_gettop(_lua);
                        lua_pushvalue(_lua, slot);
                        lua_pushnumber(_lua, count);
                        lua_pushnil(_lua); // the count, known at the flush
                        batchField = f;
                        batched = 0;
                    }
                    if (!readRecord(*f->message, source, depth + 1))
                        return false;
                    ++count;
                    if (++batched == static_cast<int>(LuaCodecState::kBatchRecords))
                        flush();
                    continue;
                }
                if (!readMessage(*f->message, source, depth + 1, nestedEnd, true))
                    return false;
                lua_rawseti(_lua, slot, ++count);
                continue;
            }
            if (f->oneof >= 0)
                clearOneof(*f);
            const bool again = lua_type(_lua, slot) == LUA_TTABLE;
            if (!readMessage(*f->message, source, depth + 1, nestedEnd, fill && !again))
                return false;
            if (again) {
                merge(*f->message, slot, lua_gettop(_lua));
                lua_pop(_lua, 1);
            } else {
                lua_replace(_lua, slot);
            }
            continue;
        }

        if (f->oneof >= 0)
            clearOneof(*f);
        const int i = indexOf(*f);
        const bool inPlace = i < headCount && i >= filled && !f->repeated;
        if (inPlace && i > filled) {
            lua_settop(_lua, headBase + i - 1); // the fields in between stay nil
            filled = i;
        }
        bool zero = false;
        const Read r = pushValue(*f, wireType, in, &zero);
        if (r == Read::kFailed)
            return false;
        if (r == Read::kDropped)
            continue;
        if (f->repeated) {
            openArray(*f);
            lua_rawseti(_lua, slotOf(*f), ++count);
            continue;
        }
        if (zero && !f->presence) {
            lua_pop(_lua, 1);
            lua_pushnil(_lua); // such a field reads back as unset
        }
        if (inPlace)
            filled = i + 1;
        else
            lua_replace(_lua, slotOf(*f));
    }
    if (!ended)
        return false;
    flush();
    if (array != nullptr)
        array->arrayHint = static_cast<uint32_t>(count);
    materialize(headCount - 1);

    lua_call(_lua, static_cast<int>(head) + 1, 1);
    if (tail > 0) {
        const int table = lua_gettop(_lua);
        for (size_t i = head; i < n; ++i) {
            const FieldPlan& f = plan.fields[i];
            const int slot = base + 1 + static_cast<int>(i - head);
            const bool unset = lua_isnil(_lua, slot);
            if (unset && (!fill || f.defaultShape == FieldPlan::DefaultShape::kNone))
                continue;
            LuaCodecState::pushFieldName(_lua, _cache, f);
            if (unset)
                pushDefault(f);
            else
                lua_pushvalue(_lua, slot);
            lua_rawset(_lua, table);
        }
        lua_replace(_lua, base + 1);
        lua_settop(_lua, base + 1);
    }
    return true;
}

// The same reading as readMessage with a handful of stack slots whatever the
// message's width: the table is made first and every value is stored into it
// under its field name as it arrives.
bool LuaMessageDecoder::readMessageIntoTable(const MessagePlan& plan, WireReader& in, int depth, uint32_t endTag,
                                             bool fill)
{
    if (!lua_checkstack(_lua, 12))
        return false;
    _state.prepare(_lua, _cache, plan);
    lua_createtable(_lua, 0, static_cast<int>(std::min<size_t>(plan.fields.size(), 64)));
    const int table = lua_gettop(_lua);
    auto clearOneof = [&](const FieldPlan& f) {
        for (const FieldPlan& other : plan.fields) {
            if (other.oneof == f.oneof && &other != &f) {
                LuaCodecState::pushFieldName(_lua, _cache, other);
                lua_pushnil(_lua);
                lua_rawset(_lua, table);
            }
        }
    };
    // Appends the value on top of the stack to the field's array, made with
    // its first element.
    auto append = [&](const FieldPlan& f) {
        const int value = lua_gettop(_lua);
        LuaCodecState::pushFieldName(_lua, _cache, f);
        lua_rawget(_lua, table);
        if (lua_type(_lua, -1) != LUA_TTABLE) {
            lua_pop(_lua, 1);
            lua_createtable(_lua, static_cast<int>(f.arrayHint), 0);
            LuaCodecState::pushFieldName(_lua, _cache, f);
            lua_pushvalue(_lua, -2);
            lua_rawset(_lua, table);
        }
        lua_pushvalue(_lua, value);
        lua_rawseti(_lua, -2, static_cast<int>(lua_objlen(_lua, -2)) + 1);
        lua_settop(_lua, value - 1);
    };
    bool ended = endTag == 0;
    while (!in.atEnd()) {
        uint32_t tag = 0;
        const FieldPlan* f = nullptr;
        bool packedRun = false;
        const lua_message_decoder::Next next =
            lua_message_decoder::nextField(plan, in, depth, endTag, &tag, &f, &packedRun);
        if (next == lua_message_decoder::Next::kFailed)
            return false;
        if (next == lua_message_decoder::Next::kSkipped)
            continue;
        if (next == lua_message_decoder::Next::kEnd) {
            ended = true;
            break;
        }
        const uint32_t wireType = tag & 7;
        if (packedRun) {
            if (!readPackedRun(*f, in, [&] { append(*f); }))
                return false;
            continue;
        }
        if (f->kind == FieldKind::kMessage || f->kind == FieldKind::kGroup) {
            WireReader payload(nullptr, nullptr);
            uint32_t nestedEnd = 0;
            WireReader* nested = lua_message_decoder::openNested(*f, tag, depth, in, payload, &nestedEnd);
            if (nested == nullptr)
                return false;
            WireReader& source = *nested;
            if (f->repeated) {
                if (!readMessage(*f->message, source, depth + 1, nestedEnd, true))
                    return false;
                append(*f);
                continue;
            }
            if (f->oneof >= 0)
                clearOneof(*f);
            LuaCodecState::pushFieldName(_lua, _cache, *f);
            lua_rawget(_lua, table);
            const bool again = lua_type(_lua, -1) == LUA_TTABLE;
            const int old = lua_gettop(_lua);
            if (!readMessage(*f->message, source, depth + 1, nestedEnd, fill && !again))
                return false;
            if (again) {
                merge(*f->message, old, lua_gettop(_lua));
            } else {
                LuaCodecState::pushFieldName(_lua, _cache, *f);
                lua_pushvalue(_lua, -2);
                lua_rawset(_lua, table);
            }
            lua_settop(_lua, old - 1);
            continue;
        }
        if (f->oneof >= 0)
            clearOneof(*f);
        bool zero = false;
        const Read r = pushValue(*f, wireType, in, &zero);
        if (r == Read::kFailed)
            return false;
        if (r == Read::kDropped)
            continue;
        if (f->repeated) {
            append(*f);
            continue;
        }
        if (zero && !f->presence) {
            lua_pop(_lua, 1);
            lua_pushnil(_lua); // such a field reads back as unset
        }
        LuaCodecState::pushFieldName(_lua, _cache, *f);
        lua_insert(_lua, -2);
        lua_rawset(_lua, table);
    }
    if (!ended)
        return false;
    if (fill) {
        for (const FieldPlan& f : plan.fields) {
            if (f.defaultShape == FieldPlan::DefaultShape::kNone)
                continue;
            LuaCodecState::pushFieldName(_lua, _cache, f);
            lua_rawget(_lua, table);
            const bool unset = lua_isnil(_lua, -1);
            lua_pop(_lua, 1);
            if (!unset)
                continue;
            LuaCodecState::pushFieldName(_lua, _cache, f);
            pushDefault(f);
            lua_rawset(_lua, table);
        }
    }
    lua_settop(_lua, table);
    return true;
}

// Pushes the values of a small record's fields (nil when unset) in field
// order, for the batch maker.
bool LuaMessageDecoder::readRecord(const MessagePlan& plan, WireReader& in, int depth)
{
    const int base = lua_gettop(_lua);
    int filled = 0;
    while (!in.atEnd()) {
        uint32_t tag = 0;
        if (!in.readTag(&tag))
            return false;
        const uint32_t wireType = tag & 7;
        if (wireType == static_cast<uint32_t>(WireType::kEndGroup))
            return false; // a length-delimited record holds no end of group
        const FieldPlan* f = plan.find(tag >> 3);
        if (f == nullptr || wireType != static_cast<uint32_t>(f->wireType)) {
            if (!in.skipField(tag, depth, ProtobufCodec::kMaxDepth))
                return false;
            continue;
        }
        const int i = static_cast<int>(f - plan.fields.data());
        const bool inPlace = i >= filled;
        if (inPlace && i > filled) {
            lua_settop(_lua, base + i);
            filled = i;
        }
        bool zero = false;
        const Read r = pushValue(*f, wireType, in, &zero);
        if (r == Read::kFailed)
            return false;
        if (r == Read::kDropped)
            continue;
        if (zero && !f->presence) {
            lua_pop(_lua, 1);
            lua_pushnil(_lua);
        }
        if (inPlace)
            filled = i + 1;
        else
            lua_replace(_lua, base + 1 + i);
    }
    lua_settop(_lua, base + static_cast<int>(plan.fields.size()));
    return true;
}

// Folds a later occurrence of a singular message field (read without
// defaults) into the first: scalars are replaced, arrays appended, nested
// messages merged the same way.
void LuaMessageDecoder::merge(const MessagePlan& plan, int dst, int src)
{
    lua_checkstack(_lua, 8);
    for (const FieldPlan& f : plan.fields) {
        LuaCodecState::pushFieldName(_lua, _cache, f);
        lua_rawget(_lua, src);
        if (lua_isnil(_lua, -1)) {
            lua_pop(_lua, 1);
            continue;
        }
        const int value = lua_gettop(_lua);
        if (f.oneof >= 0) {
            for (const FieldPlan& other : plan.fields) {
                if (other.oneof == f.oneof && &other != &f) {
                    LuaCodecState::pushFieldName(_lua, _cache, other);
                    lua_pushnil(_lua);
                    lua_rawset(_lua, dst);
                }
            }
        }
        LuaCodecState::pushFieldName(_lua, _cache, f);
        lua_rawget(_lua, dst);
        const int old = lua_gettop(_lua);
        const bool both = lua_type(_lua, old) == LUA_TTABLE;
        if (f.repeated && both) {
            const int length = static_cast<int>(lua_objlen(_lua, old));
            const int more = static_cast<int>(lua_objlen(_lua, value));
            for (int k = 1; k <= more; ++k) {
                lua_rawgeti(_lua, value, k);
                lua_rawseti(_lua, old, length + k);
            }
        } else if (!f.repeated && f.message != nullptr && both) {
            merge(*f.message, old, value);
        } else {
            if (!f.repeated && f.message != nullptr)
                fillDefaults(*f.message, value);
            LuaCodecState::pushFieldName(_lua, _cache, f);
            lua_pushvalue(_lua, value);
            lua_rawset(_lua, dst);
        }
        lua_settop(_lua, value - 1);
    }
}

// Gives a message read without defaults (and its singular nested messages)
// the defaults of the fields it lacks.
void LuaMessageDecoder::fillDefaults(const MessagePlan& plan, int table)
{
    lua_checkstack(_lua, 6);
    for (const FieldPlan& f : plan.fields) {
        const bool nested = !f.repeated && f.message != nullptr;
        if (!nested && f.defaultShape == FieldPlan::DefaultShape::kNone)
            continue;
        LuaCodecState::pushFieldName(_lua, _cache, f);
        lua_rawget(_lua, table);
        if (nested && lua_type(_lua, -1) == LUA_TTABLE) {
            fillDefaults(*f.message, lua_gettop(_lua));
        } else if (!nested && lua_isnil(_lua, -1)) {
            LuaCodecState::pushFieldName(_lua, _cache, f);
            pushDefault(f);
            lua_rawset(_lua, table);
        }
        lua_pop(_lua, 1);
    }
}

void LuaMessageDecoder::pushDefault(const FieldPlan& f)
{
    switch (f.defaultShape) {
    case FieldPlan::DefaultShape::kNumber:
        lua_pushnumber(_lua, f.defaultNumber);
        return;
    case FieldPlan::DefaultShape::kBool:
        lua_pushboolean(_lua, f.defaultBool);
        return;
    case FieldPlan::DefaultShape::kText:
        lua_pushlstring(_lua, f.defaultText->data(), f.defaultText->size());
        return;
    case FieldPlan::DefaultShape::kNone:
        lua_pushnil(_lua);
        return;
    }
}

} // namespace e2d
