#pragma once
// One fuzz input as the bytes a WebSocket server sends once it has accepted
// the client's handshake. A listener of ours on 127.0.0.1 answers the
// client's upgrade request and then writes the input:
//   byte 0   bit 0: the answer names permessage-deflate, which the client
//            never offers; bits 1-7: the input is written in pieces of
//            1 + 16 * (byte >> 1) bytes
//   the rest frames (or anything else) from the server, then end of stream.
// The client must report every message whole and within the size limit
// (text terminated), and end with exactly one onClose, all on the main
// thread. Shared by the libFuzzer target and the corpus replay test.

#include "base/DirectorSeam.h"
#include "base/Scheduler.h"
#include "network/WebSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace e2dfuzz {

struct WebSocketFramesOutcome {
    std::string problem; // "" when the client behaved
    int messages = 0;    // onMessage reports
    bool opened = false; // onOpen came
};

class WebSocketFramesHarness : public e2d::DirectorSeam {
public:
    // Messages above this close the connection with 1009; small, so that a
    // few kilobytes of compressed input can reach it.
    static constexpr size_t kMaxMessage = 64 * 1024;

    WebSocketFramesHarness()
        : _scheduler(new e2d::Scheduler()), _previous(e2d::DirectorSeam::install(this)),
          _previousMaxMessage(e2d::network::WebSocket::getMaxMessageSize())
    {
        e2d::network::WebSocket::setMaxMessageSize(kMaxMessage);
        // A socket that never connects keeps the network thread (and its
        // context) alive from one input to the next.
        _keeper = new e2d::network::WebSocket();
        _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (_listenFd < 0 || ::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(_listenFd, 4) != 0 || ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (_listenFd >= 0)
                ::close(_listenFd);
            _listenFd = -1;
            return;
        }
        _url = "ws://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/frames";
    }

    ~WebSocketFramesHarness() override
    {
        delete _keeper; // the last socket: stops the network thread
        if (_listenFd >= 0)
            ::close(_listenFd);
        e2d::DirectorSeam::install(_previous);
        _scheduler->release();
        e2d::network::WebSocket::setMaxMessageSize(_previousMaxMessage);
    }

    WebSocketFramesHarness(const WebSocketFramesHarness&) = delete;
    WebSocketFramesHarness& operator=(const WebSocketFramesHarness&) = delete;

    bool ok() const { return _listenFd >= 0; }

    e2d::Scheduler* getScheduler() override { return _scheduler; }
    e2d::Node* getRunningScene() override { return nullptr; }
    e2d::Vec2 convertToGL(const e2d::Vec2& p) override { return p; }

    WebSocketFramesOutcome run(const uint8_t* data, size_t size)
    {
        WebSocketFramesOutcome outcome;
        if (!ok() || size == 0)
            return outcome;
        const bool deflate = (data[0] & 1) != 0;
        const size_t piece = 1 + 16 * static_cast<size_t>(data[0] >> 1);
        ++data;
        --size;

        Recorder recorder;
        auto* socket = new e2d::network::WebSocket();
        if (!socket->init(recorder, _url)) {
            delete socket;
            outcome.problem = "init refused";
            return outcome;
        }
        const int fd = acceptOne();
        if (fd >= 0) {
            serve(fd, deflate, data, size, piece);
            ::close(fd);
        }
        // Every connection ends in one onClose: the server has gone.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder.closes == 0 && std::chrono::steady_clock::now() < deadline) {
            _scheduler->update(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Anything still queued arrives now, or never.
        for (int i = 0; i < 5; ++i)
            _scheduler->update(1.0f / 60);
        delete socket;

        outcome.messages = recorder.messages;
        outcome.opened = recorder.opened;
        if (fd < 0)
            outcome.problem = "the client never connected";
        else if (!recorder.problem.empty())
            outcome.problem = recorder.problem;
        else if (recorder.closes != 1)
            outcome.problem = "onClose came " + std::to_string(recorder.closes) + " times";
        return outcome;
    }

private:
    class Recorder : public e2d::network::WebSocket::Delegate {
    public:
        void onOpen(e2d::network::WebSocket*) override
        {
            check("onOpen");
            if (opened)
                problem = "onOpen came twice";
            opened = true;
        }
        void onMessage(e2d::network::WebSocket*, const e2d::network::WebSocket::Data& data) override
        {
            check("onMessage");
            ++messages;
            if (!opened)
                problem = "a message before onOpen";
            if (data.len < 0 || static_cast<size_t>(data.len) > kMaxMessage)
                problem = "a message of " + std::to_string(data.len) + " bytes";
            else if (!data.bytes)
                problem = "a message without bytes";
            else if (!data.isBinary && data.bytes[data.len] != '\0')
                problem = "a text message without its terminating zero";
        }
        void onClose(e2d::network::WebSocket*) override
        {
            check("onClose");
            ++closes;
        }
        void onError(e2d::network::WebSocket*, const e2d::network::WebSocket::ErrorCode&) override { check("onError"); }

        bool opened = false;
        int messages = 0;
        int closes = 0;
        std::string problem;

    private:
        void check(const char* what)
        {
            if (std::this_thread::get_id() != _main)
                problem = std::string(what) + " off the main thread";
            else if (closes > 0)
                problem = std::string(what) + " after onClose";
        }
        std::thread::id _main = std::this_thread::get_id();
    };

    // A poll woken by a signal (the fuzzer's timeout alarm) polls again for
    // what is left of the time.
    static bool waitFor(int fd, short events, int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            pollfd p{fd, events, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(0, left.count())));
            if (n >= 0 || errno != EINTR)
                return n > 0;
        }
    }

    int acceptOne()
    {
        if (!waitFor(_listenFd, POLLIN, 10000))
            return -1;
        return ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    }

    static std::string header(const std::string& head, const std::string& lowerName)
    {
        size_t at = head.find("\r\n");
        while (at != std::string::npos && at + 2 < head.size()) {
            const size_t end = head.find("\r\n", at + 2);
            std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (name == lowerName) {
                    std::string value = line.substr(colon + 1);
                    value.erase(0, value.find_first_not_of(' '));
                    return value;
                }
            }
            at = end;
        }
        return "";
    }

    static std::string acceptKey(const std::string& key)
    {
        const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
        unsigned char encoded[64];
        const int n = EVP_EncodeBlock(encoded, digest, SHA_DIGEST_LENGTH);
        return std::string(reinterpret_cast<char*>(encoded), static_cast<size_t>(n));
    }

    static bool writeAll(int fd, const uint8_t* bytes, size_t n)
    {
        size_t done = 0;
        while (done < n) {
            if (!waitFor(fd, POLLOUT, 5000))
                return false;
            const ssize_t k = ::send(fd, bytes + done, n - done, MSG_NOSIGNAL);
            if (k <= 0)
                return false;
            done += static_cast<size_t>(k);
        }
        return true;
    }

    // The handshake, the input, then end of stream; what the client still
    // writes is read and dropped until it closes.
    static void serve(int fd, bool deflate, const uint8_t* data, size_t size, size_t piece)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
            if (!waitFor(fd, POLLIN, 5000))
                return;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            head.append(buffer, static_cast<size_t>(n));
        }
        std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Accept: " +
                             acceptKey(header(head, "sec-websocket-key")) + "\r\n";
        if (deflate)
            answer += "Sec-WebSocket-Extensions: permessage-deflate\r\n";
        answer += "\r\n";
        if (!writeAll(fd, reinterpret_cast<const uint8_t*>(answer.data()), answer.size()))
            return;
        for (size_t at = 0; at < size; at += piece) {
            if (!writeAll(fd, data + at, std::min(piece, size - at)))
                break;
        }
        ::shutdown(fd, SHUT_WR);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && waitFor(fd, POLLIN, 1000)) {
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                break;
        }
    }

    e2d::Scheduler* _scheduler;
    e2d::DirectorSeam* _previous;
    size_t _previousMaxMessage;
    e2d::network::WebSocket* _keeper = nullptr;
    int _listenFd = -1;
    std::string _url;
};

} // namespace e2dfuzz
