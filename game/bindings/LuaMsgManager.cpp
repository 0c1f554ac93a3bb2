/*
 * Lets Lua scripts open and close sockets, send messages and ask for the system time through the
 * message manager. The usual wrapper builds a GameCall, resolves the receiver unless the member is
 * static, checks the argument count, reads the arguments in script order and asks ok() once before
 * it calls the manager. connectSocketAsync leaves this path: it reads the Lua stack directly and
 * reports its outcome later through a script callback. The register function at the end ties
 * wrappers to the names scripts use.
 */
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "bindings/ScriptCallback.h"
#include "connection/MsgManager.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <cmath>

extern "C" {
#include "lauxlib.h"
}

namespace e2d {

namespace {

using gamescript::GameCall;

int lua_e2d_tervault_MsgManager_constructor(lua_State* L)
{
    auto call = GameCall::constructor(L, "MsgManager");
    if (call.argc() != 0) {
        return call.wrongCount(0);
    }
    // The collector deletes the manager, whose destructor joins its threads.
    gamescript::pushOwnedObject(L, new MsgManager(), "MsgManager");
    return 1;
}

E2D_GAME_INSTANCE(MsgManager, getInstance)
E2D_GAME_INSTANCE(MsgManager, getInstance2)

int lua_e2d_tervault_MsgManager_createSocket(lua_State* L)
{
    GameCall call(L, "MsgManager", "createSocket");
    auto* self = call.self<MsgManager>();
    if (!self) {
        return call.invalidSelf();
    }
    // argc() leaves out the receiver, so createSocket(host, port) counts as 2 and
    // createSocket(host, port, false) as 3. A wrong count is reported against the lower bound, 2.
    if (call.argc() < 2 || call.argc() > 3) {
        return call.wrongCount(2);
    }
    const std::string host = call.readString();
    const uint16_t port = call.readUShort();
    // An omitted reset means true; only an explicit third argument can turn it off. The reads take
    // the arguments in turn, so this one has to follow host and port.
    const bool reset = call.argc() >= 3 ? call.readBool() : true;
    if (!call.ok()) {
        return call.invalidArguments();
    }
    return call.result(self->createSocket(host, port, reset));
}

E2D_GAME_ACTION(MsgManager, connectSocket)

int lua_e2d_tervault_MsgManager_destroySocket(lua_State* L)
{
    GameCall call(L, "MsgManager", "destroySocket");
    auto* self = call.self<MsgManager>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() > 1) {
        return call.wrongCount(0);
    }
    if (call.argc() == 1) {
        call.readBool(); // accepted, not used
    }
    if (!call.ok()) {
        return call.invalidArguments();
    }
    self->destroySocket();
    return call.none();
}

E2D_GAME_GETTER(MsgManager, checkSocket)

int lua_e2d_tervault_MsgManager_getSendByteArray(lua_State* L)
{
    GameCall call(L, "MsgManager", "getSendByteArray");
    auto* self = call.self<MsgManager>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 0) {
        return call.wrongCount(0);
    }
    return call.object(self->getSendByteArray(), "MyByteArray");
}

// Shared body of the two send wrappers. The member to call is a template argument, so each wrapper
// is bound to its sender at compile time and passes only the method name at run time. Both numbers
// are read as unsigned shorts and widened to int, so the sender sees 0 to 65535 although its
// parameters are signed.
template <void (MsgManager::*send)(int, int)> int sendBody(lua_State* L, const char* method)
{
    GameCall call(L, "MsgManager", method);
    auto* self = call.self<MsgManager>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 2) {
        return call.wrongCount(2);
    }
    const uint16_t id = call.readUShort();
    const uint16_t extra = call.readUShort();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    (self->*send)(id, extra);
    return call.none();
}

int lua_e2d_tervault_MsgManager_sendMessage(lua_State* L)
{
    return sendBody<&MsgManager::sendMessage>(L, "sendMessage");
}

int lua_e2d_tervault_MsgManager_sendPbMessage(lua_State* L)
{
    return sendBody<&MsgManager::sendPbMessage>(L, "sendPbMessage");
}

E2D_GAME_SETTER(MsgManager, onSocketError, readInt)
E2D_GAME_SETTER(MsgManager, update, readFloat)

int lua_e2d_tervault_MsgManager_getSystemTime(lua_State* L)
{
    GameCall call(L, "MsgManager", "getSystemTime");
    // A static member: no receiver is resolved, and a wrong count goes through wrongCountStatic
    // instead of wrongCount.
    if (call.argc() != 0) {
        return call.wrongCountStatic(0);
    }
    return call.result(MsgManager::getSystemTime());
}

int lua_e2d_tervault_MsgManager_setParseMsgLimitTime(lua_State* L)
{
    GameCall call(L, "MsgManager", "setParseMsgLimitTime");
    if (call.argc() != 1) {
        return call.wrongCountStatic(1);
    }
    const int32_t limit = call.readInt();
    if (!call.ok()) {
        return call.invalidArguments();
    }
    MsgManager::setParseMsgLimitTime(limit);
    return call.none();
}

} // namespace

// host, port, reset, function: no type checks; the port is truncated to an
// unsigned 32-bit number of which the low 16 bits are used.
int lua_e2d_tervault_MsgManager_connectSocketAsync(lua_State* L)
{
    GameCall call(L, "MsgManager", "connectSocketAsync");
    auto* self = call.self<MsgManager>();
    if (!self) {
        return call.invalidSelf();
    }
    if (call.argc() != 4) {
        return luaL_error(L,
                          "'connectSocketAsync' function of MsgManager has wrong number of arguments: %d, was "
                          "expecting %d\n",
                          call.argc(), 4);
    }
    // Index 1 holds the receiver, so the four counted arguments sit at indices 2 to 5.
    const std::string host = gamescript::looseText(L, 2);
    const double number = lua_tonumber(L, 3);
    // For example, 65616 fits in 32 bits but keeps only its low 16 bits, giving port 80.
    const auto port = static_cast<uint16_t>(gamescript::clampUint32(number));
    const bool reset = lua_toboolean(L, 4) != 0;
    // Stored before the connect starts, because the lambda can run after this function has
    // returned and its stack slots are gone. The lambda holds its own copy of the handle for that
    // time.
    auto callback = ScriptCallback::store(L, 5);
    self->createSocketAsync(host, port, reset, [callback](bool connected) {
        // With no stack to run on, the outcome is dropped. The 1 given to run() matches the single
        // boolean pushed.
        if (LuaStack* stack = callback->stack()) {
            stack->pushBoolean(connected);
            callback->run(1);
        }
    });
    return 0;
}

// The class name here has to match the one the constructor pushes its objects under. Each key in
// the list is the method name a script writes, so renaming one breaks scripts while the C++ still
// builds.
int lua_register_e2d_tervault_MsgManager(lua_State* L)
{
    gamescript::registerGameClass(L, "MsgManager", "", gamescript::collectObject<MsgManager>, &typeid(MsgManager),
                                  {
                                      {"new", lua_e2d_tervault_MsgManager_constructor},
                                      {"destroySocket", lua_e2d_tervault_MsgManager_destroySocket},
                                      {"createSocket", lua_e2d_tervault_MsgManager_createSocket},
                                      {"checkSocket", lua_e2d_tervault_MsgManager_checkSocket},
                                      {"getSendByteArray", lua_e2d_tervault_MsgManager_getSendByteArray},
                                      {"onSocketError", lua_e2d_tervault_MsgManager_onSocketError},
                                      {"update", lua_e2d_tervault_MsgManager_update},
                                      {"connectSocket", lua_e2d_tervault_MsgManager_connectSocket},
                                      {"sendMessage", lua_e2d_tervault_MsgManager_sendMessage},
                                      {"sendPbMessage", lua_e2d_tervault_MsgManager_sendPbMessage},
                                      {"getSystemTime", lua_e2d_tervault_MsgManager_getSystemTime},
                                      {"getInstance", lua_e2d_tervault_MsgManager_getInstance},
                                      {"getInstance2", lua_e2d_tervault_MsgManager_getInstance2},
                                      {"setParseMsgLimitTime", lua_e2d_tervault_MsgManager_setParseMsgLimitTime},
                                  });
    return 1;
}

} // namespace e2d
