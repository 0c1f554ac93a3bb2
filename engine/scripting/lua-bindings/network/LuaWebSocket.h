#pragma once
// The native side of the script class "cc.WebSocket": a WebSocket that is
// its own delegate and turns open, message, close and error into calls of
// the script functions registered on it (handler types 16 to 19; scripts
// name them 0 to 3). Text messages reach the script as strings, binary
// ones as tables of byte values. Main thread only, as the socket reports.

#include "network/WebSocket.h"

struct lua_State;

namespace e2d {

class LuaWebSocket : public network::WebSocket, public network::WebSocket::Delegate {
public:
    // Handler types the script's 0 to 3 map to (open, message, close, error).
    static constexpr int kFirstHandlerType = 16;
    static constexpr int kHandlerKinds = 4;

    LuaWebSocket() = default;
    // Forgets the script handlers; the base then drops the connection.
    ~LuaWebSocket() override;

    void onOpen(network::WebSocket* ws) override;
    void onMessage(network::WebSocket* ws, const network::WebSocket::Data& data) override;
    void onClose(network::WebSocket* ws) override;
    void onError(network::WebSocket* ws, const network::WebSocket::ErrorCode& error) override;

private:
    void sendCommonEvent(network::WebSocket* ws, int handlerType);
};

// Declares "cc.WebSocket" with its create functions, methods and the
// read-only "url" and "protocol"; returns 1.
int registerWebSocketClass(lua_State* L);
// Adds "registerScriptHandler" and "unregisterScriptHandler" to the class;
// nothing for a null state. Returns 1.
int registerWebSocketManual(lua_State* L);

} // namespace e2d
