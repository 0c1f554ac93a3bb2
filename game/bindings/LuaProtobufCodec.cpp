/*
 * Backs a Lua module with three functions that load message descriptors and turn tables into
 * message bytes and back. luaopen_protobuf_c builds one LuaCodecState and one cache table and
 * gives both to every function as upvalues, so what register adds is there for later encode and
 * decode calls. An encode or decode runs from the type checks through the plan lookup to the
 * encoder or decoder, and its failures leave through refuse.
 */
#include "bindings/LuaProtobufCodec.h"

#include "base/Log.h"
#include "bindings/LuaCodecState.h"
#include "bindings/LuaMessageDecoder.h"
#include "bindings/LuaMessageEncoder.h"
#include "protocol/ProtobufCodec.h"

#include <lua.hpp>

#include <new>
#include <string>

namespace e2d {

namespace lua_protobuf_codec {
namespace {

const char* const kCodecMetatable = "protobuf.c.codec";

// Upvalues of the module's functions: the state userdata and its cache table.
LuaCodecState& stateOf(lua_State* L)
{
    return *static_cast<LuaCodecState*>(lua_touserdata(L, lua_upvalueindex(1)));
}
const int kCache = lua_upvalueindex(2);

int refuse(lua_State* L, const std::string& text)
{
    log("protobuf.c: %s", text.c_str());
    lua_pushnil(L);
    lua_pushlstring(L, text.data(), text.size());
    return 2;
}

const char* luaTypeName(lua_State* L, int index)
{
    return lua_typename(L, lua_type(L, index));
}

int codecDecode(lua_State* L)
{
    LuaCodecState& state = stateOf(L);
    // lua_type is strict here: lua_isstring would let numbers through too, and lua_tolstring would
    // then turn them into strings in place.
    if (lua_type(L, 1) != LUA_TSTRING)
        return refuse(L, "decode: message name must be a string");
    const MessagePlan* plan = state.findMessage(L, kCache, 1);
    if (plan == nullptr)
        return refuse(L, std::string("decode: unknown message '") + lua_tostring(L, 1) + "'");
    if (lua_type(L, 2) != LUA_TSTRING)
        return refuse(L, "decode " + plan->type->full_name() + ": bytes must be a string, got " + luaL_typename(L, 2));
    size_t size = 0;
    const char* bytes = lua_tolstring(L, 2, &size);
    if (size > ProtobufCodec::kMaxBodyBytes)
        return refuse(L, "decode " + plan->type->full_name() + ": body of " + std::to_string(size) +
                             " bytes exceeds the limit of " + std::to_string(ProtobufCodec::kMaxBodyBytes));
    LuaMessageDecoder decoder(L, state, kCache);
    if (!decoder.decode(*plan, reinterpret_cast<const uint8_t*>(bytes), size))
        return refuse(L, "decode " + plan->type->full_name() + ": body of " + std::to_string(size) +
                             " bytes is truncated or corrupt");
    return 1;
}

int codecEncode(lua_State* L)
{
    LuaCodecState& state = stateOf(L);
    if (lua_type(L, 1) != LUA_TSTRING)
        return refuse(L, "encode: message name must be a string");
    const MessagePlan* plan = state.findMessage(L, kCache, 1);
    if (plan == nullptr)
        return refuse(L, std::string("encode: unknown message '") + lua_tostring(L, 1) + "'");
    if (lua_type(L, 2) != LUA_TTABLE)
        return refuse(L, "encode " + plan->type->full_name() + ": expected a table, got " + luaTypeName(L, 2));
    lua_settop(L, 2);
    WireWriter& out = state.writer();
    // The writer belongs to the state and is reused by later calls, and the encoder appends, so
    // without clear() the previous body would come out in front of this one.
    out.clear();
    LuaMessageEncoder encoder(L, state, kCache);
    bool ok = false;
    // Caught here because a C++ exception must not unwind through Lua's C frames.
    try {
        ok = encoder.encode(*plan, 2);
    } catch (const std::bad_alloc&) {
        return refuse(L, "encode " + plan->type->full_name() + ": out of memory");
    }
    if (!ok) {
        const std::string where = encoder.path().empty() ? "" : "field '" + encoder.path() + "': ";
        return refuse(L, "encode " + plan->type->full_name() + ": " + where + encoder.reason());
    }
    if (out.size() > static_cast<size_t>(INT32_MAX))
        return refuse(L, "encode " + plan->type->full_name() + ": the body exceeds 2 GB");
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

int codecRegister(lua_State* L)
{
    LuaCodecState& state = stateOf(L);
    if (lua_type(L, 1) != LUA_TSTRING)
        return refuse(L, std::string("register: descriptor set must be a string, got ") + luaTypeName(L, 1));
    size_t size = 0;
    const char* bytes = lua_tolstring(L, 1, &size);
    std::string error;
    const bool ok = state.codec().registerDescriptorSet(bytes, size, &error);
    if (!ok)
        return refuse(L, "register: " + error);
    lua_pushboolean(L, 1);
    return 1;
}

int codecCollect(lua_State* L)
{
    // Runs only the destructor; the memory is a Lua userdata, which the collector frees itself.
    static_cast<LuaCodecState*>(lua_touserdata(L, 1))->~LuaCodecState();
    return 0;
}

int luaPreloadCodec(lua_State* L)
{
    return luaopen_protobuf_c(L);
}

} // namespace
} // namespace lua_protobuf_codec
} // namespace e2d

extern "C" int luaopen_protobuf_c(lua_State* L)
{
    using e2d::LuaCodecState;
    namespace lua_protobuf_codec = e2d::lua_protobuf_codec;
    void* memory = lua_newuserdata(L, sizeof(LuaCodecState));
    // Constructed before the metatable is attached, so __gc can't run on raw memory.
    new (memory) LuaCodecState();
    // True only the first time in a Lua state; later opens get the existing metatable pushed, with
    // __gc already set.
    if (luaL_newmetatable(L, lua_protobuf_codec::kCodecMetatable)) {
        lua_pushcfunction(L, lua_protobuf_codec::codecCollect);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);

    lua_createtable(L, 0, 3);
    const struct {
        const char* name;
        lua_CFunction function;
    } functions[] = {{"register", lua_protobuf_codec::codecRegister},
                     {"encode", lua_protobuf_codec::codecEncode},
                     {"decode", lua_protobuf_codec::codecDecode}};
    lua_newtable(L); // the cache table
    for (const auto& entry : functions) {
        // The stack holds state, module, cache. Index -3 copies the state, and that push moves the
        // cache to -2. lua_pushcclosure then pops both copies, which leaves the new function on
        // top and the module at -3 for lua_setfield.
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -2);
        lua_pushcclosure(L, entry.function, 2);
        lua_setfield(L, -3, entry.name);
    }
    // Cache and state leave the stack but live on as upvalues; only the module table remains to be
    // returned.
    lua_pop(L, 1);
    lua_remove(L, -2);
    return 1;
}

namespace e2d {

void registerLuaProtobufCodec(lua_State* L)
{
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, lua_protobuf_codec::luaPreloadCodec);
    // require consults this table, so the module is opened on its first require and not now.
    lua_setfield(L, -2, "protobuf.c");
    lua_pop(L, 2);
}

} // namespace e2d
