/*
 * Runs a scripted HTTP server out of threads: one accepts connections, and each connection gets a
 * worker that reads a single request, looks up its handler by path and writes the answer. Tests
 * set routes and read the recorded requests from their own threads, so the routes, the request
 * log, the client list and the stop flag share one mutex. Handlers, socket reads and writes run
 * without it. Stopping sets the flag, shuts the sockets down and wakes the pauses, so that blocked
 * workers return and can be joined.
 */
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace e2dtest {

namespace {

// Goes through unsigned char because tolower is undefined for negative values, which a plain char
// above 127 may have.
std::string httpLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string httpTrim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    const size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

} // namespace

std::string TestHttpServer::Request::header(const std::string& name) const
{
    for (const auto& field : headers)
        if (httpLower(field.first) == httpLower(name))
            return field.second;
    return "";
}

bool TestHttpServer::Request::hasHeader(const std::string& name) const
{
    for (const auto& field : headers)
        if (httpLower(field.first) == httpLower(name))
            return true;
    return false;
}

TestHttpServer::TestHttpServer(int loopbackHost) : _host("127.0.0." + std::to_string(loopbackHost))
{
    if (loopbackHost < 1 || loopbackHost > 254)
        throw std::runtime_error("TestHttpServer: no such loopback address");
    _listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listenFd < 0)
        throw std::runtime_error("TestHttpServer: socket failed");
    int one = 1;
    ::setsockopt(_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<std::uint32_t>(loopbackHost));
    // A constructor that throws gets no destructor call, so the socket has to be closed here by
    // hand.
    if (::bind(_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(_listenFd, 32) != 0) {
        ::close(_listenFd);
        throw std::runtime_error("TestHttpServer: bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    // The port the kernel chose, known only after the bind; url() builds on it.
    _port = ntohs(addr.sin_port);
    // Started last, once the socket listens and the port is known.
    _acceptThread = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the mutex, so a worker about to wait in pause() either sees the flag or is
        // already waiting when the notify comes.
        _stopping = true;
        // Shut down but not closed: this wakes a worker blocked in recv or send, while the worker
        // stays the owner and closes the descriptor itself.
        for (int fd : _clients)
            ::shutdown(fd, SHUT_RDWR);
    }
    _stopped.notify_all();
    ::shutdown(_listenFd, SHUT_RDWR);
    // The shutdown above makes the blocked accept4 fail, which ends the loop. After this join no
    // new workers can appear.
    _acceptThread.join();
    ::close(_listenFd);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // The threads are taken out and joined without the mutex, since each worker locks it on
        // its way out and would otherwise deadlock with this one.
        workers.swap(_workers);
    }
    for (std::thread& t : workers)
        t.join();
}

std::string TestHttpServer::url(const std::string& target) const
{
    return "http://" + _host + ":" + std::to_string(_port) + target;
}

void TestHttpServer::route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // A second route for the same path replaces the first, also while the server runs.
    _routes[path] = std::move(handler);
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

long TestHttpServer::requestsTo(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return std::count_if(_requests.begin(), _requests.end(),
                         [&](const Request& request) { return request.path == path; });
}

int TestHttpServer::connectionCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _connections;
}

void TestHttpServer::route(const std::string& path, Response response)
{
    // The lambda keeps its own copy of the response and hands out a fresh one per request, so
    // respond() may consume it.
    route(path, [response](const Request&) { return response; });
}

TestHttpServer::Response TestHttpServer::html(std::string body, int delayBeforeHeadersMs)
{
    Response response;
    response.body = std::move(body);
    response.headers.emplace_back("Content-Type", "text/html");
    response.delayBeforeHeadersMs = delayBeforeHeadersMs;
    return response;
}

TestHttpServer::Response TestHttpServer::heldUntilStop()
{
    Response response;
    // The server's stop cuts the wait short.
    response.delayBeforeHeadersMs = 3600 * 1000;
    return response;
}

std::string TestHttpServer::patternBody(size_t n)
{
    std::string body(n, '\0');
    // 7 and 251 share no factor, so 251 neighbouring positions all differ: 3, 10, 17 and so on,
    // with position 36 giving 255 % 251 = 4. A shifted or lost piece therefore shows up in a
    // comparison.
    for (size_t i = 0; i < n; ++i)
        body[i] = static_cast<char>((i * 7 + 3) % 251);
    return body;
}

void TestHttpServer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return; // shut down
        std::lock_guard<std::mutex> lock(_mutex);
        // A connection accepted while the destructor runs missed its pass over the clients, so it
        // is dropped here instead of getting a worker nobody would wake.
        if (_stopping) {
            ::close(fd);
            return;
        }
        ++_connections;
        _clients.push_back(fd);
        // Finished threads stay in the list until the destructor joins them.
        _workers.emplace_back([this, fd] { serve(fd); });
    }
}

bool TestHttpServer::sendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a client that
        // has gone into an error return instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool TestHttpServer::pause(int ms)
{
    std::unique_lock<std::mutex> lock(_mutex);
    // wait_for returns the predicate's value, so true means stopping and is negated. The mutex is
    // released during the wait, so other connections carry on.
    return !_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return _stopping; });
}

void TestHttpServer::serve(int fd)
{
    std::string in;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Searches the whole input each time, because the blank line may be split between two reads.
    // If the client ends first, no request is recorded or answered.
    while ((headerEnd = in.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        in.append(buffer, static_cast<size_t>(n));
    }
    if (headerEnd != std::string::npos) {
        Request request;
        const std::string head = in.substr(0, headerEnd);
        size_t lineStart = 0;
        bool first = true;
        while (lineStart <= head.size()) {
            size_t lineEnd = head.find("\r\n", lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = head.size();
            const std::string line = head.substr(lineStart, lineEnd - lineStart);
            if (first) {
                const size_t a = line.find(' ');
                const size_t b = line.find(' ', a + 1);
                request.method = line.substr(0, a);
                // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1",
                // the path "/a" and the query "b=1".
                request.target = line.substr(a + 1, b - a - 1);
                const size_t q = request.target.find('?');
                request.path = request.target.substr(0, q);
                request.query = q == std::string::npos ? "" : request.target.substr(q + 1);
                first = false;
            } else if (!line.empty()) {
                const size_t colon = line.find(':');
                request.headers.emplace_back(line.substr(0, colon), colon == std::string::npos
                                                                        ? std::string()
                                                                        : httpTrim(line.substr(colon + 1)));
            }
            lineStart = lineEnd + 2;
        }
        // Bytes that arrived in the same read as the headers already belong to the body.
        request.body = in.substr(headerEnd + 4);
        // Without a Content-Length the text is empty and parses as 0, so no further body is
        // awaited.
        const size_t length = static_cast<size_t>(std::strtoul(request.header("Content-Length").c_str(), nullptr, 10));
        while (request.body.size() < length) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.body.append(buffer, static_cast<size_t>(n));
        }
        // Copied out under the lock and called after it, so a slow handler holds up no other
        // connection and may itself call methods that lock.
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Logged before the answer is made, so a test can see a request whose response is
            // still delayed.
            _requests.push_back(request);
            auto it = _routes.find(request.path);
            if (it != _routes.end())
                handler = it->second;
        }
        Response response;
        if (handler) {
            response = handler(request);
        } else {
            response.status = 404;
            response.reason = "Not Found";
            response.body = "no such page";
        }
        respond(fd, request, std::move(response));
    }
    ::shutdown(fd, SHUT_WR);
    // Drain what the client still sends so the close does not reset it.
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    // Removal and close happen under one lock, so the destructor cannot shut down a descriptor
    // number that has since been reused for something else.
    std::lock_guard<std::mutex> lock(_mutex);
    _clients.erase(std::remove(_clients.begin(), _clients.end(), fd), _clients.end());
    ::close(fd);
}

void TestHttpServer::respond(int fd, const Request& request, Response response)
{
    if (response.delayBeforeHeadersMs > 0 && !pause(response.delayBeforeHeadersMs))
        return;
    std::string body = response.body;
    Fields headers = response.headers;
    if (response.ranges) {
        headers.emplace_back("Accept-Ranges", "bytes");
        if (!response.etag.empty())
            headers.emplace_back("ETag", response.etag);
        const std::string range = request.header("Range");
        const std::string ifRange = request.header("If-Range");
        // An If-Range that differs from the etag means the client's part is outdated; the range is
        // then ignored and the whole body goes out with the original status.
        const bool validatorHolds = !request.hasHeader("If-Range") || ifRange == response.etag;
        if (range.rfind("bytes=", 0) == 0 && validatorHolds) {
            // Parsing stops at the dash, so an end position is ignored and the answer runs to the
            // end of the body. With 10 bytes, "bytes=4-" yields "bytes 4-9/10" and 6 bytes.
            const size_t from = static_cast<size_t>(std::strtoull(range.c_str() + 6, nullptr, 10));
            if (from >= body.size()) {
                response.status = 416;
                response.reason = "Range Not Satisfiable";
                headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
                body.clear();
            } else {
                response.status = 206;
                response.reason = "Partial Content";
                headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                          std::to_string(body.size() - 1) + "/" +
                                                          std::to_string(body.size()));
                body = body.substr(from);
            }
        }
    }
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    for (const auto& field : headers)
        head += field.first + ": " + field.second + "\r\n";
    // The length announced is that of the whole body, even when cutAfterBytes will end it sooner;
    // that mismatch lets the client notice the cut.
    if (response.chunked)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!sendAll(fd, head))
        return;
    if (request.method == "HEAD")
        return;
    const size_t step = response.writeSize == 0 ? std::max<size_t>(body.size(), 1) : response.writeSize;
    for (size_t at = 0; at < body.size(); at += step) {
        if (at >= response.cutAfterBytes)
            return;
        // With 10 bytes, writeSize 4 and cutAfterBytes 6, the pieces are 4 and 2 bytes, and the
        // next round at 8 returns.
        const std::string piece = body.substr(at, std::min(step, response.cutAfterBytes - at));
        std::string out = piece;
        if (response.chunked) {
            char size[32];
            // Chunk sizes are hexadecimal: 26 bytes are announced as "1a".
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            out = size + piece + "\r\n";
        }
        if (!sendAll(fd, out))
            return;
        // No pause follows the last piece; a stop during a pause abandons the rest of the body.
        if (response.pauseBetweenWritesMs > 0 && at + step < body.size() && !pause(response.pauseBetweenWritesMs))
            return;
    }
    if (response.chunked)
        sendAll(fd, "0\r\n\r\n");
}

} // namespace e2dtest
