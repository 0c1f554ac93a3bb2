#pragma once
// Seam: where the connection manager reports to the rest of the game: the
// world-state store (ProcMsgMgr) in the program, recording fakes in tests.
// Main thread only.

namespace e2d {

class MyByteArray;

class MsgListener {
public:
    virtual ~MsgListener() = default;
    // The lost-connection listener (script listener 3): called with the error
    // code and the connection index; the scripts receive (code, index, 0).
    virtual void onSocketError(int code, int connectionIndex) = 0;
    // One received packet, prefix and 14-byte header included, the array
    // positioned at its start (the world-state store's parseSvrMsg goes
    // here). Bytes left unread are skipped afterwards.
    virtual void onPacket(int connectionIndex, MyByteArray& packet) = 0;
    // A connect that asked for it succeeded: reset the world state
    // (ProcMsgMgr::initClient).
    virtual void onWorldReset(int connectionIndex) = 0;
};

} // namespace e2d
