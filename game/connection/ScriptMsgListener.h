#pragma once
// The connection's listener as the scripts see it: a lost connection goes to
// script listener 3 with (code, connection index, 0); every received packet
// goes to script listener 4 with (connection index, the receive array typed
// "MyByteArray", ""). Until the world-state store's native fast path lands,
// no packet is consumed natively. World resets are left to that store.

#include "connection/MsgListener.h"

class ScriptMsgListener : public MsgListener {
public:
    void onSocketError(int code, int connectionIndex) override;
    void onPacket(int connectionIndex, MyByteArray& packet) override;
    void onWorldReset(int connectionIndex) override;

    static ScriptMsgListener& shared();
};
