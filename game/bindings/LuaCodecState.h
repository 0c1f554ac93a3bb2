#pragma once
// What one "protobuf.c" module instance keeps: the codec with its compiled
// plans, the script strings of every field name, and per message type a
// table from those strings to fields, so that decode and encode never hash a
// name through the descriptor pool or build a key string per call.
//
// The script-side half lives in a cache table that the module's functions
// carry as their second upvalue: its array part holds the interned field
// names (slot = field id + 1), its hash part maps message names to their
// plan as light userdata.

#include "protocol/ProtobufCodec.h"
#include "protocol/WireWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace e2d {

class LuaCodecState {
public:
    // Fields a message constructor takes as arguments; the rest of a larger
    // message are set one by one. Script functions have at most 200 locals.
    static constexpr size_t kConstructorArgs = 160;

    ProtobufCodec& codec() { return _codec; }
    WireWriter& writer() { return _writer; }
    std::vector<int>& encodeScratch() { return _encodeScratch; }

    // Makes the script strings of the plan's field names, once: before a plan
    // is first used, so that types never used cost the script heap nothing.
    // `cacheIndex` is the cache table's stack index.
    void prepare(lua_State* L, int cacheIndex, const MessagePlan& plan)
    {
        if (plan.id >= _names.size() || _names[plan.id].slots.empty())
            makeNames(L, cacheIndex, plan);
    }

    // The message named by the string at `nameIndex`; null if the pool has no
    // such message.
    const MessagePlan* findMessage(lua_State* L, int cacheIndex, int nameIndex);

    // Pushes the message's constructor, made on first use: a script function
    // taking (fill, value of field 0, value of field 1, ...) for the first
    // kConstructorArgs fields and returning the table, with the explicit
    // defaults in place of nil when `fill` is true. A table constructor with
    // constant keys copies a prepared key layout, which is far cheaper than
    // adding the keys one at a time through the C API. False if it cannot be
    // made (nothing pushed).
    bool pushConstructor(lua_State* L, int cacheIndex, const MessagePlan& plan);

    // Small records (MessagePlan::smallRecord) of a repeated field are read up
    // to this many at a time and made into tables by one script call.
    static constexpr size_t kBatchRecords = 16;
    // Pushes the record type's batch maker, made on first use: a script
    // function taking (array, at, n, then kBatchRecords times the values of
    // every field) that stores n new records at array[at + 1 ...], with the
    // explicit defaults in place of nil.
    bool pushRecordBatch(lua_State* L, int cacheIndex, const MessagePlan& plan);

    // Pushes the record type's batch reader, made on first use: a script
    // function taking (array, from, n) and returning true, the array's entry
    // count (when from is 1), then for kBatchRecords records from array[from]
    // on (n of them filled) the record's entry count and field values; or
    // false when a record is not a plain table.
    bool pushRecordReader(lua_State* L, int cacheIndex, const MessagePlan& plan);

    // Fields whose presence the flattener reports as bits of one number (a
    // double holds 53 exactly).
    static constexpr size_t kFlattenerMaskBits = 52;
    // Pushes the message's flattener, made on first use: a script function
    // taking a table and returning the number of its entries, a number whose
    // bit i is set when field i (i < kFlattenerMaskBits) has a value, then the
    // values of the first kConstructorArgs fields in field order (nil when
    // absent).
    bool pushFlattener(lua_State* L, int cacheIndex, const MessagePlan& plan);

    // Pushes the field's name as the interned script string.
    static void pushFieldName(lua_State* L, int cacheIndex, const FieldPlan& field);

    // The field whose name is the script string `name` (as lua_tolstring gives
    // it), or null; the plan must be prepared. Script strings are interned, so equal names share one
    // address and the lookup compares addresses only.
    const FieldPlan* fieldByName(const MessagePlan& plan, const char* name) const
    {
        const NameIndex& index = _names[plan.id];
        for (uint32_t i = hashOf(name) & index.mask;; i = (i + 1) & index.mask) {
            const NameSlot& slot = index.slots[i];
            if (slot.name == name)
                return &plan.fields[slot.field];
            if (slot.name == nullptr)
                return nullptr;
        }
    }

private:
    struct NameSlot {
        const char* name = nullptr;
        uint32_t field = 0;
    };
    struct NameIndex {
        std::vector<NameSlot> slots; // open addressing, at most half full
        uint32_t mask = 0;
    };
    void makeNames(lua_State* L, int cacheIndex, const MessagePlan& plan);
    static bool pushCompiled(lua_State* L, int cacheIndex, const MessagePlan& plan, int key, const std::string& source);
    static uint32_t hashOf(const char* name)
    {
        const uint64_t bits = reinterpret_cast<uintptr_t>(name);
        return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 40);
    }

    ProtobufCodec _codec;
    WireWriter _writer;
    std::vector<int> _encodeScratch;
    std::vector<NameIndex> _names; // by plan id; empty until prepared
};

} // namespace e2d
