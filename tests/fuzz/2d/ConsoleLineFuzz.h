#pragma once
// One fuzz input as the text a debug-console client sends: a console listens
// on loopback for the whole run, each input comes over a fresh connection
// that then closes its sending side. The console must answer with its prompt,
// hand every command at most one line of at most its line length, close the
// connection once the text is read, keep listening for the next client, and
// run what the lines queued for the main thread when the scheduler turns.
// Shared by the libFuzzer target and the corpus replay test.

#include "2d/console/Console.h"
#include "base/Scheduler.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

class ConsoleLineFuzz {
public:
    // Listens on a free loopback port; main-thread commands queue on the
    // scheduler, which the caller owns.
    explicit ConsoleLineFuzz(e2d::Scheduler* scheduler) : _scheduler(scheduler)
    {
        _console = new e2d::Console();
        _console->setScheduler(scheduler);
        _console->setIdleTimeoutMs(10000);
        // A command of our own that only records what it was handed.
        _console->addCommand(
            e2d::Console::Command("probe", "records its arguments", [this](int, const std::string& args) {
                _probeCalls.fetch_add(1);
                if (args.size() > static_cast<std::size_t>(e2d::Console::kMaxLineLength) ||
                    args.find('\n') != std::string::npos)
                    _probeOverlong.fetch_add(1);
            }));
        _listening = _console->listenOnTCP(0);
    }

    ~ConsoleLineFuzz()
    {
        _console->stop();
        _console->release();
    }

    ConsoleLineFuzz(const ConsoleLineFuzz&) = delete;
    ConsoleLineFuzz& operator=(const ConsoleLineFuzz&) = delete;

    // "" when the input behaved, else what went wrong.
    std::string run(const uint8_t* data, size_t size)
    {
        if (!_listening || !_console->isRunning())
            return "console not listening";
        const int port = _console->getListenPort();
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return "";
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return "console refused a connection";
        }
        const int callsBefore = _probeCalls.load();
        std::string received;
        size_t sent = 0;
        bool writeClosed = false, closed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Send and read at once: the console never blocks on a full socket,
        // it drops what does not fit, so answers are read as they come.
        while (!closed && std::chrono::steady_clock::now() < deadline) {
            if (!writeClosed && sent == size) {
                ::shutdown(fd, SHUT_WR);
                writeClosed = true;
            }
            pollfd p{fd, static_cast<short>(POLLIN | (writeClosed ? 0 : POLLOUT)), 0};
            if (::poll(&p, 1, 100) < 0) {
                if (errno == EINTR)
                    continue; // the fuzzer's timeout alarm
                break;
            }
            if (p.revents & POLLOUT) {
                const ssize_t n = ::send(fd, data + sent, std::min<size_t>(size - sent, 1024), MSG_NOSIGNAL);
                if (n > 0)
                    sent += static_cast<size_t>(n);
                else
                    writeClosed = true; // the console closed first ("exit")
            }
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                char buffer[8192];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0)
                    received.append(buffer, static_cast<size_t>(n));
                else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    closed = true;
            }
        }
        ::close(fd);
        // What the lines queued for the main thread runs now.
        _scheduler->update(0.0f);

        if (!closed)
            return "connection not closed after the client finished sending";
        if (received.compare(0, 2, e2d::Console::Utility::getPrompt()) != 0)
            return "no prompt on connecting";
        if (_probeOverlong.load() != 0)
            return "a command was handed a line longer than the limit";
        // Each call takes at least one line; lines end at a newline, at the
        // length limit or at the end of the input.
        size_t lines = 1 + size / static_cast<size_t>(e2d::Console::kMaxLineLength);
        for (size_t i = 0; i < size; ++i)
            lines += data[i] == '\n' ? 1 : 0;
        if (static_cast<size_t>(_probeCalls.load() - callsBefore) > lines)
            return "more command calls than lines";
        if (!_console->isRunning())
            return "console stopped";
        return "";
    }

private:
    e2d::Scheduler* _scheduler;
    e2d::Console* _console = nullptr;
    bool _listening = false;
    std::atomic<int> _probeCalls{0};
    std::atomic<int> _probeOverlong{0};
};
