/*
 * Runs a TCP server on the loopback interface that lets a test play the game server's side of a
 * connection. One thread accepts clients and starts a reader thread for each; the readers append
 * what arrives to a shared buffer. mutex_ guards the client list, counter, readers and buffer, and
 * changed_ wakes the waiting methods. Tests usually wait for a client first, because play and
 * startFlood send to the newest one. Frames are assembled by static helpers and sent on the
 * caller's thread or, for a flood, on a thread of its own.
 */
#include "support/TestGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace e2dtest {

namespace {

bool writeAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error return instead of a
        // SIGPIPE that would end the test process. A send may take only part of the data, hence
        // the loop.
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0) {
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

// Writes the low bytes of value, lowest first: 1000 with width 2 becomes E8 03. The vector must
// already reach at + width.
void putLE(std::vector<uint8_t>& v, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i) {
        v[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

TestGameServer::TestGameServer()
{
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) {
        throw std::runtime_error("TestGameServer: socket failed");
    }
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so tests running side by side don't collide.
    // getsockname below reads back which one it was.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("TestGameServer: bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestGameServer::~TestGameServer()
{
    stopping_ = true;
    // Unblock every thread first: the flood may sit in a send the client
    // no longer reads.
    ::shutdown(listenFd_, SHUT_RDWR);
    // Once the accept thread has ended, no client or reader can be added, so the lists handled
    // below are complete.
    acceptThread_.join();
    ::close(listenFd_);
    std::vector<std::thread> readers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int fd : clients_) {
            ::shutdown(fd, SHUT_RDWR);
        }
        // The readers are moved out so they can be joined without the lock. A reader takes mutex_
        // to store its bytes, and joining it with the lock held could wait for ever.
        readers.swap(readers_);
    }
    if (floodThread_.joinable()) {
        floodThread_.join();
    }
    for (auto& t : readers) {
        t.join();
    }
    // Closed only after the flood and reader threads have ended; closing earlier could let the
    // system reuse a descriptor number that a thread is still using.
    for (int fd : clients_) {
        ::close(fd);
    }
}

void TestGameServer::acceptLoop()
{
    while (!stopping_) {
        int fd = ::accept(listenFd_, nullptr, nullptr);
        // The destructor's shutdown of the listening socket makes a blocked accept fail, which
        // ends this thread.
        if (fd < 0) {
            return;
        }
        // Sends small writes at once rather than holding them back to be merged, so the pauses
        // between the steps of play show up at the client.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Client, counter and reader are registered under one lock, so a test woken by
        // waitForClients also finds the new descriptor through newestClient.
        std::lock_guard<std::mutex> lock(mutex_);
        clients_.push_back(fd);
        ++accepted_;
        readers_.emplace_back([this, fd] { readLoop(fd); });
        changed_.notify_all();
    }
}

void TestGameServer::readLoop(int fd)
{
    uint8_t buf[65536];
    for (;;) {
        ssize_t k = ::recv(fd, buf, sizeof buf, 0);
        // Zero means the peer closed its side and a negative value is an error or a shutdown. The
        // descriptor is left open for the destructor to close.
        if (k <= 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Bytes from all clients go into this one buffer in order of arrival, with nothing to tell
        // the connections apart.
        received_.insert(received_.end(), buf, buf + k);
        changed_.notify_all();
    }
}

bool TestGameServer::waitForClients(int n, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // accepted_ counts connections made so far and does not drop when one ends, so n is a running
    // total.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return accepted_ >= n; });
}

int TestGameServer::clientCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

int TestGameServer::newestClient() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return clients_.empty() ? -1 : clients_.back();
}

bool TestGameServer::play(const std::vector<Step>& steps)
{
    // The descriptor is picked once, so a client that connects during the pauses does not receive
    // the remaining bytes.
    int fd = newestClient();
    if (fd < 0) {
        return false;
    }
    for (const Step& step : steps) {
        if (!step.bytes.empty() && !writeAll(fd, step.bytes.data(), step.bytes.size())) {
            return false;
        }
        if (step.pauseAfterMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseAfterMs));
        }
        if (step.closeAfter) {
            closeClient();
        }
    }
    return true;
}

void TestGameServer::closeClient()
{
    // shutdown, not close: the reader thread still owns the descriptor.
    int fd = newestClient();
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

std::vector<uint8_t> TestGameServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

// Waits for the total since the start, not for n further bytes; if that many are already there it
// returns at once.
bool TestGameServer::waitForReceived(size_t n, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return received_.size() >= n; });
}

void TestGameServer::startFlood(uint32_t count, size_t frameSize)
{
    // The smallest frame is a 14-byte header plus the 4-byte frame index.
    if (frameSize < 18) {
        frameSize = 18;
    }
    // An earlier flood is waited for first, as assigning to a std::thread that is still joinable
    // ends the process.
    if (floodThread_.joinable()) {
        floodThread_.join();
    }
    floodDone_ = false;
    int fd = newestClient();
    floodThread_ = std::thread([this, fd, count, frameSize] {
        std::vector<uint8_t> chunk;
        // Frames are sent in batches of about 64 KB: 100-byte frames go 655 at a time, while a
        // frame larger than 65536 bytes goes alone.
        const size_t perChunk = std::max<size_t>(1, 65536 / frameSize);
        for (uint32_t i = 0; i < count && !stopping_;) {
            chunk.clear();
            for (size_t k = 0; k < perChunk && i < count; ++k, ++i) {
                size_t at = chunk.size();
                chunk.resize(at + frameSize);
                // The length prefix does not count its own four bytes, so an 18-byte frame carries
                // 14.
                putLE(chunk, at, static_cast<uint32_t>(frameSize - 4), 4);
                putLE(chunk, at + 4, 0, 2);
                putLE(chunk, at + 6, 1000, 2);
                putLE(chunk, at + 8, 0, 2);
                putLE(chunk, at + 10, 0, 4);
                putLE(chunk, at + 14, i, 4);
                for (size_t b = 18; b < frameSize; ++b) {
                    // The filler depends on frame index and position, cut to a byte: frame 2 has
                    // 20 at offset 18. A receiver can recompute it to check the content.
                    chunk[at + b] = static_cast<uint8_t>(i + b);
                }
            }
            if (fd < 0 || !writeAll(fd, chunk.data(), chunk.size())) {
                break;
            }
        }
        // Set on each way out of the loop, including a failed send or a missing client, so it says
        // the flood has ended, not that all frames were sent.
        floodDone_ = true;
    });
}

bool TestGameServer::waitFlood(int timeoutMs)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!floodDone_) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

std::vector<uint8_t> TestGameServer::frame(uint16_t msgId, const std::vector<uint8_t>& body)
{
    // The header is 14 bytes, with the id at offset 6 and the fields not written here left zero. A
    // 3-byte body gives 17 bytes in total and a prefix of 13.
    std::vector<uint8_t> v(14 + body.size(), 0);
    putLE(v, 0, static_cast<uint32_t>(10 + body.size()), 4);
    putLE(v, 6, msgId, 2);
    std::copy(body.begin(), body.end(), v.begin() + 14);
    return v;
}

std::vector<uint8_t> TestGameServer::rawFrame(uint32_t prefix, size_t bodyLength, uint8_t fill)
{
    // The prefix is written as given and not checked against bodyLength, so a test can announce
    // more or fewer bytes than follow.
    std::vector<uint8_t> v(4 + bodyLength, fill);
    putLE(v, 0, prefix, 4);
    return v;
}

std::vector<uint8_t> TestGameServer::join(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

} // namespace e2dtest
