#pragma once
// The connection managers' default listener: forwards to the world-state
// store of the moment (ProcMsgMgr::getInstance, made on first use), so a
// store destroyed with destoryInstance is never called afterwards.

#include "connection/MsgListener.h"

namespace e2d {

class WorldMsgListener : public MsgListener {
public:
    void onSocketError(int code, int connectionIndex) override;
    void onPacket(int connectionIndex, MyByteArray& packet) override;
    void onWorldReset(int connectionIndex) override;

    static WorldMsgListener& shared();
};

} // namespace e2d
