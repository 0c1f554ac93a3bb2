#pragma once
// A scripted game server for tests, listening on 127.0.0.1 on a free port.
// It plays byte scripts to the newest client (each step one write, so a pause
// between steps makes the client see them in separate reads), records every
// byte any client sends, floods numbered frames at full speed, and closes the
// connection on command. Plain POSIX sockets, independent of the client code.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace e2dtest {

class TestGameServer {
public:
    struct Step {
        std::vector<uint8_t> bytes; // written with one call (may be empty)
        int pauseAfterMs = 0;
        bool closeAfter = false; // close the client after this step
    };

    TestGameServer();
    ~TestGameServer();
    TestGameServer(const TestGameServer&) = delete;
    TestGameServer& operator=(const TestGameServer&) = delete;

    int port() const { return port_; }

    // Waits until at least n clients have been accepted in total.
    bool waitForClients(int n, int timeoutMs = 5000);
    int clientCount() const;

    // Plays the steps to the newest client; false when it has gone.
    bool play(const std::vector<Step>& steps);
    bool send(const std::vector<uint8_t>& bytes) { return play({{bytes}}); }
    // Closes the newest client (the client sees end of stream).
    void closeClient();

    // Every byte received from all clients, in arrival order.
    std::vector<uint8_t> received() const;
    bool waitForReceived(size_t n, int timeoutMs = 5000);

    // Sends count frames of frameSize bytes (>= 18) from a background thread
    // as fast as the client takes them. Frame i carries message id 1000 and
    // the little-endian sequence number i right after the 14-byte header; the
    // rest of the body is (i + offset) & 0xFF.
    void startFlood(uint32_t count, size_t frameSize);
    bool waitFlood(int timeoutMs = 60000);

    // A server frame: prefix (10 + body size), three header fields, body.
    static std::vector<uint8_t> frame(uint16_t msgId, const std::vector<uint8_t>& body);
    // A frame whose prefix is given as is, followed by bodyLength bytes of fill.
    static std::vector<uint8_t> rawFrame(uint32_t prefix, size_t bodyLength, uint8_t fill);
    static std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& parts);

private:
    void acceptLoop();
    void readLoop(int fd);
    int newestClient() const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    std::thread floodThread_;
    std::atomic<bool> floodDone_{true};

    mutable std::mutex mutex_; // guards everything below
    std::condition_variable changed_;
    std::vector<int> clients_;
    std::vector<std::thread> readers_;
    std::vector<uint8_t> received_;
    int accepted_ = 0;
};

} // namespace e2dtest
