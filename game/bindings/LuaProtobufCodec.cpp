#include "bindings/LuaProtobufCodec.h"

#include "base/Log.h"
#include "bindings/LuaCodecState.h"
#include "protocol/ProtobufCodec.h"

#include <lua.hpp>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

namespace lua_protobuf_codec {
namespace {

const char* const kCodecMetatable = "protobuf.c.codec";
// 64-bit integers travel as numbers while a double holds them exactly.
constexpr int64_t kExactDoubleLimit = int64_t(1) << 53;

// Upvalues of the module's functions: the state userdata and its cache table.
LuaCodecState& stateOf(lua_State* L) { return *static_cast<LuaCodecState*>(lua_touserdata(L, lua_upvalueindex(1))); }
const int kCache = lua_upvalueindex(2);

int refuse(lua_State* L, const std::string& text) {
  e2d::log("protobuf.c: %s", text.c_str());
  lua_pushnil(L);
  lua_pushlstring(L, text.data(), text.size());
  return 2;
}

// ---- decode: message -> table ------------------------------------------------

void pushInt64(lua_State* L, int64_t v) {
  if (v >= -kExactDoubleLimit && v <= kExactDoubleLimit) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else {
    std::string text = std::to_string(v);
    lua_pushlstring(L, text.data(), text.size());
  }
}

void pushUInt64(lua_State* L, uint64_t v) {
  if (v <= static_cast<uint64_t>(kExactDoubleLimit)) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
  } else {
    std::string text = std::to_string(v);
    lua_pushlstring(L, text.data(), text.size());
  }
}

void pushMessage(lua_State* L, LuaCodecState& state, const Message& message);

void pushSingular(lua_State* L, LuaCodecState& state, const Message& m, const Reflection* r,
                  const FieldDescriptor* f) {
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: lua_pushnumber(L, r->GetInt32(m, f)); break;
    case FieldDescriptor::CPPTYPE_UINT32: lua_pushnumber(L, r->GetUInt32(m, f)); break;
    case FieldDescriptor::CPPTYPE_INT64: pushInt64(L, r->GetInt64(m, f)); break;
    case FieldDescriptor::CPPTYPE_UINT64: pushUInt64(L, r->GetUInt64(m, f)); break;
    case FieldDescriptor::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetFloat(m, f)); break;
    case FieldDescriptor::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetDouble(m, f)); break;
    case FieldDescriptor::CPPTYPE_BOOL: lua_pushboolean(L, r->GetBool(m, f)); break;
    case FieldDescriptor::CPPTYPE_ENUM: lua_pushnumber(L, r->GetEnumValue(m, f)); break;
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r->GetStringReference(m, f, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: pushMessage(L, state, r->GetMessage(m, f)); break;
  }
}

void pushElement(lua_State* L, LuaCodecState& state, const Message& m, const Reflection* r,
                 const FieldDescriptor* f, int i) {
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: lua_pushnumber(L, r->GetRepeatedInt32(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_UINT32: lua_pushnumber(L, r->GetRepeatedUInt32(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_INT64: pushInt64(L, r->GetRepeatedInt64(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_UINT64: pushUInt64(L, r->GetRepeatedUInt64(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_FLOAT: lua_pushnumber(L, r->GetRepeatedFloat(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_DOUBLE: lua_pushnumber(L, r->GetRepeatedDouble(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_BOOL: lua_pushboolean(L, r->GetRepeatedBool(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_ENUM: lua_pushnumber(L, r->GetRepeatedEnumValue(m, f, i)); break;
    case FieldDescriptor::CPPTYPE_STRING: {
      std::string scratch;
      const std::string& s = r->GetRepeatedStringReference(m, f, i, &scratch);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE: pushMessage(L, state, r->GetRepeatedMessage(m, f, i)); break;
  }
}

// Nesting is bounded by the parser's recursion limit.
void pushMessage(lua_State* L, LuaCodecState& state, const Message& message) {
  const Reflection* r = message.GetReflection();
  const LuaCodecState::MessageInfo& info = state.info(L, kCache, message.GetDescriptor());
  const Descriptor* type = info.type;
  // Present fields are gathered first so that the table is sized once.
  const int count = type->field_count();
  std::vector<int> present;
  present.reserve(count);
  for (int i = 0; i < count; ++i) {
    const FieldDescriptor* f = type->field(i);
    if (f->is_repeated() ? r->FieldSize(message, f) > 0
                         : (r->HasField(message, f) || f->has_default_value()))
      present.push_back(i);
  }
  lua_checkstack(L, 6);
  lua_createtable(L, 0, static_cast<int>(present.size()));
  for (int i : present) {
    const FieldDescriptor* f = type->field(i);
    LuaCodecState::pushFieldName(L, kCache, info, i);
    if (f->is_repeated()) {
      int n = r->FieldSize(message, f);
      lua_createtable(L, n, 0);
      for (int k = 0; k < n; ++k) {
        pushElement(L, state, message, r, f, k);
        lua_rawseti(L, -2, k + 1);
      }
    } else {
      // An unset field reads as its default.
      pushSingular(L, state, message, r, f);
    }
    lua_rawset(L, -3);
  }
}

int codecDecode(lua_State* L) {
  LuaCodecState& state = stateOf(L);
  if (lua_type(L, 1) != LUA_TSTRING)
    return refuse(L, "decode: message name must be a string");
  const LuaCodecState::MessageInfo* info = state.findMessage(L, kCache, 1);
  if (info == nullptr)
    return refuse(L, std::string("decode: unknown message '") + lua_tostring(L, 1) + "'");
  const Descriptor* type = info->type;
  if (lua_type(L, 2) != LUA_TSTRING)
    return refuse(L, "decode " + type->full_name() + ": bytes must be a string, got " + luaL_typename(L, 2));
  size_t size = 0;
  const char* bytes = lua_tolstring(L, 2, &size);
  std::string error;
  const Message* message = state.codec().parse(type, bytes, size, &error);
  if (message == nullptr)
    return refuse(L, "decode " + type->full_name() + ": " + error);
  pushMessage(L, state, *message);
  return 1;
}

// ---- encode: table -> message ------------------------------------------------

struct EncodeError {
  std::string path;    // "list[2].name", built outward while unwinding
  std::string reason;
};

void prependPath(EncodeError& e, const std::string& segment) {
  if (e.path.empty() || e.path[0] == '[')
    e.path = segment + e.path;
  else
    e.path = segment + "." + e.path;
}

const char* luaTypeName(lua_State* L, int index) { return lua_typename(L, lua_type(L, index)); }

bool readInteger(lua_State* L, int index, double lo, double hi, double* out, EncodeError& e) {
  if (lua_type(L, index) != LUA_TNUMBER) {
    e.reason = std::string("expected an integer, got ") + luaTypeName(L, index);
    return false;
  }
  double d = lua_tonumber(L, index);
  if (!(d >= lo && d <= hi) || std::floor(d) != d) {
    e.reason = "number " + std::to_string(d) + " is not an integer in the field's range";
    return false;
  }
  *out = d;
  return true;
}

// 64-bit values: an integral number inside the range, or a decimal string.
bool readInt64(lua_State* L, int index, bool isUnsigned, int64_t* asSigned, uint64_t* asUnsigned, EncodeError& e) {
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    std::string s(text, length);
    char* end = nullptr;
    errno = 0;
    bool ok = !s.empty() && s.size() == std::strlen(s.c_str());
    if (isUnsigned) {
      ok = ok && s[0] != '-';
      *asUnsigned = ok ? std::strtoull(s.c_str(), &end, 10) : 0;
    } else {
      *asSigned = ok ? std::strtoll(s.c_str(), &end, 10) : 0;
    }
    if (!ok || errno != 0 || end != s.c_str() + s.size()) {
      e.reason = "string '" + s + "' is not a decimal integer in the field's range";
      return false;
    }
    return true;
  }
  // 2^63 and 2^64 are exact doubles; the ranges stop just below them.
  double d = 0;
  if (!readInteger(L, index, isUnsigned ? 0.0 : -9223372036854775808.0,
                   isUnsigned ? 18446744073709549568.0 : 9223372036854774784.0, &d, e))
    return false;
  if (isUnsigned)
    *asUnsigned = static_cast<uint64_t>(d);
  else
    *asSigned = static_cast<int64_t>(d);
  return true;
}

bool fillMessage(lua_State* L, LuaCodecState& state, int index, Message* message, int depth, EncodeError& e);

// Converts the value at `index` and stores it as the singular field, or
// appends it when the field is repeated.
bool storeValue(lua_State* L, LuaCodecState& state, int index, Message* m, const Reflection* r, const FieldDescriptor* f, int depth,
                EncodeError& e) {
  const bool add = f->is_repeated();
  switch (f->cpp_type()) {
    case FieldDescriptor::CPPTYPE_INT32: {
      double d;
      if (!readInteger(L, index, INT32_MIN, INT32_MAX, &d, e))
        return false;
      add ? r->AddInt32(m, f, static_cast<int32_t>(d)) : r->SetInt32(m, f, static_cast<int32_t>(d));
      return true;
    }
    case FieldDescriptor::CPPTYPE_UINT32: {
      double d;
      if (!readInteger(L, index, 0, UINT32_MAX, &d, e))
        return false;
      add ? r->AddUInt32(m, f, static_cast<uint32_t>(d)) : r->SetUInt32(m, f, static_cast<uint32_t>(d));
      return true;
    }
    case FieldDescriptor::CPPTYPE_INT64: {
      int64_t v = 0;
      uint64_t unused = 0;
      if (!readInt64(L, index, false, &v, &unused, e))
        return false;
      add ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_UINT64: {
      int64_t unused = 0;
      uint64_t v = 0;
      if (!readInt64(L, index, true, &unused, &v, e))
        return false;
      add ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
      return true;
    }
    case FieldDescriptor::CPPTYPE_FLOAT:
    case FieldDescriptor::CPPTYPE_DOUBLE: {
      if (lua_type(L, index) != LUA_TNUMBER) {
        e.reason = std::string("expected a number, got ") + luaTypeName(L, index);
        return false;
      }
      double d = lua_tonumber(L, index);
      if (f->cpp_type() == FieldDescriptor::CPPTYPE_DOUBLE) {
        add ? r->AddDouble(m, f, d) : r->SetDouble(m, f, d);
        return true;
      }
      // Narrowing a finite double beyond the float range is undefined.
      if (std::isfinite(d) && std::fabs(d) > FLT_MAX) {
        e.reason = "number " + std::to_string(d) + " is outside the float range";
        return false;
      }
      add ? r->AddFloat(m, f, static_cast<float>(d)) : r->SetFloat(m, f, static_cast<float>(d));
      return true;
    }
    case FieldDescriptor::CPPTYPE_BOOL:
      if (lua_type(L, index) != LUA_TBOOLEAN) {
        e.reason = std::string("expected a boolean, got ") + luaTypeName(L, index);
        return false;
      }
      add ? r->AddBool(m, f, lua_toboolean(L, index) != 0) : r->SetBool(m, f, lua_toboolean(L, index) != 0);
      return true;
    case FieldDescriptor::CPPTYPE_ENUM: {
      const google::protobuf::EnumValueDescriptor* value = nullptr;
      if (lua_type(L, index) == LUA_TSTRING) {
        value = f->enum_type()->FindValueByName(lua_tostring(L, index));
        if (value == nullptr) {
          e.reason = std::string("'") + lua_tostring(L, index) + "' is no value of " + f->enum_type()->full_name();
          return false;
        }
      } else {
        double d;
        if (!readInteger(L, index, INT32_MIN, INT32_MAX, &d, e))
          return false;
        value = f->enum_type()->FindValueByNumber(static_cast<int>(d));
        if (value == nullptr) {
          e.reason = std::to_string(static_cast<int>(d)) + " is no value of " + f->enum_type()->full_name();
          return false;
        }
      }
      add ? r->AddEnum(m, f, value) : r->SetEnum(m, f, value);
      return true;
    }
    case FieldDescriptor::CPPTYPE_STRING: {
      if (lua_type(L, index) != LUA_TSTRING) {
        e.reason = std::string("expected a string, got ") + luaTypeName(L, index);
        return false;
      }
      size_t length = 0;
      const char* s = lua_tolstring(L, index, &length);
      add ? r->AddString(m, f, std::string(s, length)) : r->SetString(m, f, std::string(s, length));
      return true;
    }
    case FieldDescriptor::CPPTYPE_MESSAGE:
      if (lua_type(L, index) != LUA_TTABLE) {
        e.reason = std::string("expected a table, got ") + luaTypeName(L, index);
        return false;
      }
      return fillMessage(L, state, index, add ? r->AddMessage(m, f) : r->MutableMessage(m, f), depth + 1, e);
  }
  return false;
}

// Number of entries of the table, counting every key.
size_t countEntries(lua_State* L, int index) {
  size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    lua_pop(L, 1);
    ++count;
  }
  return count;
}

bool fillRepeated(lua_State* L, LuaCodecState& state, int index, Message* m, const Reflection* r,
                  const FieldDescriptor* f, int depth, EncodeError& e) {
  if (lua_type(L, index) != LUA_TTABLE) {
    e.reason = std::string("expected an array, got ") + luaTypeName(L, index);
    return false;
  }
  // A table with other keys than 1..n (a record where a list belongs, or a
  // list with holes) would otherwise lose entries without a word.
  const size_t length = lua_objlen(L, index);
  if (countEntries(L, index) != length) {
    e.reason = "expected an array with the keys 1.." + std::to_string(length) + " only";
    return false;
  }
  const int n = static_cast<int>(length);
  for (int i = 1; i <= n; ++i) {
    lua_rawgeti(L, index, i);
    bool ok = storeValue(L, state, lua_gettop(L), m, r, f, depth, e);
    lua_pop(L, 1);
    if (!ok) {
      prependPath(e, "[" + std::to_string(i) + "]");
      return false;
    }
  }
  return true;
}

// Tables may hold themselves; the depth bound ends such cycles.
bool fillMessage(lua_State* L, LuaCodecState& state, int index, Message* message, int depth, EncodeError& e) {
  if (depth > ProtobufCodec::kMaxDepth) {
    e.reason = "messages nested deeper than " + std::to_string(ProtobufCodec::kMaxDepth);
    return false;
  }
  if (!lua_checkstack(L, 6)) {
    e.reason = "out of script stack";
    return false;
  }
  const LuaCodecState::MessageInfo& info = state.info(L, kCache, message->GetDescriptor());
  const Descriptor* type = info.type;
  const Reflection* r = message->GetReflection();
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    // Key at -2, value at -1; the key is never converted in place, which
    // would confuse lua_next.
    if (lua_type(L, -2) != LUA_TSTRING) {
      e.reason = std::string("field names must be strings, got a ") + luaTypeName(L, -2) + " key in " +
                 type->full_name();
      lua_pop(L, 2);
      return false;
    }
    const int value = lua_gettop(L);
    const FieldDescriptor* f = LuaCodecState::fieldByName(L, kCache, info, value - 1);
    if (f == nullptr) {
      size_t length = 0;
      const char* key = lua_tolstring(L, -2, &length);
      e.reason = "no field '" + std::string(key, length) + "' in " + type->full_name();
      lua_pop(L, 2);
      return false;
    }
    bool ok = f->is_repeated() ? fillRepeated(L, state, value, message, r, f, depth, e)
                               : storeValue(L, state, value, message, r, f, depth, e);
    lua_pop(L, 1);
    if (!ok) {
      prependPath(e, f->name());
      lua_pop(L, 1);
      return false;
    }
  }
  return true;
}

int codecEncode(lua_State* L) {
  LuaCodecState& state = stateOf(L);
  if (lua_type(L, 1) != LUA_TSTRING)
    return refuse(L, "encode: message name must be a string");
  const LuaCodecState::MessageInfo* info = state.findMessage(L, kCache, 1);
  if (info == nullptr)
    return refuse(L, std::string("encode: unknown message '") + lua_tostring(L, 1) + "'");
  const Descriptor* type = info->type;
  if (lua_type(L, 2) != LUA_TTABLE)
    return refuse(L, "encode " + type->full_name() + ": expected a table, got " + luaTypeName(L, 2));
  lua_settop(L, 2);
  // The scratch message is cleared when next taken, not after this use.
  Message* message = state.codec().scratch(type);
  EncodeError e;
  if (!fillMessage(L, state, 2, message, 0, e))
    return refuse(L, "encode " + type->full_name() + ": field '" + e.path + "': " + e.reason);
  std::string out;
  if (!ProtobufCodec::serialize(*message, &out))
    return refuse(L, "encode " + type->full_name() + ": the body exceeds 2 GB");
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int codecRegister(lua_State* L) {
  ProtobufCodec& codec = stateOf(L).codec();
  if (lua_type(L, 1) != LUA_TSTRING)
    return refuse(L, std::string("register: descriptor set must be a string, got ") + luaTypeName(L, 1));
  size_t size = 0;
  const char* bytes = lua_tolstring(L, 1, &size);
  std::string error;
  if (!codec.registerDescriptorSet(bytes, size, &error))
    return refuse(L, "register: " + error);
  lua_pushboolean(L, 1);
  return 1;
}

int codecCollect(lua_State* L) {
  static_cast<LuaCodecState*>(lua_touserdata(L, 1))->~LuaCodecState();
  return 0;
}

int luaPreloadCodec(lua_State* L) { return luaopen_protobuf_c(L); }

} // namespace
} // namespace lua_protobuf_codec

extern "C" int luaopen_protobuf_c(lua_State* L) {
  void* memory = lua_newuserdata(L, sizeof(LuaCodecState));
  new (memory) LuaCodecState();
  if (luaL_newmetatable(L, lua_protobuf_codec::kCodecMetatable)) {
    lua_pushcfunction(L, lua_protobuf_codec::codecCollect);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);

  lua_createtable(L, 0, 3);
  const struct {
    const char* name;
    lua_CFunction function;
  } functions[] = {{"register", lua_protobuf_codec::codecRegister}, {"encode", lua_protobuf_codec::codecEncode}, {"decode", lua_protobuf_codec::codecDecode}};
  lua_newtable(L);  // the cache table
  for (const auto& entry : functions) {
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, entry.function, 2);
    lua_setfield(L, -3, entry.name);
  }
  lua_pop(L, 1);
  lua_remove(L, -2);
  return 1;
}

void registerLuaProtobufCodec(lua_State* L) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, lua_protobuf_codec::luaPreloadCodec);
  lua_setfield(L, -2, "protobuf.c");
  lua_pop(L, 2);
}
