#pragma once
// The connection's listener as the scripts alone see it: a lost connection
// goes to script listener 3 with (code, connection index, 0); every received
// packet goes to script listener 4 with (connection index, the receive array
// typed "MyByteArray", ""), none consumed natively; world resets are ignored.
// The world-state store reports lost connections through it.

#include "connection/MsgListener.h"

namespace e2d {

class ScriptMsgListener : public MsgListener {
public:
    void onSocketError(int code, int connectionIndex) override;
    void onPacket(int connectionIndex, MyByteArray& packet) override;
    void onWorldReset(int connectionIndex) override;

    static ScriptMsgListener& shared();
};

} // namespace e2d
