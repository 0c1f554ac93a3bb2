/*
 * Turns connection events into calls of the script functions registered with LuaObjectBridge. The
 * function is looked up on each event, so a changed registration applies from the next one, and
 * without a registration the event is dropped.
 */
#include "connection/ScriptMsgListener.h"

#include "connection/LuaObjectBridge.h"
#include "connection/MyByteArray.h"

namespace e2d {

void ScriptMsgListener::onSocketError(int code, int connectionIndex)
{
    if (!LuaObjectBridge::isLuaEventListener(LuaObjectBridge::kSocketErrorListener)) {
        return;
    }
    const std::string& name = LuaObjectBridge::getLuaEventListener(LuaObjectBridge::kSocketErrorListener);
    LuaObjectBridge::doLuaBy3Int(name.c_str(), code, connectionIndex, 0);
}

void ScriptMsgListener::onPacket(int connectionIndex, MyByteArray& packet)
{
    if (!LuaObjectBridge::isLuaEventListener(LuaObjectBridge::kServerMessageListener)) {
        return;
    }
    // Scripts parse the header themselves, so they need the array at its first byte.
    packet.setPos(0);
    const std::string& name = LuaObjectBridge::getLuaEventListener(LuaObjectBridge::kServerMessageListener);
    LuaObjectBridge::doLuaByIVSS(name.c_str(), connectionIndex, &packet, "MyByteArray", "");
}

void ScriptMsgListener::onWorldReset(int) {}

ScriptMsgListener& ScriptMsgListener::shared()
{
    static ScriptMsgListener listener;
    return listener;
}

} // namespace e2d
