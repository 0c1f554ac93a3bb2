#pragma once
// A small HTTP/1.1 server for tests, on 127.0.0.1 (or another loopback
// address, 127.0.0.N, for a site of its own) at a free port. Each
// connection gets a thread and one request; the answer comes from the
// handler routed for the request's path (404 otherwise) and the connection
// closes after it. Answers can be chunked, trickled in small writes with
// pauses, delayed, or served by byte range (with If-Range against an ETag).
// Pauses end early when the server stops. Plain POSIX sockets, independent
// of the client code.

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace e2dtest {

class TestHttpServer {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    struct Request {
        std::string method;
        std::string target; // path and query as sent
        std::string path;
        std::string query;
        Fields headers;
        std::string body;
        // First value of the field (name compared without case), "" if absent.
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    struct Response {
        int status = 200;
        std::string reason = "OK";
        Fields headers;
        std::string body;
        bool chunked = false;
        // Serve "Range: bytes=N-" with 206 (or 416 past the end), honouring
        // If-Range against etag; the ETag field is added when etag is set.
        bool ranges = false;
        std::string etag;
        int delayBeforeHeadersMs = 0;
        size_t writeSize = 0; // body bytes per write; 0 = all at once
        int pauseBetweenWritesMs = 0;
        // The connection drops after this many body bytes (headers as usual).
        size_t cutAfterBytes = static_cast<size_t>(-1);
    };

    using Handler = std::function<Response(const Request&)>;

    TestHttpServer() : TestHttpServer(1) {}
    // On 127.0.0.<loopbackHost> (1 to 254).
    explicit TestHttpServer(int loopbackHost);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return _port; }
    std::string url(const std::string& target) const;

    void route(const std::string& path, Handler handler);
    // Routes path to the same response every time.
    void route(const std::string& path, Response response);

    std::vector<Request> requests() const;
    // The requests had of `path` (the query left out).
    long requestsTo(const std::string& path) const;
    int connectionCount() const;

    // n bytes that differ from position to position (period 251).
    static std::string patternBody(size_t n);
    // A page of HTML, its headers sent after delayBeforeHeadersMs.
    static Response html(std::string body, int delayBeforeHeadersMs = 0);
    // A response whose headers never come while the server runs.
    static Response heldUntilStop();

private:
    void acceptLoop();
    void serve(int fd);
    void respond(int fd, const Request& request, Response response);
    bool sendAll(int fd, const std::string& bytes);
    bool pause(int ms); // false when the server is stopping

    int _listenFd = -1;
    std::string _host;
    int _port = 0;
    std::thread _acceptThread;

    mutable std::mutex _mutex; // guards everything below
    std::condition_variable _stopped;
    bool _stopping = false;
    std::map<std::string, Handler> _routes;
    std::vector<Request> _requests;
    std::vector<int> _clients;
    std::vector<std::thread> _workers;
    int _connections = 0;
};

} // namespace e2dtest
