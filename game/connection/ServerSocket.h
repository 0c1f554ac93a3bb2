#pragma once
// TCP client connection to the game server. The socket's I/O runs only on the
// connection manager's network thread (asio sockets are not thread-safe);
// other threads append to the send store, ask for a flush, cut frames out of
// the receive store and read the atomic closed flag. Every pending operation
// holds a shared reference, so a dropped socket lives until its I/O finishes.
//
// Frames: a 4-byte little-endian prefix whose low 16 bits give the number of
// bytes that follow. A length the client cannot hold (36,861 or more) closes
// the connection: the stream cannot be resynchronised after it.

#include "connection/KBuffer.h"
#include "connection/KStorage.h"

#include <asio.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace e2d {

class KPageList;

class ServerSocket : public std::enable_shared_from_this<ServerSocket> {
public:
    static constexpr size_t kBufferSize = 36864;
    static constexpr uint32_t kMaxFrameLength = 36860; // bytes after the prefix
    // Above this many unread received bytes the network thread stops reading
    // until the main thread has taken half of them: memory stays bounded and
    // TCP slows the server down instead.
    static constexpr int64_t kReceiveStoreLimit = 4 * 1024 * 1024;
    // Sends beyond this many queued bytes are refused.
    static constexpr int64_t kSendStoreLimit = 4 * 1024 * 1024;

    ServerSocket(asio::io_context& io, KPageList* pool);
    ~ServerSocket();
    ServerSocket(const ServerSocket&) = delete;
    ServerSocket& operator=(const ServerSocket&) = delete;

    // Blocking; runs on the caller's thread. Resolves, connects, sets the
    // options, then hands the connection to the network thread and starts
    // reading there. False on any failure, when no address answers within
    // the connect timeout, or as soon as close() is called meanwhile.
    bool connect(const std::string& host, int port, bool noDelay, bool keepAlive, bool linger);

    // Longest wait for one connect, all addresses together (default 10 s).
    static constexpr int kDefaultConnectTimeoutMs = 10000;
    static void setConnectTimeoutMs(int ms);
    static int getConnectTimeoutMs();
    // Any thread. Marks the socket closed at once; the descriptor is closed on
    // the network thread.
    void close();
    bool isClosed() const { return _closed.load(std::memory_order_acquire); }

    // Main thread (the send store's writer). 1 when queued, 0 when refused.
    int send(const void* data, int len);
    // Main thread: posts the send pump.
    void flush();
    void postSend(bool continueWrite);

    // Main thread (the receive store's reader). Takes one whole frame, prefix
    // included, into buffer. length: room on entry, frame size on success.
    // Returns 1 for a frame, 0 otherwise; a frame too long to hold closes the
    // socket. Frames already received are still handed out after a close.
    int recvPacket(uint8_t* buffer, int& length);
    // Main thread. As recvPacket without the copy: frame points at the frame
    // inside the socket, valid until the next recvPacket or takeFrame.
    int takeFrame(const uint8_t*& frame, int& length, int room);

    // Main thread: received bytes not yet taken as frames; any thread: bytes
    // queued and not yet handed to the write (for tests and stats).
    int64_t receivedBytes() const;
    int64_t queuedBytes() const { return _sendStore.count(); }

private:
    // One address: true when connected; otherwise error says why.
    bool connectBounded(asio::ip::tcp::socket& socket, const asio::ip::tcp::endpoint& endpoint,
                        std::chrono::steady_clock::time_point deadline, uint64_t closesBefore, std::error_code& error);
    void install(asio::ip::tcp::socket connected);
    void closeOnNetworkThread();
    void startRead();
    void onRead(const std::error_code& error, size_t count, uint64_t generation);
    void resumeReadIfDrained();
    bool refillStage(size_t needed);
    void sendPump(bool continueWrite);
    void startWrite();
    void onWriteDone(const std::error_code& error, size_t count, uint64_t generation);

    asio::io_context& _io;
    asio::ip::tcp::socket _socket; // network thread only
    KBuffer _readBuffer;           // network thread only
    KBuffer _writeBuffer;          // network thread only; non-empty while a write is in flight
    KStorage _recvStore;           // writer: network thread, reader: main thread
    KStorage _sendStore;           // writer: main thread, reader: network thread
    KBuffer _stage;                // main thread only: received bytes being cut into frames
    size_t _stageRead = 0;         // main thread only: start of the next frame in _stage
    std::atomic<bool> _closed{true};
    std::atomic<bool> _readPaused{false};
    std::atomic<uint64_t> _closeRequests{0}; // lets a connect notice a close that raced it
    uint64_t _generation = 0;                // network thread only; stale completions are ignored
};

} // namespace e2d
