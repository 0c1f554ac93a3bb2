#include "ProtocolDecodeFuzz.h"

#include "bindings/LuaProtobufCodec.h"

#include <google/protobuf/descriptor.pb.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace protocol_decode_fuzz {
namespace {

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
void* mallocAllocator(void*, void* block, size_t, size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

struct StateCloser {
  void operator()(lua_State* L) const { lua_close(L); }
};

lua_State* fuzzState() {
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
    lua_State* state = lua_newstate(mallocAllocator, nullptr);
    luaL_openlibs(state);
    registerLuaProtobufCodec(state);
    lua_pushlstring(state, schema.data(), schema.size());
    lua_setglobal(state, "SCHEMA");
    lua_newtable(state);
    int n = 0;
    for (const auto& file : set.file())
      for (const auto& message : file.message_type()) {
        std::string name = file.package() + "." + message.name();
        lua_pushlstring(state, name.data(), name.size());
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

ProtocolDecodeOutcome runProtocolDecodeInput(const uint8_t* data, size_t size) {
  ProtocolDecodeOutcome outcome;
  if (size < 2)
    return outcome;
  lua_State* L = protocol_decode_fuzz::fuzzState();
  lua_getglobal(L, "check");
  lua_pushnumber(L, (data[0] << 8) | data[1]);
  lua_pushlstring(L, reinterpret_cast<const char*>(data + 2), size - 2);
  if (lua_pcall(L, 2, 1, 0) != 0) {
    const char* text = lua_tostring(L, -1);
    outcome.problem = text ? text : "(non-string error)";
  } else {
    outcome.decoded = lua_toboolean(L, -1) != 0;
  }
  lua_pop(L, 1);
  return outcome;
}
