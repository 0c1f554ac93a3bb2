#pragma once
// Reads a body straight into script tables by walking its message plan: no
// intermediate message object. Nested messages become tables, repeated fields
// arrays (created with their first element, so absent when empty), unset
// singular fields with an explicit default get it, enums stay numbers and
// values outside a closed enum are dropped, as are unknown fields. A singular
// message field seen twice is merged, as the wire format asks.
//
// Script stack: a message's fields wait in stack slots of their own while
// its bytes are read, which is the fast way. All levels of one decode share
// the stack a native call may use (about 8,000 slots), so a level whose
// fields would take the held slots past kSlotBudget is read straight into
// its table instead, with a few slots whatever its width: a body within the
// codec's limits (16 MiB, nesting 64) never runs out of stack.

#include "protocol/MessagePlan.h"
#include "protocol/WireReader.h"

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace e2d {

class LuaCodecState;

class LuaMessageDecoder {
public:
    // `cacheIndex`: stack index of the module's cache table (field-name strings).
    LuaMessageDecoder(lua_State* L, LuaCodecState& state, int cacheIndex) : _lua(L), _state(state), _cache(cacheIndex)
    {
    }

    // Pushes the table of the body and returns true; on bytes that are
    // truncated, corrupt or nested deeper than the codec allows, returns false
    // with the stack as it was.
    bool decode(const MessagePlan& plan, const uint8_t* data, size_t size);

    // Most stack slots the levels read through slots hold together.
    static constexpr int kSlotBudget = 3000;
    // Another budget for the decodes that follow, so that tests can read
    // every level straight into its table (0); kSlotBudget restores it.
    static void setSlotBudget(int slots);

private:
    enum class Read : uint8_t { kValue, kDropped, kFailed };

    bool readMessage(const MessagePlan& plan, WireReader& in, int depth, uint32_t endTag, bool fill);
    bool readMessageIntoTable(const MessagePlan& plan, WireReader& in, int depth, uint32_t endTag, bool fill);
    Read pushValue(const FieldPlan& f, uint32_t wireType, WireReader& in, bool* zero);
    template <class Store> bool readPackedRun(const FieldPlan& f, WireReader& in, Store store);
    bool readRecord(const MessagePlan& plan, WireReader& in, int depth);
    void merge(const MessagePlan& plan, int dst, int src);
    void fillDefaults(const MessagePlan& plan, int table);
    void pushDefault(const FieldPlan& f);

    lua_State* _lua;
    LuaCodecState& _state;
    int _cache;
    int _stackBase = 0; // the stack top when the decode began
};

} // namespace e2d
