// The demo game server: listens on 127.0.0.1 only, serves one client at a
// time with the demo's rules and logs every frame the client sends, one line
// each, on standard output. Ends on SIGTERM or SIGINT, or after its lifetime.

#include "ClientFrameReader.h"
#include "DemoServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set by the signal handler and read by the loop in main. volatile sig_atomic_t is the type a
// handler may portably write while the main flow reads it.
volatile std::sig_atomic_t g_stop = 0;

void onSignal(int)
{
    g_stop = 1;
}

// Widened to long long to match parseNumber's bounds. Values that pass it fit in the int that
// DemoServer's constructor takes.
constexpr long long kMaxMonsters = e2d::DemoServer::kMaxMonsters;

// The starting values stand for options left out on the command line. printHelp repeats them as
// plain text, so change both together. An empty portFile marks the required option as missing.
struct Options {
    std::string portFile;
    long long monsters = 8;
    long long tickMs = 120;
    long long lifetimeS = 600;
};

// Whole decimal number within [low, high]; why says what was wrong.
bool parseNumber(const char* text, long long low, long long high, long long* out, std::string* why)
{
    if (!*text) {
        *why = "empty";
        return false;
    }
    // strtoll leaves errno alone on success, so an old ERANGE would otherwise make a good number
    // look out of range.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // strtoll stops at the first character it cannot use: "12x" leaves end at 'x', and "abc"
    // leaves it at the start. A leading space or plus, which strtoll would skip, is refused here
    // as well.
    if (*end != '\0' || text[0] == ' ' || text[0] == '+') {
        *why = "not a whole decimal number";
        return false;
    }
    // A number too long for long long comes back clamped with ERANGE. On any failure *out keeps
    // its former value.
    if (errno == ERANGE || v < low || v > high) {
        *why = "outside " + std::to_string(low) + ".." + std::to_string(high);
        return false;
    }
    *out = v;
    return true;
}

void printHelp()
{
    std::puts("usage: e2d-demo-server --port-file FILE [--monsters N] [--tick-ms N] [--lifetime-s N]\n"
              "  --port-file FILE  the chosen loopback port is written here once listening\n"
              "  --monsters N      monsters on the map, 1..2000 (default 8; the map entry\n"
              "                    lists as many as one client frame holds, the rest\n"
              "                    follow in frames of message 118)\n"
              "  --tick-ms N       milliseconds between world ticks, 10..10000 (default 120)\n"
              "  --lifetime-s N    seconds before the server ends by itself, 1..86400 (default 600)\n"
              "Each client frame is logged on standard output as\n"
              "  in type=T id=I extra=E body=HEX");
}

bool parseArgs(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Tested before the check for a value, since --help takes none. Straight after another
        // option it is read as that option's value instead.
        if (a == "--help") {
            printHelp();
            std::exit(0);
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "e2d-demo-server: unknown argument or missing value '%s' (see --help)\n", a.c_str());
            return false;
        }
        // Steps i past the value, so the loop's own increment lands on the next option. An option
        // given twice keeps its last value.
        const char* v = argv[++i];
        std::string why;
        bool ok = true;
        if (a == "--port-file")
            o.portFile = v;
        else if (a == "--monsters")
            ok = parseNumber(v, 1, kMaxMonsters, &o.monsters, &why);
        else if (a == "--tick-ms")
            ok = parseNumber(v, 10, 10000, &o.tickMs, &why);
        else if (a == "--lifetime-s")
            ok = parseNumber(v, 1, 86400, &o.lifetimeS, &why);
        else {
            std::fprintf(stderr, "e2d-demo-server: unknown argument '%s' (see --help)\n", a.c_str());
            return false;
        }
        if (!ok) {
            std::fprintf(stderr, "e2d-demo-server: %s '%s': %s\n", a.c_str(), v, why.c_str());
            return false;
        }
    }
    if (o.portFile.empty()) {
        std::fprintf(stderr, "e2d-demo-server: --port-file is required (see --help)\n");
        return false;
    }
    return true;
}

// Writes the port to a temporary file beside the target, then renames it, so whoever waits for the
// file never reads a half-written number.
bool writePortFile(const std::string& path, int port)
{
    const std::string tmp = path + ".tmp";
    // "x" makes the open fail if the temporary file already exists, so a leftover one stops the
    // start instead of being overwritten.
    FILE* f = std::fopen(tmp.c_str(), "wx");
    if (!f)
        return false;
    const bool ok = std::fprintf(f, "%d\n", port) > 0;
    // fclose comes first so that the file is closed in every case. Its result counts because
    // buffered text may not reach the disk until then.
    if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// send may take fewer bytes than offered, so the loop goes on from the first unsent one: if 4 of
// 10 are taken, the next call offers the last 6. False means the frame may have gone out in part.
bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t at = 0;
    while (at < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE and end the
        // process.
        const ssize_t k = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        at += static_cast<size_t>(k);
    }
    return true;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // High half first, so 0xaf becomes "af"; an empty body gives an empty string.
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Returns a listening socket that the caller must close, or -1. *port is set on success alone.
int listenLoopback(int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zeroing leaves the port at 0, which lets the system choose a free one; getsockname below
    // reads back which.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

// One thread does everything: each pass waits in poll until a socket is ready or the next tick is
// due, then accepts, reads and answers, and ticks. Exit code 2 means bad arguments, 1 a failed
// start.
int main(int argc, char** argv)
{
    Options options;
    if (!parseArgs(argc, argv, options))
        return 2;
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    // Standard output to a pipe or file is normally block buffered; line buffering lets a reader
    // see each log line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    int port = 0;
    const int listenFd = listenLoopback(&port);
    if (listenFd < 0) {
        std::fprintf(stderr, "e2d-demo-server: cannot listen on 127.0.0.1: %s\n", std::strerror(errno));
        return 1;
    }
    // Written after listen has succeeded, so a client that reads the port can connect at once and
    // wait in the queue until the loop accepts it.
    if (!writePortFile(options.portFile, port)) {
        std::fprintf(stderr, "e2d-demo-server: cannot write %s: %s\n", options.portFile.c_str(), std::strerror(errno));
        ::close(listenFd);
        return 1;
    }
    std::printf("listening 127.0.0.1:%d\n", port);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(options.lifetimeS);
    const auto tick = std::chrono::milliseconds(options.tickMs);
    // These totals run over all clients, whereas the world is replaced for each one.
    long long packetsIn = 0, packetsOut = 0;
    int clientFd = -1;
    e2d::DemoServer world(static_cast<int>(options.monsters));
    e2d::ClientFrameReader reader;
    auto nextTick = Clock::now() + tick;
    // A failed send skips the remaining frames but leaves the client open; closing it is left to
    // the receive branch or the end of main.
    auto sendAll = [&](const std::vector<std::vector<uint8_t>>& frames) {
        for (const auto& f : frames) {
            if (clientFd < 0 || !writeAll(clientFd, f))
                return;
            ++packetsOut;
        }
    };
    // Resetting clientFd to -1 takes the client out of the next poll and lets another be accepted.
    auto dropClient = [&](const char* why) {
        std::printf("client closed: %s\n", why);
        ::close(clientFd);
        clientFd = -1;
    };

    while (!g_stop && Clock::now() < deadline) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {clientFd, POLLIN, 0}};
        // Rounded down to whole milliseconds, and a tick already overdue gives a timeout of 0. The
        // wait never exceeds about one tick, so the stop flag and the deadline are looked at
        // regularly.
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now()).count();
        const int ready = ::poll(fds, clientFd >= 0 ? 2 : 1, wait > 0 ? static_cast<int>(wait) : 0);
        // An interrupted poll is no error: the pass goes on and the loop condition then sees
        // g_stop.
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0 && clientFd >= 0) {
                ::close(fd); // one player at a time
            } else if (fd >= 0) {
                clientFd = fd;
                int one = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // Each client starts with a new world and an empty reader, so no login, moves or
                // partial frame carry over from the one before.
                world = e2d::DemoServer(static_cast<int>(options.monsters));
                reader = e2d::ClientFrameReader();
                std::printf("client connected\n");
            }
        }
        // For a client accepted in this same pass, fds[1] still has revents 0, so its first read
        // waits for the next pass. Hang-ups and errors come here too, and recv tells which it was.
        if (ready > 0 && clientFd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            uint8_t buffer[4096];
            const ssize_t k = ::recv(clientFd, buffer, sizeof buffer, 0);
            if (k <= 0) {
                if (k == 0 || errno != EINTR)
                    dropClient(k == 0 ? "end of stream" : std::strerror(errno));
            } else {
                reader.feed(buffer, static_cast<size_t>(k));
                e2d::ClientFrame frame;
                // One read may bring several frames or just part of one, so frames are taken until
                // the reader has no more to give.
                while (clientFd >= 0 && reader.next(frame)) {
                    ++packetsIn;
                    std::printf("in type=%u id=%u extra=%u body=%s\n", frame.type, frame.id, frame.extra,
                                hex(frame.body).c_str());
                    std::string why;
                    const auto answers = world.onFrame(frame, &why);
                    if (!why.empty())
                        std::printf("refused: %s\n", why.c_str());
                    sendAll(answers);
                }
                // Checked after the loop, so frames the reader delivered before the bad data are
                // still logged and answered.
                if (clientFd >= 0 && reader.malformed())
                    dropClient(reader.error().c_str());
            }
        }
        if (Clock::now() >= nextTick) {
            // Advancing from the planned time, not from now, keeps the pace steady. Late ticks are
            // made up one per pass: with 120 ms ticks due at 120, 240 and 360, a loop held up
            // until 400 runs three in quick succession, and the next is due at 480.
            nextTick += tick;
            if (clientFd >= 0)
                sendAll(world.onTick());
        }
    }
    if (clientFd >= 0)
        ::close(clientFd);
    ::close(listenFd);
    // Login and moves describe the last accepted client's world, or the untouched first one if
    // nobody connected.
    std::printf("demo-server: packets in %lld out %lld, login %s, player moves %d\n", packetsIn, packetsOut,
                world.loggedIn() ? "yes" : "no", world.playerMoves());
    return 0;
}
