/*
 * Compares two readers of one protobuf body: the Lua codec, driven by a small script, and the C++
 * protobuf runtime. The first input long enough to hold an index builds a Lua state and a
 * descriptor pool from the same descriptor set, and both are kept for later inputs. The script's
 * NAMES and the runtime's types are filled by the same walk over files and messages, so one index
 * picks the same message on both sides. Changing one walk means changing the other.
 */
#include "ProtocolDecodeFuzz.h"

#include "bindings/LuaProtobufCodec.h"

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

using namespace e2d;

namespace protocol_decode_fuzz {
namespace {

// SCHEMA must be a global before this chunk runs, NAMES before check is called. Returning false
// means the body was refused, while an error means a broken promise. The first encoding may differ
// from the input body; it is the second that must equal the first. Lua counts from 1, hence the +
// 1: with 3 names, index 7 gives entry 2.
const char* const kFuzzCheck = R"lua(
local pb = require "protobuf.c"
assert(pb.register(SCHEMA))
function check(index, body)
  local name = NAMES[index % #NAMES + 1]
  local t = pb.decode(name, body)
  if t == nil then return false end
  local again, err = pb.encode(name, t)
  if again == nil then error("decoded table of " .. name .. " does not encode: " .. err, 0) end
  local t2, err2 = pb.decode(name, again)
  if t2 == nil then error("re-encoded " .. name .. " does not decode: " .. err2, 0) end
  if pb.encode(name, t2) ~= again then error("encoding of " .. name .. " is not stable", 0) end
  return true
end
)lua";

// Script memory comes from malloc so that the leak checker, which runs
// between inputs, sees the codec inside a userdata as reachable.
void* mallocAllocator(void*, void* block, size_t, size_t size)
{
    // Lua's allocator contract: size 0 frees the block and returns null. A null block with a size
    // is a fresh allocation, which realloc handles.
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

// The runtime's own reading of the schema: the codec must accept exactly the
// bodies it accepts, under the same nesting limit.
struct RuntimeSchema {
    google::protobuf::DescriptorPool pool;
    // Declared after the pool it points to, so it is also destroyed before it.
    google::protobuf::DynamicMessageFactory factory{&pool};
    std::vector<const google::protobuf::Descriptor*> types;
};

// The first call has to pass the set; runtimeAccepts calls without one and would divide by zero on
// an empty type list.
RuntimeSchema& runtimeSchema(const google::protobuf::FileDescriptorSet* set = nullptr)
{
    static RuntimeSchema schema;
    if (set != nullptr) {
        // BuildFile needs the imports of a file in the pool already, so the set must list
        // dependencies first.
        for (const auto& file : set->file())
            schema.pool.BuildFile(file);
        for (const auto& file : set->file())
            for (const auto& message : file.message_type())
                schema.types.push_back(schema.pool.FindMessageTypeByName(file.package() + "." + message.name()));
    }
    return schema;
}

bool runtimeAccepts(size_t index, const uint8_t* data, size_t size)
{
    RuntimeSchema& schema = runtimeSchema();
    std::unique_ptr<google::protobuf::Message> message(
        schema.factory.GetPrototype(schema.types[index % schema.types.size()])->New());
    google::protobuf::LogSilencer quiet;
    google::protobuf::io::CodedInputStream in(data, static_cast<int>(size));
    // Has to match the codec's own nesting limit, or deeply nested bodies would be reported as a
    // disagreement.
    in.SetRecursionLimit(64);
    // Partial parsing does not insist on required fields. The second test refuses a body where
    // parsing stopped early, as at a stray end-group tag.
    return message->MergePartialFromCodedStream(&in) && in.ConsumedEntireMessage();
}

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

lua_State* fuzzState()
{
    // The lambda runs once, on first use. A set-up failure aborts, since no input could be judged
    // without the schema.
    static std::unique_ptr<lua_State, StateCloser> L([] {
        std::ifstream in(E2D_PROTOCOL_DESCRIPTOR_SET, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string schema = bytes.str();
        google::protobuf::FileDescriptorSet set;
        if (!set.ParseFromString(schema) || set.file_size() == 0) {
            std::fprintf(stderr, "cannot read the descriptor set %s\n", E2D_PROTOCOL_DESCRIPTOR_SET);
            std::abort();
        }
        runtimeSchema(&set);
        lua_State* state = lua_newstate(mallocAllocator, nullptr);
        luaL_openlibs(state);
        // The trace compiler keeps its buffers behind offset pointers that the
        // leak checker cannot follow; the interpreter runs the same code.
        luaJIT_setmode(state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        registerLuaProtobufCodec(state);
        lua_pushlstring(state, schema.data(), schema.size());
        lua_setglobal(state, "SCHEMA");
        lua_newtable(state);
        int n = 0;
        for (const auto& file : set.file())
            for (const auto& message : file.message_type()) {
                std::string name = file.package() + "." + message.name();
                lua_pushlstring(state, name.data(), name.size());
                // The name lies on top of the table, hence -2; the call pops the name and leaves
                // the table for the next round.
                lua_rawseti(state, -2, ++n);
            }
        lua_setglobal(state, "NAMES");
        if (luaL_dostring(state, kFuzzCheck) != 0) {
            std::fprintf(stderr, "fuzz set-up failed: %s\n", lua_tostring(state, -1));
            std::abort();
        }
        return state;
    }());
    return L.get();
}

} // namespace
} // namespace protocol_decode_fuzz

ProtocolDecodeOutcome runProtocolDecodeInput(const uint8_t* data, size_t size)
{
    ProtocolDecodeOutcome outcome;
    // Too short to hold the index, so neither reader is asked.
    if (size < 2)
        return outcome;
    lua_State* L = protocol_decode_fuzz::fuzzState();
    lua_getglobal(L, "check");
    // Bytes 01 02 give 258. With 100 messages that is types[58] for the runtime and NAMES[59] for
    // the script, the same message.
    lua_pushnumber(L, (data[0] << 8) | data[1]);
    lua_pushlstring(L, reinterpret_cast<const char*>(data + 2), size - 2);
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        outcome.problem = text ? text : "(non-string error)";
    } else {
        outcome.decoded = lua_toboolean(L, -1) != 0;
        const size_t index = static_cast<size_t>((data[0] << 8) | data[1]);
        if (outcome.decoded != protocol_decode_fuzz::runtimeAccepts(index, data + 2, size - 2))
            outcome.problem = outcome.decoded ? "the codec decodes a body the runtime refuses"
                                              : "the codec refuses a body the runtime reads";
    }
    // lua_pcall leaves one value, the result or the error, so one pop balances the stack on both
    // paths. The state is reused, and leftovers would pile up.
    lua_pop(L, 1);
    return outcome;
}
