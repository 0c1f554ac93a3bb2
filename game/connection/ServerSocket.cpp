#include "connection/ServerSocket.h"

#include "base/Log.h"

#include <algorithm>
#include <cstring>

ServerSocket::ServerSocket(asio::io_context& io, KPageList* pool)
    : io_(io), socket_(io), readBuffer_(kBufferSize), writeBuffer_(kBufferSize), recvStore_(pool), sendStore_(pool),
      stage_(2 * kBufferSize)
{
}

ServerSocket::~ServerSocket() = default;

bool ServerSocket::connect(const std::string& host, int port, bool noDelay, bool keepAlive, bool linger)
{
    if (port <= 0 || port > 65535) {
        e2d::log("ServerSocket: refused port %d: outside 1..65535", port);
        return false;
    }
    const uint64_t closesBefore = closeRequests_.load(std::memory_order_acquire);
    try {
        const std::string portText = std::to_string(port);
        asio::ip::tcp::resolver resolver(io_);
        std::error_code error;
        auto endpoints = resolver.resolve(host, portText, asio::ip::resolver_base::address_configured, error);
        if (error || endpoints.empty()) {
            // A device with only loopback configured still reaches a local server.
            endpoints = resolver.resolve(host, portText, error);
        }
        if (error) {
            e2d::log("ServerSocket: cannot resolve \"%s\": %s", host.c_str(), error.message().c_str());
            return false;
        }
        asio::ip::tcp::socket connected(io_);
        asio::connect(connected, endpoints, error);
        if (error) {
            e2d::log("ServerSocket: cannot connect to \"%s\" port %d: %s", host.c_str(), port, error.message().c_str());
            return false;
        }
        if (noDelay) {
            connected.set_option(asio::ip::tcp::no_delay(true));
        }
        if (keepAlive) {
            connected.set_option(asio::socket_base::keep_alive(true));
        }
        if (linger) {
            // Closing resets the connection at once instead of draining it.
            connected.set_option(asio::socket_base::linger(true, 0));
        }
        closed_.store(false, std::memory_order_release);
        if (closeRequests_.load(std::memory_order_acquire) != closesBefore) {
            closed_.store(true, std::memory_order_release);
            return false; // closed while connecting
        }
        auto self = shared_from_this();
        asio::post(io_, [self, s = std::move(connected)]() mutable { self->install(std::move(s)); });
        return true;
    } catch (const std::exception& e) {
        e2d::log("ServerSocket: cannot connect to \"%s\" port %d: %s", host.c_str(), port, e.what());
        closed_.store(true, std::memory_order_release);
        return false;
    }
}

void ServerSocket::install(asio::ip::tcp::socket connected)
{
    std::error_code ignored;
    if (closed_.load(std::memory_order_acquire)) {
        connected.close(ignored);
        return;
    }
    ++generation_;
    if (socket_.is_open()) {
        socket_.close(ignored);
    }
    socket_ = std::move(connected);
    writeBuffer_.consume(writeBuffer_.size());
    readPaused_.store(false);
    startRead();
}

void ServerSocket::close()
{
    closeRequests_.fetch_add(1, std::memory_order_acq_rel);
    closed_.store(true, std::memory_order_release);
    auto self = shared_from_this();
    asio::post(io_, [self] { self->closeOnNetworkThread(); });
}

void ServerSocket::closeOnNetworkThread()
{
    closed_.store(true, std::memory_order_release);
    if (socket_.is_open()) {
        std::error_code ignored;
        socket_.close(ignored);
    }
}

int ServerSocket::send(const void* data, int len)
{
    if (data == nullptr || len < 1 || isClosed()) {
        return 0;
    }
    if (sendStore_.count() + len > kSendStoreLimit) {
        e2d::log("ServerSocket: refused %d bytes to send: %lld already queued", len,
                 static_cast<long long>(sendStore_.count()));
        return 0;
    }
    if (!sendStore_.write(data, static_cast<size_t>(len))) {
        e2d::log("ServerSocket: refused %d bytes to send: out of memory", len);
        return 0;
    }
    return 1;
}

void ServerSocket::flush()
{
    // Only this thread adds to the send store, so an empty store stays empty
    // until the next send; waking the network thread would do nothing.
    if (sendStore_.count() > 0) {
        postSend(false);
    }
}

void ServerSocket::postSend(bool continueWrite)
{
    auto self = shared_from_this();
    asio::post(io_, [self, continueWrite] { self->sendPump(continueWrite); });
}

void ServerSocket::sendPump(bool continueWrite)
{
    if (!socket_.is_open()) {
        return;
    }
    if (!continueWrite && writeBuffer_.size() != 0) {
        return; // the running write posts the pump again when it completes
    }
    size_t n = std::min(static_cast<size_t>(sendStore_.count()), writeBuffer_.room());
    if (n > 0 && sendStore_.read(writeBuffer_.end(), n)) {
        writeBuffer_.commit(n);
    }
    if (writeBuffer_.size() != 0) {
        startWrite();
    }
}

void ServerSocket::startWrite()
{
    auto self = shared_from_this();
    const uint64_t generation = generation_;
    asio::async_write(socket_, asio::buffer(writeBuffer_.data(), writeBuffer_.size()),
                      [self, generation](const std::error_code& error, size_t count) {
                          self->onWriteDone(error, count, generation);
                      });
}

void ServerSocket::onWriteDone(const std::error_code& error, size_t count, uint64_t generation)
{
    if (generation != generation_) {
        return;
    }
    if (error) {
        closeOnNetworkThread();
        return;
    }
    writeBuffer_.consume(count);
    postSend(writeBuffer_.size() != 0);
}

void ServerSocket::startRead()
{
    if (!socket_.is_open()) {
        return;
    }
    auto self = shared_from_this();
    const uint64_t generation = generation_;
    socket_.async_read_some(
        asio::buffer(readBuffer_.data(), readBuffer_.capacity()),
        [self, generation](const std::error_code& error, size_t count) { self->onRead(error, count, generation); });
}

void ServerSocket::onRead(const std::error_code& error, size_t count, uint64_t generation)
{
    if (generation != generation_) {
        return;
    }
    if (error) {
        closeOnNetworkThread();
        return;
    }
    if (!recvStore_.write(readBuffer_.data(), count)) {
        e2d::log("ServerSocket: closing: no memory for %zu received bytes", count);
        closeOnNetworkThread();
        return;
    }
    if (recvStore_.count() > kReceiveStoreLimit) {
        // Pause, then look again: the main thread may have drained the store
        // meanwhile. Should both miss each other, the main thread sees the
        // flag on its next look, at the latest one frame later.
        readPaused_.store(true);
        if (recvStore_.count() > kReceiveStoreLimit / 2 || !readPaused_.exchange(false)) {
            return;
        }
    }
    startRead();
}

void ServerSocket::resumeReadIfDrained()
{
    // A stale view of the flag costs at most a frame: the main thread looks
    // again on every call, including those that find no whole frame.
    if (!readPaused_.load(std::memory_order_relaxed) || recvStore_.count() > kReceiveStoreLimit / 2) {
        return;
    }
    if (readPaused_.exchange(false)) {
        auto self = shared_from_this();
        asio::post(io_, [self] { self->startRead(); });
    }
}

int64_t ServerSocket::receivedBytes() const
{
    return recvStore_.count() + static_cast<int64_t>(stage_.size() - stageRead_);
}

bool ServerSocket::refillStage(size_t needed)
{
    // Without enough bytes for the next step the store's locks are left
    // alone: a spinning reader would only fight the writer for its page.
    if (stage_.size() - stageRead_ + static_cast<size_t>(recvStore_.count()) < needed) {
        resumeReadIfDrained();
        return false;
    }
    if (stageRead_ > 0) {
        stage_.consume(stageRead_);
        stageRead_ = 0;
    }
    const size_t n = std::min(static_cast<size_t>(recvStore_.count()), stage_.room());
    const bool pulled = n > 0 && recvStore_.read(stage_.end(), n);
    if (pulled) {
        stage_.commit(n);
    }
    resumeReadIfDrained();
    return pulled;
}

int ServerSocket::recvPacket(uint8_t* buffer, int& length)
{
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    const uint8_t* frame = nullptr;
    int frameSize = 0;
    if (takeFrame(frame, frameSize, length) != 1) {
        return 0;
    }
    std::memcpy(buffer, frame, static_cast<size_t>(frameSize));
    length = frameSize;
    return 1;
}

int ServerSocket::takeFrame(const uint8_t*& frame, int& length, int room)
{
    if (room <= 0) {
        return 0;
    }
    // Frames are cut from a main-thread stage that is refilled from the
    // receive store in large pieces, so the store's locks are taken once per
    // few hundred frames instead of twice per frame.
    size_t staged = stage_.size() - stageRead_;
    if (staged < 4) {
        if (!refillStage(4)) {
            return 0;
        }
        staged = stage_.size() - stageRead_;
    }
    const uint8_t* prefix = stage_.data() + stageRead_;
    const uint32_t frameLength = static_cast<uint32_t>(prefix[0]) | (static_cast<uint32_t>(prefix[1]) << 8);
    if (frameLength > kMaxFrameLength || static_cast<int64_t>(frameLength) + 4 > room) {
        if (!isClosed()) {
            e2d::log("ServerSocket: closing connection: frame length %u exceeds %u", frameLength,
                     std::min<uint32_t>(kMaxFrameLength, static_cast<uint32_t>(std::max(room - 4, 0))));
            close();
        }
        stage_.consume(stage_.size());
        stageRead_ = 0;
        recvStore_.skip(static_cast<size_t>(recvStore_.count()));
        return 0;
    }
    const size_t frameSize = frameLength + 4;
    if (staged < frameSize) {
        if (!refillStage(frameSize)) {
            return 0;
        }
        staged = stage_.size() - stageRead_;
        if (staged < frameSize) {
            return 0;
        }
    }
    frame = stage_.data() + stageRead_;
    stageRead_ += frameSize;
    length = static_cast<int>(frameSize);
    return 1;
}
