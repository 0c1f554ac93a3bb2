#pragma once
// The game's end of the socket to a web view's host: the game's messages
// queued and written as the socket takes them (never waiting on it), and
// the host's messages read without waiting, each checked against its kind's
// bound (WebHostProtocol) before its body is read. Files passed with a
// message (the picture buffers) are sent with its first byte. Nothing the
// host sends is read past its bound, and no file the host sends is taken.
// Main thread only.

#include "platform/linux/webview/WebHostProtocol.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace e2d {

class WebHostChannel {
public:
    using Clock = std::chrono::steady_clock;

    // What may wait for the host: past it the host is taken for one that
    // does not read (a page string and a script of the largest each, and
    // change).
    static constexpr std::size_t kMaxQueuedBytes =
        WebHostProtocol::kMaxPageBytes + WebHostProtocol::kMaxScriptBytes + (std::size_t(16) << 20);

    // Takes `socket` over (non-blocking).
    explicit WebHostChannel(int socket);
    ~WebHostChannel();
    WebHostChannel(const WebHostChannel&) = delete;
    WebHostChannel& operator=(const WebHostChannel&) = delete;

    // Queues a message (with copies of `files`) and writes what the socket
    // takes. False, queueing nothing, when the queue would pass its bound.
    bool send(const WebHostMessage& message, const std::vector<int>& files = {});
    // Writes what waits, as far as the socket takes it; false once writing
    // failed (the host has gone).
    bool flush();
    // Bytes waiting, and when a byte last went (or the queue emptied).
    std::size_t queuedBytes() const { return _queuedBytes; }
    Clock::time_point lastWritten() const { return _lastWritten; }

    enum class Read { Message, Nothing, Closed, Broken };
    // The next whole message, when the socket holds it (reading at most
    // `byteBudget` bytes, counted down); Closed when the host closed its
    // end, Broken (with why) when what it sent breaks the protocol.
    Read read(WebHostMessage& message, std::size_t& byteBudget, std::string& why);
    // The most body bytes read at once.
    std::size_t mostHeld() const { return _reader.mostHeld(); }

private:
    struct Outgoing {
        std::string bytes;
        std::vector<int> files;
    };

    int _socket;
    WebHostProtocol _reader{false};
    std::deque<Outgoing> _queue;
    std::size_t _queuedBytes = 0;
    std::size_t _frontWritten = 0;
    Clock::time_point _lastWritten = Clock::now();
    bool _failed = false;
};

} // namespace e2d
