#include "scripting/lua-bindings/network/LuaWebSocket.h"

#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/legacy/__Array.h"
#include "base/legacy/__String.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/registries/ToluaFix.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}
#include "tolua++.h"

namespace e2d {

namespace {

constexpr const char* kType = "cc.WebSocket";

LuaEngine* installedLuaEngine()
{
    ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine();
    if (!engine || engine->getScriptType() != ScriptEngineProtocol::kScriptTypeLua) {
        return nullptr;
    }
    return static_cast<LuaEngine*>(engine);
}

} // namespace

LuaWebSocket::~LuaWebSocket()
{
    ScriptHandlerMgr::getInstance()->removeObjectAllHandlers(this);
}

void LuaWebSocket::sendCommonEvent(network::WebSocket* ws, int handlerType)
{
    if (!dynamic_cast<LuaWebSocket*>(ws)) {
        return;
    }
    ScriptHandlerMgr::getInstance()->sendCommonEvent(this, handlerType);
}

void LuaWebSocket::onOpen(network::WebSocket* ws)
{
    sendCommonEvent(ws, static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_OPEN));
}

void LuaWebSocket::onClose(network::WebSocket* ws)
{
    sendCommonEvent(ws, static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_CLOSE));
}

void LuaWebSocket::onError(network::WebSocket* ws, const network::WebSocket::ErrorCode&)
{
    sendCommonEvent(ws, static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_ERROR));
}

void LuaWebSocket::onMessage(network::WebSocket* ws, const network::WebSocket::Data& data)
{
    if (!dynamic_cast<LuaWebSocket*>(ws)) {
        return;
    }
    const int handler = ScriptHandlerMgr::getInstance()->getObjectHandler(
        this, static_cast<int>(ScriptHandlerMgr::HandlerType::WEBSOCKET_MESSAGE));
    LuaEngine* engine = installedLuaEngine();
    if (handler <= 0 || !engine || !engine->getLuaStack() || !engine->getLuaStack()->getLuaState()) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    if (!data.isBinary) {
        stack->pushString(data.bytes ? data.bytes : "", data.bytes ? static_cast<int>(data.len) : 0);
        stack->executeFunctionByHandler(handler, 1);
        return;
    }
    if (!data.bytes) {
        return;
    }
    // One number per byte, 1-based, as scripts index tables.
    lua_State* L = stack->getLuaState();
    const int count = data.len > 0 ? static_cast<int>(data.len) : 0;
    lua_createtable(L, count, 0);
    for (int i = 0; i < count; ++i) {
        lua_pushinteger(L, static_cast<unsigned char>(data.bytes[i]));
        lua_rawseti(L, -2, i + 1);
    }
    stack->executeFunctionByHandler(handler, 1);
    stack->clean();
}

// Script API ----------------------------------------------------------------

namespace {

LuaWebSocket* socketAt(lua_State* L, int index)
{
    return static_cast<LuaWebSocket*>(tolua_tousertype(L, index, nullptr));
}

int raiseTypeError(lua_State* L, const char* function, tolua_Error* error)
{
    const std::string message = std::string("#ferror in function '") + function + "'.";
    if (!error->type) {
        error->type = "value";
    }
    tolua_error(L, message.c_str(), error);
    return 0;
}

int collect(lua_State* L)
{
    delete socketAt(L, 1);
    return 0;
}

// Makes, connects and pushes a socket; init's refusal (an empty url) still
// gives a socket, which never connects.
int pushNewSocket(lua_State* L, const std::string& url, const std::vector<std::string>& protocols,
                  const std::string& caFile)
{
    auto* socket = new (std::nothrow) LuaWebSocket();
    if (!socket) {
        return 0;
    }
    socket->init(*socket, url, &protocols, caFile);
    pushUserType(L, socket, kType);
    if (lua_type(L, -1) != LUA_TUSERDATA) {
        delete socket;
        return 1;
    }
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

std::vector<std::string> stringList(lua_State* L, int index)
{
    std::vector<std::string> list;
    const int count = static_cast<int>(lua_objlen(L, index));
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_isstring(L, -1)) {
            list.emplace_back(lua_tostring(L, -1));
        }
        lua_pop(L, 1);
    }
    return list;
}

int create(lua_State* L)
{
    tolua_Error error{};
    const int n = lua_gettop(L);
    if (!tolua_isusertable(L, 1, kType, 0, &error) || !tolua_isstring(L, 2, 0, &error)) {
        return raiseTypeError(L, "create", &error);
    }
    const std::string url = lua_tostring(L, 2);
    std::vector<std::string> protocols;
    std::string caFile;
    if (n == 4) {
        if (!tolua_istable(L, 3, 0, &error) || !tolua_isstring(L, 4, 0, &error)) {
            return raiseTypeError(L, "create", &error);
        }
        protocols = stringList(L, 3);
        caFile = lua_tostring(L, 4);
    } else if (n == 3) {
        if (lua_istable(L, 3)) {
            protocols = stringList(L, 3);
        } else if (lua_isstring(L, 3)) {
            caFile = lua_tostring(L, 3);
        } else {
            return luaL_error(L, "The second parameter should be a table contains protocols of string type or a "
                                 "string indicates ca certificate path!");
        }
    }
    return pushNewSocket(L, url, protocols, caFile);
}

int createByAProtocol(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertable(L, 1, kType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isstring(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        return raiseTypeError(L, "createByAProtocol", &error);
    }
    return pushNewSocket(L, lua_tostring(L, 2), {lua_tostring(L, 3)}, "");
}

int createByProtocolArray(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertable(L, 1, kType, 0, &error) || !tolua_isstring(L, 2, 0, &error) ||
        !tolua_isusertype(L, 3, "CCArray", 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        return raiseTypeError(L, "createByProtocolArray", &error);
    }
    std::vector<std::string> protocols;
    if (void* pointer = tolua_tousertype(L, 3, nullptr)) {
        const auto* array = static_cast<const __Array*>(static_cast<Ref*>(pointer));
        for (ssize_t i = 0; i < array->count(); ++i) {
            const auto* text = dynamic_cast<const __String*>(array->getObjectAtIndex(i));
            if (!text) {
                break;
            }
            protocols.emplace_back(text->getCString());
        }
    }
    return pushNewSocket(L, lua_tostring(L, 2), protocols, "");
}

int getReadyState(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        return raiseTypeError(L, "getReadyState", &error);
    }
    LuaWebSocket* socket = socketAt(L, 1);
    lua_pushinteger(L, socket ? static_cast<int>(socket->getReadyState()) : -1);
    return 1;
}

int close(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isnoobj(L, 2, &error)) {
        return raiseTypeError(L, "close", &error);
    }
    if (LuaWebSocket* socket = socketAt(L, 1)) {
        socket->closeAsync();
    }
    return 0;
}

int sendString(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isstring(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        return raiseTypeError(L, "sendString", &error);
    }
    LuaWebSocket* socket = socketAt(L, 1);
    std::size_t size = 0;
    const char* bytes = lua_tolstring(L, 2, &size);
    if (!socket || !bytes) {
        return 0;
    }
    // A zero byte inside makes the message binary.
    if (std::strlen(bytes) == size) {
        socket->send(std::string(bytes, size));
    } else {
        socket->send(reinterpret_cast<const unsigned char*>(bytes), static_cast<unsigned int>(size));
    }
    return 0;
}

// The script's handler kind 0 to 3 as a handler type; raises for others.
int handlerTypeAt(lua_State* L, int index, const char* function)
{
    const double kind = lua_tonumber(L, index);
    if (!(kind >= 0 && kind < LuaWebSocket::kHandlerKinds)) {
        luaL_error(L, "'%s' of WebSocket: handler kind %f is not 0 (open), 1 (message), 2 (close) or 3 (error)",
                   function, kind);
    }
    return static_cast<int>(kind) + LuaWebSocket::kFirstHandlerType;
}

int registerScriptHandler(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !isScriptFunction(L, 2, "LUA_FUNCTION", 0, &error) ||
        !tolua_isnumber(L, 3, 0, &error) || !tolua_isnoobj(L, 4, &error)) {
        return raiseTypeError(L, "registerScriptHandler", &error);
    }
    LuaWebSocket* socket = socketAt(L, 1);
    const int type = handlerTypeAt(L, 3, "registerScriptHandler");
    if (socket) {
        const int handler = refScriptFunction(L, 2);
        ScriptHandlerMgr::getInstance()->registerScriptHandler(socket, handler, type);
    }
    return 0;
}

int unregisterScriptHandler(lua_State* L)
{
    tolua_Error error{};
    if (!tolua_isusertype(L, 1, kType, 0, &error) || !tolua_isnumber(L, 2, 0, &error) || !tolua_isnoobj(L, 3, &error)) {
        return raiseTypeError(L, "unregisterScriptHandler", &error);
    }
    LuaWebSocket* socket = socketAt(L, 1);
    const int type = handlerTypeAt(L, 2, "unregisterScriptHandler");
    if (socket) {
        ScriptHandlerMgr::getInstance()->unregisterScriptHandler(socket, type);
    }
    return 0;
}

int getUrl(lua_State* L)
{
    LuaWebSocket* socket = socketAt(L, 1);
    if (!socket) {
        tolua_error(L, "invalid 'self' in accessing variable 'url'", nullptr);
        return 0;
    }
    lua_pushstring(L, socket->getUrl().c_str());
    return 1;
}

int getProtocol(lua_State* L)
{
    LuaWebSocket* socket = socketAt(L, 1);
    if (!socket) {
        tolua_error(L, "invalid 'self' in accessing variable 'protocol'", nullptr);
        return 0;
    }
    const std::string protocol = socket->getProtocol();
    lua_pushstring(L, protocol.c_str());
    return 1;
}

} // namespace

int registerWebSocketClass(lua_State* L)
{
    manual::registerClass(L, "cc", "WebSocket", kType, "", collect,
                          {{"create", create},
                           {"createByAProtocol", createByAProtocol},
                           {"createByProtocolArray", createByProtocolArray},
                           {"getReadyState", getReadyState},
                           {"close", close},
                           {"sendString", sendString}},
                          {{"url", getUrl, nullptr}, {"protocol", getProtocol, nullptr}});
    return 1;
}

int registerWebSocketManual(lua_State* L)
{
    if (!L) {
        return 0;
    }
    manual::addFunctions(
        L, kType,
        {{"registerScriptHandler", registerScriptHandler}, {"unregisterScriptHandler", unregisterScriptHandler}});
    return 1;
}

} // namespace e2d
