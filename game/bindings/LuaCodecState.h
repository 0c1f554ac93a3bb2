#pragma once
// What one "protobuf.c" module instance keeps: the codec, and per message
// type the script strings of its field names and a name-to-field table, so
// that decode and encode never hash a field name through the descriptor pool.
//
// The script-side half lives in a cache table that the module's functions
// carry as their second upvalue: its array part holds the interned field
// names and the per-message lookup tables, its hash part maps message names
// to their MessageInfo.

#include "protocol/ProtobufCodec.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct lua_State;

class LuaCodecState {
 public:
  struct MessageInfo {
    const google::protobuf::Descriptor* type = nullptr;
    int fieldsByNameSlot = 0;     // cache slot of { name = field index (0-based) }
    std::vector<int> nameSlots;   // cache slot of each field's name, by field index
  };

  ProtobufCodec& codec() { return codec_; }

  // The message named by the string at `nameIndex`; null if the pool has no
  // such message. `cacheIndex` is the cache table's stack index.
  const MessageInfo* findMessage(lua_State* L, int cacheIndex, int nameIndex);
  const MessageInfo& info(lua_State* L, int cacheIndex, const google::protobuf::Descriptor* type);

  // Pushes the field's name as the interned script string.
  static void pushFieldName(lua_State* L, int cacheIndex, const MessageInfo& info, int fieldIndex);
  // The field named by the string at `keyIndex`, or null.
  static const google::protobuf::FieldDescriptor* fieldByName(lua_State* L, int cacheIndex,
                                                              const MessageInfo& info, int keyIndex);

 private:
  ProtobufCodec codec_;
  std::unordered_map<const google::protobuf::Descriptor*, std::unique_ptr<MessageInfo>> infos_;
  int nextSlot_ = 1;
};
