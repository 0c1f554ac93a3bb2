#pragma once
// Loopback servers and helpers for the Lua files that exercise the network,
// socket, audio and component script API, added to the harness table
// "test" (see ScriptApiTest.cpp):
//   test.httpUrl(path)          URL of the HTTP server on 127.0.0.1 (started
//                               on first use). Paths: "/text" (text/html
//                               "hello"), "/bytes" (0, 1, 255), "/echo"
//                               (method, a blank and the body), "/data.json",
//                               "/slow" (headers after 12 s); others 404.
//   test.httpRequests()         what it received: {method, path, body,
//                               headers = {name = value}} in order
//   test.refusedUrl(path)       URL of a loopback port nobody listens on
//   test.setHttpTimeout(s)      the HTTP client's timeout; returns the old one
//   test.wsUrl()                URL of the WebSocket echo server on 127.0.0.1
//   test.writeFile(name, bytes) a file in the resource folder
//   test.clock()                seconds of a monotonic clock
//   test.waitFor(f, seconds)    runs frames until f() is true; false when
//                               the seconds (default 10) pass first
// Everything started is stopped by the destructor.

#include <memory>

struct lua_State;

namespace e2dtest {
class TestHttpServer;
class WebSocketTestServer;
} // namespace e2dtest

namespace e2d::test {

class TempTree;

class ScriptNetworkHarness {
public:
    explicit ScriptNetworkHarness(const TempTree& tree);
    ~ScriptNetworkHarness();
    ScriptNetworkHarness(const ScriptNetworkHarness&) = delete;
    ScriptNetworkHarness& operator=(const ScriptNetworkHarness&) = delete;

    // Adds the functions to the global table "test", which must exist.
    void install(lua_State* L);

private:
    static int httpUrl(lua_State* L);
    static int httpRequests(lua_State* L);
    static int refusedUrl(lua_State* L);
    static int setHttpTimeout(lua_State* L);
    static int wsUrl(lua_State* L);
    static int writeFile(lua_State* L);
    static int clock(lua_State* L);
    static int sleepMs(lua_State* L);

    e2dtest::TestHttpServer& http();

    const TempTree& _tree;
    std::unique_ptr<e2dtest::TestHttpServer> _http;
    std::unique_ptr<e2dtest::WebSocketTestServer> _ws;
    int _savedTimeout = 0;
    static ScriptNetworkHarness* s_current;
};

} // namespace e2d::test
