#pragma once
// A WebSocket server of our own on 127.0.0.1 for the client tests, plain or
// over TLS with a self-signed certificate made at construction (written to
// certificatePath, for the given subject-alternative-name text). It records
// every frame and close status it receives and answers by the text
// commands below; any other message is echoed back in kind.
//
//   "close:<code>"      the server closes with that status and waits for
//                       the client's answer
//   "drop"              the server cuts the TCP connection without a close
//   "fragments:<n>:<t>" the text t comes back in n fragments
//   "binary:<n>"        a binary message of n bytes comes back
//
// With setDeflate(true) the server accepts a permessage-deflate offer:
// compressed messages are inflated before they are recorded and read as
// commands, and echoes go back compressed.
//
// One thread per connection; plain POSIX sockets, OpenSSL and zlib,
// independent of the client. Stops with the object.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2dtest {

class WebSocketTestServer {
public:
    struct Frame {
        int opcode;
        bool fin;
        size_t length;           // payload bytes on the wire
        bool compressed = false; // RSV1 set
    };

    // Plain server.
    WebSocketTestServer();
    // TLS server with a fresh certificate.
    WebSocketTestServer(const std::string& subjectAltName, const std::string& certificatePath);
    ~WebSocketTestServer();
    WebSocketTestServer(const WebSocketTestServer&) = delete;
    WebSocketTestServer& operator=(const WebSocketTestServer&) = delete;

    bool ok() const { return _listenFd >= 0; }
    std::string url(const std::string& path = "/") const;

    // The protocol the server picks among the requested ones ("" = none).
    void setSupportedProtocol(const std::string& protocol);
    // Accept permessage-deflate when the client offers it.
    void setDeflate(bool accept);

    // Wait (at most timeoutMs) until that many close frames or data and
    // close frames have arrived.
    bool waitForCloseCodes(size_t count, int timeoutMs = 10000);
    bool waitForFrames(size_t count, int timeoutMs = 10000);

    // Recordings so far.
    std::vector<Frame> frames() const;
    std::vector<int> closeCodes() const;       // statuses of close frames received
    std::vector<std::string> requests() const; // handshake request heads
    std::vector<std::string> messages() const; // whole data messages, inflated
    int handshakes() const;

private:
    void start();
    void acceptLoop();
    void serve(int fd);

    void* _tls = nullptr; // SSL_CTX
    int _listenFd = -1;
    int _port = 0;
    std::thread _acceptThread;

    mutable std::mutex _mutex; // guards everything below
    std::condition_variable _changed;
    bool _stopping = false;
    std::string _supportedProtocol;
    bool _deflate = false;
    std::vector<Frame> _frames;
    std::vector<int> _closeCodes;
    std::vector<std::string> _requests;
    std::vector<std::string> _messages;
    std::vector<int> _clients;
    std::vector<std::thread> _workers;
    int _handshakes = 0;
};

} // namespace e2dtest
