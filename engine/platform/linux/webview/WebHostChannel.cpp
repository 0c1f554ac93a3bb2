#include "platform/linux/webview/WebHostChannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace e2d {

namespace {

// Bytes asked of one read.
constexpr std::size_t kMostRead = 65536;

} // namespace

WebHostChannel::WebHostChannel(int socket) : _socket(socket) {}

WebHostChannel::~WebHostChannel()
{
    for (Outgoing& outgoing : _queue)
        for (int file : outgoing.files)
            ::close(file);
    ::close(_socket);
}

bool WebHostChannel::send(const WebHostMessage& message, const std::vector<int>& files)
{
    std::string bytes = WebHostProtocol::encode(message);
    if (_queuedBytes + bytes.size() > kMaxQueuedBytes)
        return false;
    Outgoing outgoing;
    for (int file : files) {
        const int copy = ::fcntl(file, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0)
            outgoing.files.push_back(copy);
    }
    if (_queue.empty())
        _lastWritten = Clock::now();
    _queuedBytes += bytes.size();
    outgoing.bytes = std::move(bytes);
    _queue.push_back(std::move(outgoing));
    flush();
    return true;
}

bool WebHostChannel::flush()
{
    while (!_queue.empty() && !_failed) {
        Outgoing& front = _queue.front();
        iovec io{&front.bytes[_frontWritten], front.bytes.size() - _frontWritten};
        msghdr header{};
        header.msg_iov = &io;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * WebHostProtocol::kMaxBuffers)];
        // The files go with the message's first byte.
        if (_frontWritten == 0 && !front.files.empty() && front.files.size() <= WebHostProtocol::kMaxBuffers) {
            const std::size_t size = sizeof(int) * front.files.size();
            header.msg_control = control;
            header.msg_controllen = CMSG_SPACE(size);
            cmsghdr* c = CMSG_FIRSTHDR(&header);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(size);
            std::memcpy(CMSG_DATA(c), front.files.data(), size);
        }
        const ssize_t sent = ::sendmsg(_socket, &header, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            _failed = true;
            return false;
        }
        _lastWritten = Clock::now();
        for (int file : front.files)
            ::close(file);
        front.files.clear();
        _frontWritten += static_cast<std::size_t>(sent);
        if (_frontWritten == front.bytes.size()) {
            _queuedBytes -= front.bytes.size();
            _queue.pop_front();
            _frontWritten = 0;
        }
    }
    return !_failed;
}

WebHostChannel::Read WebHostChannel::read(WebHostMessage& message, std::size_t& byteBudget, std::string& why)
{
    while (byteBudget > 0) {
        if (_reader.broken()) {
            why = _reader.why();
            return Read::Broken;
        }
        if (_reader.take(message))
            return Read::Message;
        const std::size_t want = std::min({_reader.want(), kMostRead, byteBudget});
        // No control buffer: a file the host might send is never taken.
        const ssize_t got = ::recv(_socket, _reader.space(), want, MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Read::Nothing;
        if (got <= 0)
            return Read::Closed;
        byteBudget -= static_cast<std::size_t>(got);
        if (!_reader.filled(static_cast<std::size_t>(got))) {
            why = _reader.why();
            return Read::Broken;
        }
    }
    if (_reader.take(message))
        return Read::Message;
    return Read::Nothing;
}

} // namespace e2d
