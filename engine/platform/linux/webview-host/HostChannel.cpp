/*
 * Carries messages both ways over one socket without blocking the main loop, except in flush.
 * Incoming bytes go to the protocol reader and each finished message to the handler, while
 * descriptors that came along wait in a queue until takeFiles. Outgoing messages are queued and
 * written at once as far as the socket allows; a writable watch exists only while something is
 * left over. Any fatal condition goes through close, which marks the channel and reports once; the
 * descriptors stay open until the destructor.
 */
#include "platform/linux/webview-host/HostChannel.h"

#include <glib-unix.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace e2d {

namespace {

// Messages handled in one turn of the main loop before it goes round again.
constexpr int kMessagesPerTurn = 64;
// Bytes asked of one read.
constexpr std::size_t kMostRead = 65536;

} // namespace

HostChannel::HostChannel(int socket, Handler onMessage, Closed onClosed)
    : _socket(socket), _onMessage(std::move(onMessage)), _onClosed(std::move(onClosed))
{
    // The watch keeps a plain pointer to this object, so the channel has to stay at its address
    // until the watch is removed.
    _readSource = g_unix_fd_add(_socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &onReadable, this);
}

HostChannel::~HostChannel()
{
    // Watches go before the socket is closed, or the loop would poll a descriptor number that may
    // already belong to something else.
    if (_readSource)
        g_source_remove(_readSource);
    if (_writeSource)
        g_source_remove(_writeSource);
    // Files nobody took are still owned here; those handed out by takeFiles are the caller's to
    // close.
    for (int file : _files)
        ::close(file);
    ::close(_socket);
}

gboolean HostChannel::onReadable(gint, GIOCondition, gpointer data)
{
    auto* channel = static_cast<HostChannel*>(data);
    channel->read();
    if (channel->_closed) {
        // GLib drops the watch on this return value, so the id is forgotten to keep the destructor
        // from removing it a second time.
        channel->_readSource = 0;
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean HostChannel::onWritable(gint, GIOCondition, gpointer data)
{
    auto* channel = static_cast<HostChannel*>(data);
    if (channel->write())
        return G_SOURCE_CONTINUE;
    channel->_writeSource = 0;
    return G_SOURCE_REMOVE;
}

void HostChannel::read()
{
    // Only finished messages count towards the turn. Whatever is left in the socket makes the
    // watch fire again, so stopping early loses nothing.
    for (int handled = 0; handled < kMessagesPerTurn && !_closed;) {
        const std::size_t want = std::min(_reader.want(), kMostRead);
        // Room for as many descriptors as may wait at all; if more arrive the kernel sets
        // MSG_CTRUNC, which closes the channel below.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxWaitingFiles)];
        iovec io{_reader.space(), want};
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        // MSG_CMSG_CLOEXEC marks received files as they arrive, leaving no moment in which a
        // program started by the host could inherit them.
        const ssize_t got = ::recvmsg(_socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            close(got == 0 ? "the game closed the socket" : std::string("reading failed: ") + std::strerror(errno));
            return;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS)
                continue;
            // The length includes the header: three files on a 64-bit system give 28 - 16 = 12
            // bytes, so 3.
            const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int file = -1;
                std::memcpy(&file, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                // Queued before the checks below, so that the destructor closes them even if this
                // read ends the channel, and before the handler runs, so that it can take them.
                _files.push_back(file);
            }
        }
        if (_files.size() > kMaxWaitingFiles || (header.msg_flags & MSG_CTRUNC)) {
            close("more shared files than the pictures need");
            return;
        }
        if (!_reader.filled(static_cast<std::size_t>(got))) {
            close("the game's message is broken: " + _reader.why());
            return;
        }
        WebHostMessage message;
        if (_reader.take(message)) {
            ++handled;
            // The handler may send, and that may close the channel, which the loop condition
            // notices. It must not destroy the channel, whose members are used again after it
            // returns.
            _onMessage(message);
        }
    }
}

bool HostChannel::takeFiles(std::size_t count, std::vector<int>& files)
{
    files.clear();
    // All or nothing: with three files waiting, asking for two gives the oldest two and leaves
    // one, while asking for four gives none and leaves all three.
    if (_files.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        files.push_back(_files.front());
        _files.pop_front();
    }
    return true;
}

void HostChannel::send(const WebHostMessage& message)
{
    if (_closed)
        return;
    std::string bytes = WebHostProtocol::encode(message);
    // A message counts in full until its last byte is written, even when part of it has gone out.
    // The one that would pass the limit is dropped and the channel closed.
    if (_queuedBytes + bytes.size() > kMaxQueuedBytes) {
        close("the game has not read " + std::to_string(_queuedBytes) + " bytes sent to it");
        return;
    }
    _queuedBytes += bytes.size();
    _queue.push_back(std::move(bytes));
    // Watched only after the socket refused bytes: a socket with room is writable nearly all the
    // time and would keep the main loop spinning.
    if (write() && !_writeSource)
        _writeSource = g_unix_fd_add(_socket, G_IO_OUT, &onWritable, this);
}

// True means that bytes still wait for the socket; false means that the queue is empty or the
// channel closed, so callers stop waiting in both cases.
bool HostChannel::write()
{
    while (!_queue.empty() && !_closed) {
        const std::string& front = _queue.front();
        const ssize_t sent =
            ::send(_socket, front.data() + _frontWritten, front.size() - _frontWritten, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0) {
            close(std::string("writing failed: ") + std::strerror(errno));
            return false;
        }
        _frontWritten += static_cast<std::size_t>(sent);
        if (_frontWritten == front.size()) {
            _queuedBytes -= front.size();
            _queue.pop_front();
            _frontWritten = 0;
        }
    }
    return false;
}

void HostChannel::flush(double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Writing is tried before the clock is read, so even 0 seconds sends what the socket takes at
    // once. The result of poll does not matter, as the next write and the deadline decide.
    while (write()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd writable{_socket, POLLOUT, 0};
        ::poll(&writable, 1, static_cast<int>(left.count()));
    }
}

void HostChannel::log(const char* format, ...)
{
    char line[WebHostProtocol::kMaxLogBytes + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    WebHostMessage message;
    message.kind = WebHostKind::Log;
    message.s[0] = line;
    send(message);
}

void HostChannel::close(const std::string& why)
{
    if (_closed)
        return;
    // Set before the callback, so that a send or log made from it returns at once and a second
    // close reports nothing.
    _closed = true;
    if (_onClosed)
        _onClosed(why);
}

} // namespace e2d
