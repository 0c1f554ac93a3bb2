/*
 * Passes socket errors, packets and world resets on to ProcMsgMgr, asking for the instance on
 * every call and keeping no pointer to it.
 */
#include "connection/WorldMsgListener.h"

#include "connection/ProcMsgMgr.h"

namespace e2d {

void WorldMsgListener::onSocketError(int code, int connectionIndex)
{
    ProcMsgMgr::getInstance()->onSocketError(code, connectionIndex);
}

void WorldMsgListener::onPacket(int connectionIndex, MyByteArray& packet)
{
    ProcMsgMgr::getInstance()->onPacket(connectionIndex, packet);
}

void WorldMsgListener::onWorldReset(int connectionIndex)
{
    ProcMsgMgr::getInstance()->onWorldReset(connectionIndex);
}

WorldMsgListener& WorldMsgListener::shared()
{
    // Holds no state, so one object can serve several connections.
    static WorldMsgListener listener;
    return listener;
}

} // namespace e2d
