#pragma once
// The script module "protobuf.c": scripts hand it descriptor-set bytes, then
// encode and decode message bodies by message and field name.
//
//   register(descriptor_set_bytes) -> true
//   encode(message_name, table)    -> string
//   decode(message_name, bytes)    -> table
//
// Every failure returns nil and a text naming the input and the reason; no
// input raises a script error. Decoded tables hold set fields only, plus the
// singular fields with an explicit default; nested messages are tables,
// repeated fields arrays (absent when empty), enums numbers, 64-bit integers
// numbers while exact in a double and decimal strings beyond that. Encode takes
// numbers or decimal strings for 64-bit fields and numbers or value names for
// enums; everything else must have the field's own type.

struct lua_State;

extern "C" int luaopen_protobuf_c(lua_State* L);

namespace e2d {

// Puts the module into package.preload under "protobuf.c".
void registerLuaProtobufCodec(lua_State* L);

} // namespace e2d
