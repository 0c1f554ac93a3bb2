#pragma once
// Writes a script table as a body by walking its message plan: the table's
// entries are checked against the plan, then written in field-number order
// (the order the generated classes write), nested messages with their length
// patched in once known. Each value must have its field's own type; 64-bit
// fields also take decimal strings, enums also take value names.

#include "bindings/LuaCodecState.h"
#include "protocol/MessagePlan.h"
#include "protocol/WireWriter.h"

#include <string>
#include <vector>

struct lua_State;

namespace e2d {

class LuaMessageEncoder {
public:
    // `cacheIndex`: stack index of the module's cache table.
    LuaMessageEncoder(lua_State* L, LuaCodecState& state, int cacheIndex)
        : _lua(L), _state(state), _cache(cacheIndex), _out(state.writer()), _slots(state.encodeScratch())
    {
    }

    // Appends the body of the table at stack index `table` to the state's
    // writer. On failure returns false; path() names the offending field ("list[2].name",
    // empty for the top table) and reason() says what is wrong with it.
    bool encode(const MessagePlan& plan, int table);
    const std::string& path() const { return _path; }
    const std::string& reason() const { return _reason; }

private:
    bool writeMessage(const MessagePlan& plan, int table, int depth);
    // `type` is the value's script type (lua_type), known to the caller.
    bool writeField(const FieldPlan& f, int value, int type, int depth);
    bool writeRepeated(const FieldPlan& f, int value, int depth);
    bool writeNested(const FieldPlan& f, int value, int depth);
    bool writeRecords(const FieldPlan& f, int array, int depth);
    // Converts the value and writes it, with its tag unless `tagged` is false
    // (elements of a packed run). A proto3 scalar at zero is left out.
    bool writeScalar(const FieldPlan& f, int value, int type, bool tagged);
    bool readInteger(int index, int type, double lo, double hi, double* out);
    bool readWide(int index, int type, bool isUnsigned, uint64_t* bits);
    bool readEnum(const FieldPlan& f, int index, int type, int32_t* out);
    void prependPath(const std::string& segment);

    lua_State* _lua;
    LuaCodecState& _state;
    int _cache;
    WireWriter& _out;
    std::vector<int>& _slots; // a stack: each message level uses the end of it
    std::string _path;
    std::string _reason;
};

} // namespace e2d
