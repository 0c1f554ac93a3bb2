/*
 * Gives Lua scripts loopback servers, a clock and file writing through static C functions that
 * install puts into the "test" table. Lua calls these without an object, so they reach the live
 * harness through s_current, which the constructor sets and the destructor clears; the harness
 * therefore has to outlive the scripts that use it. Each server is made by the first call that
 * needs it and then kept, so later calls share it and its recorded requests.
 */
#include "ScriptNetworkHarness.h"

#include "audio/AudioEngine.h"
#include "network/HttpClient.h"
#include "network/threaded/WebSocketTestServer.h"
#include "support/TempTree.h"
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

namespace {

using e2dtest::TestHttpServer;

// The chunk gets the harness table as its argument and keeps it as an upvalue. The condition is
// tested before the deadline, so one that already holds returns true without running a frame, even
// with 0 seconds. test.frames is not among the functions install adds; it has to be in the table
// when waitFor is called.
const char* const kWaitFor = R"(
local test = ...
function test.waitFor(condition, seconds)
  local deadline = test.clock() + (seconds or 10)
  while not condition() do
    if test.clock() > deadline then return false end
    test.frames(1)
    test.sleepMs(2)
  end
  return true
end
)";

TestHttpServer::Response answer(const std::string& body, const std::string& type = "text/plain")
{
    TestHttpServer::Response response;
    response.body = body;
    response.headers.emplace_back("Content-Type", type);
    return response;
}

// A loopback port that was free a moment ago and has no listener now.
int closedPort()
{
    // The port field stays zero, so bind lets the system choose a free port and getsockname reads
    // back which one. The socket never listens, and the result is 0 if a step fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace

ScriptNetworkHarness* ScriptNetworkHarness::s_current = nullptr;

// Reads the timeout before a script can change it. The tree is kept by reference and must outlive
// the harness.
ScriptNetworkHarness::ScriptNetworkHarness(const TempTree& tree)
    : _tree(tree), _savedTimeout(network::HttpClient::getInstance()->getTimeoutForConnect())
{
    s_current = this;
}

ScriptNetworkHarness::~ScriptNetworkHarness()
{
    // Sounds still playing would outlive the director their updates run on.
    experimental::AudioEngine::end();
    // The client is a shared instance, so a timeout set by a script would otherwise carry over
    // into later tests.
    network::HttpClient::getInstance()->setTimeoutForConnect(_savedTimeout);
    _http.reset();
    _ws.reset();
    s_current = nullptr;
}

void ScriptNetworkHarness::install(lua_State* L)
{
    lua_getglobal(L, "test");
    const luaL_Reg functions[] = {{"httpUrl", httpUrl},       {"httpRequests", httpRequests},
                                  {"refusedUrl", refusedUrl}, {"setHttpTimeout", setHttpTimeout},
                                  {"wsUrl", wsUrl},           {"writeFile", writeFile},
                                  {"clock", clock},           {"sleepMs", sleepMs}};
    for (const luaL_Reg& f : functions) {
        lua_pushcfunction(L, f.func);
        lua_setfield(L, -2, f.name);
    }
    // The compiled chunk lands above the table; lua_insert swaps the two, so the call takes the
    // table as its argument and leaves the stack as install found it. If loading fails, an error
    // message sits there instead and is popped with the table.
    if (luaL_loadstring(L, kWaitFor) == 0) {
        lua_insert(L, -2);
        lua_call(L, 1, 0);
    } else {
        lua_pop(L, 2);
    }
}

TestHttpServer& ScriptNetworkHarness::http()
{
    if (!_http) {
        _http = std::make_unique<TestHttpServer>();
        _http->route("/text", [](const TestHttpServer::Request&) { return answer("hello", "text/html"); });
        _http->route("/bytes", [](const TestHttpServer::Request&) {
            // The explicit length keeps the leading zero byte; without it the string would end
            // before its first character.
            return answer(std::string("\x00\x01\xff", 3), "application/octet-stream");
        });
        _http->route("/echo", [](const TestHttpServer::Request& r) { return answer(r.method + " " + r.body); });
        _http->route("/data.json",
                     [](const TestHttpServer::Request&) { return answer("{\"a\":1}", "application/json"); });
        _http->route("/slow", [](const TestHttpServer::Request&) {
            TestHttpServer::Response response = answer("late");
            // Longer than the 10 s waitFor allows by default, so a script that wants this answer
            // has to pass more seconds.
            response.delayBeforeHeadersMs = 12000;
            return response;
        });
    }
    return *_http;
}

int ScriptNetworkHarness::httpUrl(lua_State* L)
{
    lua_pushstring(L, s_current->http().url(luaL_checkstring(L, 1)).c_str());
    return 1;
}

int ScriptNetworkHarness::httpRequests(lua_State* L)
{
    // The loop walks a local list, so requests arriving meanwhile do not disturb it.
    const std::vector<TestHttpServer::Request> seen = s_current->http().requests();
    lua_createtable(L, static_cast<int>(seen.size()), 0);
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const TestHttpServer::Request& request = seen[i];
        lua_createtable(L, 0, 4);
        lua_pushstring(L, request.method.c_str());
        lua_setfield(L, -2, "method");
        lua_pushstring(L, request.path.c_str());
        lua_setfield(L, -2, "path");
        // Pushed with its length, since a body may hold zero bytes.
        lua_pushlstring(L, request.body.data(), request.body.size());
        lua_setfield(L, -2, "body");
        lua_newtable(L);
        for (const auto& field : request.headers) {
            lua_pushstring(L, field.second.c_str());
            // Header names become table keys: if a name repeats, the last value stays.
            lua_setfield(L, -2, field.first.c_str());
        }
        lua_setfield(L, -2, "headers");
        // Lua arrays start at 1, so seen[0] becomes entry 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

int ScriptNetworkHarness::refusedUrl(lua_State* L)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + luaL_optstring(L, 1, "/");
    lua_pushstring(L, url.c_str());
    return 1;
}

int ScriptNetworkHarness::setHttpTimeout(lua_State* L)
{
    network::HttpClient* client = network::HttpClient::getInstance();
    lua_pushinteger(L, client->getTimeoutForConnect());
    client->setTimeoutForConnect(static_cast<int>(luaL_checkinteger(L, 1)));
    return 1;
}

int ScriptNetworkHarness::wsUrl(lua_State* L)
{
    if (!s_current->_ws)
        s_current->_ws = std::make_unique<e2dtest::WebSocketTestServer>();
    // Checked on each call, so a server that failed to start raises an error every time instead of
    // handing out a URL.
    if (!s_current->_ws->ok())
        return luaL_error(L, "the WebSocket test server did not start");
    lua_pushstring(L, s_current->_ws->url().c_str());
    return 1;
}

int ScriptNetworkHarness::writeFile(lua_State* L)
{
    std::size_t size = 0;
    const char* bytes = luaL_checklstring(L, 2, &size);
    s_current->_tree.write(luaL_checkstring(L, 1), std::string(bytes, size));
    return 0;
}

int ScriptNetworkHarness::clock(lua_State* L)
{
    // The starting point of this clock is arbitrary; only differences between two readings mean
    // something.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    lua_pushnumber(L, std::chrono::duration<double>(now).count());
    return 1;
}

int ScriptNetworkHarness::sleepMs(lua_State* L)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
    return 0;
}

} // namespace e2d::test
