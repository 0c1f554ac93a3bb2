#include "scripting/lua-bindings/network/LuaNetworkModule.h"

#include "scripting/lua-bindings/network/LuaMinXmlHttpRequest.h"
#include "scripting/lua-bindings/network/LuaWebSocket.h"
#include "scripting/lua-bindings/registries/LuaClassIndex.h"

#include <cstddef>

extern "C" {
#include "lauxlib.h"
#include "lua.h"

// The socket library's C openers (static archives built for the 5.1 API).
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace e2d {

// The library's script sources, compiled in at build time.
bool findSocketScript(const char* name, const char** bytes, std::size_t* size);

namespace {

// The script modules in the order they go into package.preload.
const char* const kSocketScripts[] = {"ltn12",       "mime",        "socket.ftp", "socket.headers", "socket.http",
                                      "socket.mbox", "socket.smtp", "socket.tp",  "socket.url",     "socket"};

// package.preload loader of one embedded module; upvalue 1 is its name.
// Runs the chunk with the module name, as require would for a file.
int loadSocketScript(lua_State* L)
{
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    const char* bytes = nullptr;
    std::size_t size = 0;
    if (!name || !findSocketScript(name, &bytes, &size)) {
        return luaL_error(L, "socket module '%s' is not built in", name ? name : "?");
    }
    lua_pushfstring(L, "=%s", name);
    const char* chunkName = lua_tostring(L, -1);
    if (luaL_loadbuffer(L, bytes, size, chunkName) != 0) {
        return lua_error(L);
    }
    lua_pushstring(L, name);
    lua_call(L, 1, 1);
    return 1;
}

} // namespace

void registerSocketPreloads(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_getfield(L, -1, "preload");
    if (!lua_istable(L, -1)) {
        lua_settop(L, top);
        return;
    }
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    for (const char* name : kSocketScripts) {
        lua_pushstring(L, name);
        lua_pushcclosure(L, loadSocketScript, 1);
        lua_setfield(L, -2, name);
    }
    lua_settop(L, top);
}

int register_network_module(lua_State* L)
{
    lua_getglobal(L, "_G");
    if (lua_istable(L, -1)) {
        registerSocketPreloads(L);
        registerWebSocketClass(L);
        registerWebSocketManual(L);
        register_xhr_binding(L);
        LuaClassIndex::install(L);
        LuaClassIndex::flush(L);
    }
    lua_pop(L, 1);
    return 1;
}

} // namespace e2d
