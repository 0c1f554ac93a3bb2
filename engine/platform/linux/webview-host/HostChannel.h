#pragma once
// The host's end of its socket to the game: the game's messages read as
// they come (WebHostProtocol, with the shared-memory files that travel
// with them) and handed to a handler, and the host's messages queued and
// written as the socket takes them, all on the GLib main loop. The game is
// the host's parent and the only one who talks to it, yet its messages are
// read within their bounds as the game reads the host's. The socket's end,
// a broken message and a game that stops reading for long (more than
// kMaxQueuedBytes waiting) close the channel: the host is done.

#include "platform/linux/webview/WebHostProtocol.h"

#include <glib.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace e2d {

class HostChannel {
public:
    // What the host may have waiting for the game.
    static constexpr std::size_t kMaxQueuedBytes = std::size_t(96) << 20;
    // Files that came with messages and were not yet taken.
    static constexpr std::size_t kMaxWaitingFiles = 2 * WebHostProtocol::kMaxBuffers;

    using Handler = std::function<void(WebHostMessage& message)>;
    using Closed = std::function<void(const std::string& why)>;

    // Reads and writes `socket` (taken over) on the default main context.
    HostChannel(int socket, Handler onMessage, Closed onClosed);
    ~HostChannel();
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    void send(const WebHostMessage& message);
    // A line for the game's log, cut to the Log message's bound.
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands over the `count` oldest files that came with the messages;
    // false (and none) when fewer came.
    bool takeFiles(std::size_t count, std::vector<int>& files);
    // Writes what waits, blocking up to `seconds`; for the last words
    // before the host ends.
    void flush(double seconds);
    bool closed() const { return _closed; }

private:
    static gboolean onReadable(gint fd, GIOCondition condition, gpointer data);
    static gboolean onWritable(gint fd, GIOCondition condition, gpointer data);
    void read();
    bool write();
    void close(const std::string& why);

    int _socket;
    Handler _onMessage;
    Closed _onClosed;
    WebHostProtocol _reader{true};
    std::deque<std::string> _queue;
    std::size_t _queuedBytes = 0;
    std::size_t _frontWritten = 0;
    std::deque<int> _files;
    guint _readSource = 0;
    guint _writeSource = 0;
    bool _closed = false;
};

} // namespace e2d
