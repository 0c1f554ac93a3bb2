#pragma once
// A loopback TCP client for the console tests. Reads never block: each wait
// step runs the caller's pump (a frame, or a scheduler update) so commands
// handed to the main thread get to run while the client waits.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace e2d::test {

class ConsoleClient {
public:
    explicit ConsoleClient(int port)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~ConsoleClient() { close(); }
    ConsoleClient(const ConsoleClient&) = delete;
    ConsoleClient& operator=(const ConsoleClient&) = delete;

    bool connected() const { return _fd >= 0; }
    void close()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }

    void send(const std::string& text) { ::send(_fd, text.data(), text.size(), MSG_NOSIGNAL); }

    // Reads until `want` has arrived (and is followed by nothing but what
    // came with it) or the peer closes or time runs out; returns everything
    // read and consumes it. The limit only ends a hang: a sanitizer build on
    // a loaded machine may take seconds to answer.
    std::string readUntil(const std::string& want, const std::function<void()>& pump = {},
                          std::chrono::milliseconds limit = std::chrono::milliseconds(30000))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (_buffer.find(want) == std::string::npos && !_closed && std::chrono::steady_clock::now() < deadline) {
            if (pump)
                pump();
            readSome(5);
        }
        std::string out;
        out.swap(_buffer);
        return out;
    }

    // Whatever arrives within `quiet` of silence.
    std::string drain(const std::function<void()>& pump = {},
                      std::chrono::milliseconds quiet = std::chrono::milliseconds(150))
    {
        auto deadline = std::chrono::steady_clock::now() + quiet;
        while (!_closed && std::chrono::steady_clock::now() < deadline) {
            if (pump)
                pump();
            if (readSome(5))
                deadline = std::chrono::steady_clock::now() + quiet;
        }
        std::string out;
        out.swap(_buffer);
        return out;
    }

    // True once the peer has closed the connection.
    bool waitClosed(const std::function<void()>& pump = {},
                    std::chrono::milliseconds limit = std::chrono::milliseconds(30000))
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!_closed && std::chrono::steady_clock::now() < deadline) {
            if (pump)
                pump();
            readSome(5);
        }
        return _closed;
    }

private:
    bool readSome(int timeoutMs)
    {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char chunk[4096];
        ssize_t n = ::recv(_fd, chunk, sizeof chunk, 0);
        if (n <= 0) {
            _closed = true;
            return false;
        }
        _buffer.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int _fd = -1;
    bool _closed = false;
    std::string _buffer;
};

} // namespace e2d::test
