#include "bindings/LuaCodecState.h"

#include <lua.hpp>

using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

const LuaCodecState::MessageInfo* LuaCodecState::findMessage(lua_State* L, int cacheIndex, int nameIndex) {
  lua_pushvalue(L, nameIndex);
  lua_rawget(L, cacheIndex);
  const MessageInfo* cached = static_cast<const MessageInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  if (cached != nullptr)
    return cached;
  size_t length = 0;
  const char* name = lua_tolstring(L, nameIndex, &length);
  const Descriptor* type = codec_.findMessage(name, length);
  // Unknown names are not cached, so bad input cannot grow the cache.
  if (type == nullptr)
    return nullptr;
  const MessageInfo* found = &info(L, cacheIndex, type);
  lua_pushvalue(L, nameIndex);
  lua_pushlightuserdata(L, const_cast<MessageInfo*>(found));
  lua_rawset(L, cacheIndex);
  return found;
}

const LuaCodecState::MessageInfo& LuaCodecState::info(lua_State* L, int cacheIndex, const Descriptor* type) {
  std::unique_ptr<MessageInfo>& slot = infos_[type];
  if (slot)
    return *slot;
  slot = std::make_unique<MessageInfo>();
  MessageInfo& info = *slot;
  info.type = type;
  info.fieldsByNameSlot = nextSlot_++;
  lua_createtable(L, 0, type->field_count());
  for (int i = 0; i < type->field_count(); ++i) {
    const FieldDescriptor* field = type->field(i);
    lua_pushlstring(L, field->name().data(), field->name().size());
    lua_pushvalue(L, -1);
    lua_rawseti(L, cacheIndex, nextSlot_);
    info.nameSlots.push_back(nextSlot_++);
    lua_pushinteger(L, i);
    lua_rawset(L, -3);
  }
  lua_rawseti(L, cacheIndex, info.fieldsByNameSlot);
  return info;
}

void LuaCodecState::pushFieldName(lua_State* L, int cacheIndex, const MessageInfo& info, int fieldIndex) {
  lua_rawgeti(L, cacheIndex, info.nameSlots[fieldIndex]);
}

const FieldDescriptor* LuaCodecState::fieldByName(lua_State* L, int cacheIndex, const MessageInfo& info,
                                                  int keyIndex) {
  lua_rawgeti(L, cacheIndex, info.fieldsByNameSlot);
  lua_pushvalue(L, keyIndex);
  lua_rawget(L, -2);
  const FieldDescriptor* field =
      lua_type(L, -1) == LUA_TNUMBER ? info.type->field(static_cast<int>(lua_tointeger(L, -1))) : nullptr;
  lua_pop(L, 2);
  return field;
}
