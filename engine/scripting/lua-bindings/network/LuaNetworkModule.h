#pragma once
// The script modules of the network: the socket library, loadable with
// `require` ("socket", "socket.http", "mime", "ltn12", …), and the classes
// "cc.WebSocket" and "cc.XMLHttpRequest".

struct lua_State;

namespace e2d {

// Needs "_G" to be a table: registerSocketPreloads, the WebSocket class
// and its handler functions, then the HTTP request class. Leaves the stack
// as it was; returns 1.
int register_network_module(lua_State* L);

// Fills package.preload: "socket.core" and "mime.core" (the library's C
// openers), then its script modules "ltn12", "mime", "socket.ftp",
// "socket.headers", "socket.http", "socket.mbox", "socket.smtp",
// "socket.tp", "socket.url" and "socket". Nothing runs until a script
// requires a module. Nothing when "package.preload" is not a table.
void registerSocketPreloads(lua_State* L);

} // namespace e2d
