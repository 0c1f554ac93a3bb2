// Runs the Lua files beside this driver (lua/*.lua) with the game's script
// classes registered as the shell registers them, one test per file, on a
// director drawing into the headless GL context. Each file returns a list of
// cases {name, function}; they run in order on one script state.
//
// Besides the harness checks (test.eq, test.near, test.fails), the files get:
// test.frames(n) runs n frames, each with the connection managers' frame
// hooks and the hand-back queue; test.sleep(ms); test.server: port(),
// send(bytes), frame(id, body) (a framed server packet as bytes), received()
// (everything clients sent), waitReceived(n), clients(), close();
// test.descriptorSet() is the compiled game schema for "protobuf.c";
// test.root() is the resource folder; test.writeMap(resName, rows) writes "map/<resName>.mapo" from a picture of
// rows ('#' blocked, '.' walkable; cells of 50 x 34 pixels).

#include "2d/sprites/SpriteFixture.h"

#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "bindings/LuaGameModule.h"
#include "bindings/LuaProtobufCodec.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgManager.h"
#include "connection/ProcMsgMgr.h"
#include "download/DownloaderManager.h"
#include "game/world/MapFileFixture.h"
#include "scriptcalls/LuaScriptGlobalCalls.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "support/TestGameServer.h"
#include "world/AnimationManager.h"
#include "world/AstarPath.h"
#include "world/CacheMgr.h"
#include "world/SpriteManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace e2d::test {

namespace {

// Lua half of the harness. The chunk receives the table of native functions as its argument and
// publishes it as the global "test". Level 2 in error() puts the position at the caller, so a
// failure names the line in the case and not one in here. The parentheses around gsub drop its
// second result. until_ checks before each frame and once more after the last, so a condition met
// by the final frame still counts.
const char* const kHarness = R"(
local harness = ...
test = harness
local function show(v)
  if type(v) == 'string' then return string.format('%q', v) end
  return tostring(v)
end
function test.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format('%s: expected %s, got %s', what or 'value', show(expected), show(actual)), 2)
  end
end
function test.near(actual, expected, tolerance, what)
  if type(actual) ~= 'number' or math.abs(actual - expected) > tolerance then
    error(string.format('%s: expected %s (+-%s), got %s', what or 'value', show(expected), show(tolerance), show(actual)), 2)
  end
end
-- The error a call raises, without the position prefix; fails when it raises none.
function test.fails(f, ...)
  local ok, message = pcall(f, ...)
  if ok then error('expected an error, the call succeeded', 2) end
  return (string.gsub(tostring(message), '^[^:]*:%d+: ', ''))
end
-- Runs frames until check() is true (at most the given number of frames).
function test.until_(check, frames)
  for _ = 1, frames or 200 do
    if check() then return true end
    test.frames(1)
    test.sleep(2)
  end
  return check()
end
)";

// Fixture for one Lua file per test. The native functions are static because a Lua C function
// carries no object, so they reach the running fixture through s_current. State left behind by one
// case is seen by the next case of the same file.
class GameScriptApiTest : public SpriteFixture, public testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        SpriteFixture::SetUp();
        // A skip or fatal failure in the base set-up does not leave this function by itself, so it
        // is checked before building on a missing director.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The native functions use this pointer without a check, so it must be set before any
        // script can call them.
        s_current = this;
        writeImage("second.png", atlasPixels()); // an image no cache holds yet
        server = std::make_unique<e2dtest::TestGameServer>();
        engine = LuaEngine::getInstance();
        ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        LuaObjectBridge::setScriptCalls(&LuaScriptGlobalCalls::shared());
        registerLuaProtobufCodec(L);
        register_all_e2d_tervault(L);
        register_all_e2d_tervault_manual(L);
        // Last, because it runs Lua code on the state prepared above. An assertion in there
        // returns just from the helper, but the recorded fatal failure still keeps the test body
        // from running.
        installHarness();
    }

    void TearDown() override
    {
        // Only the first manager: making the second would turn native sends
        // (the player's moves) to it for the rest of the process.
        MsgManager::getInstance()->destroySocket();
        // Runs what is still queued while the listeners, the script calls and the singletons
        // exist; later the queued work could find them gone, or spill into the next file's test.
        LocalEngineThreadQueue::shared().runPending();
        // Goes over the whole range of ids rather than known ones, since a Lua file may have
        // registered a listener under any of them.
        for (int id = 0; id < LuaObjectBridge::kListenerCount; ++id)
            LuaObjectBridge::remLuaEventListener(id);
        LuaObjectBridge::setScriptCalls(nullptr);
        AnimationManager::destoryInstance();
        DownloaderManager::destoryInstance();
        CacheMgr::destoryInstance();
        AstarPath::destoryInstance();
        SpriteManager::destoryInstance();
        ProcMsgMgr::destoryInstance();
        // Goes after the socket has been closed and the managers are gone, so the client side ends
        // first.
        server.reset();
        SpriteFixture::TearDown();
        // The engine stays registered while the base fixture tears down its scene, and L must not
        // be used from here on.
        ScriptEngineManager::getInstance()->removeScriptEngine();
        // Releases objects still waiting in the autorelease pool, so that they do not live on into
        // the next test.
        PoolManager::getInstance()->getCurrentPool()->clear();
        s_current = nullptr;
    }

    // Builds the table of native functions on the Lua stack, then hands it to the harness chunk.
    // Loading leaves table, chunk; lua_insert turns that into chunk, table, the order lua_pcall
    // needs for one argument. The call consumes both, so the stack ends as it began.
    void installHarness()
    {
        lua_newtable(L);
        // The entry with a null name ends the loop, so new functions go before it.
        const luaL_Reg functions[] = {{"frames", frames},     {"sleep", sleep}, {"descriptorSet", descriptorSet},
                                      {"writeMap", writeMap}, {"root", root},   {nullptr, nullptr}};
        for (const luaL_Reg* f = functions; f->name; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        lua_newtable(L);
        const luaL_Reg serverFunctions[] = {{"port", serverPort},
                                            {"send", serverSend},
                                            {"frame", serverFrame},
                                            {"received", serverReceived},
                                            {"waitReceived", serverWaitReceived},
                                            {"clients", serverClients},
                                            {"close", serverClose},
                                            {nullptr, nullptr}};
        for (const luaL_Reg* f = serverFunctions; f->name; ++f) {
            lua_pushcfunction(L, f->func);
            lua_setfield(L, -2, f->name);
        }
        // Pops the inner table into the field, which leaves the harness table on top for the steps
        // below.
        lua_setfield(L, -2, "server");
        ASSERT_EQ(luaL_loadstring(L, kHarness), 0) << lua_tostring(L, -1);
        lua_insert(L, -2);
        ASSERT_EQ(lua_pcall(L, 1, 0, 0), 0) << lua_tostring(L, -1);
    }

    // One frame as the running game has it: the managers' hook before the
    // update, the director's frame, the hand-back queue, the hook after draw.
    static int frames(lua_State* L)
    {
        // A missing or non-numeric argument raises a Lua error; zero or a negative count runs no
        // frame.
        const long n = static_cast<long>(luaL_checkinteger(L, 1));
        for (long i = 0; i < n; ++i) {
            LocalFrameEvents::shared().send("director_before_update");
            s_current->runFrames(1);
            LocalEngineThreadQueue::shared().runPending();
            LocalFrameEvents::shared().send("director_after_draw");
        }
        return 0;
    }

    // Blocks the calling thread in real time, and no frame runs meanwhile. A script that waits for
    // something needing both time and frames has to alternate the two, as until_ does.
    static int sleep(lua_State* L)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(luaL_checkinteger(L, 1)));
        return 0;
    }

    // Binary mode and the explicit length keep zero bytes intact. A file that cannot be opened
    // gives an empty string, not a Lua error.
    static int descriptorSet(lua_State* L)
    {
        std::ifstream in(E2D_PROTOCOL_DESCRIPTOR_SET, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string s = bytes.str();
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }

    // The resource folder (searched first, writable), ending in "/".
    static int root(lua_State* L)
    {
        std::string path = s_current->tree.root();
        // Adds the slash just when it is missing, so scripts can append a relative name directly.
        if (path.empty() || path.back() != '/')
            path += '/';
        lua_pushlstring(L, path.data(), path.size());
        return 1;
    }

    // Writes into the resource folder, so the name "far" becomes "map/far.mapo" there. Rows are
    // read from index 1 up to the table's length.
    static int writeMap(lua_State* L)
    {
        const std::string name = luaL_checkstring(L, 1);
        luaL_checktype(L, 2, LUA_TTABLE);
        std::vector<std::string> rows;
        for (int i = 1; i <= static_cast<int>(lua_objlen(L, 2)); ++i) {
            lua_rawgeti(L, 2, i);
            // Copied before the pop, because Lua may free the string once nothing on its stack
            // refers to it.
            rows.push_back(luaL_checkstring(L, -1));
            lua_pop(L, 1);
        }
        s_current->tree.write("map/" + name + ".mapo", mapfx::encodeMap(mapfx::mapFromPicture(rows)));
        return 0;
    }

    // Takes the length from Lua instead of searching for a terminator, since packets may contain
    // zero bytes. The copy stays valid after the argument has left the Lua stack.
    static std::vector<uint8_t> bytesArg(lua_State* L, int index)
    {
        size_t length = 0;
        const char* data = luaL_checklstring(L, index, &length);
        return std::vector<uint8_t>(data, data + length);
    }

    static void pushBytes(lua_State* L, const std::vector<uint8_t>& bytes)
    {
        lua_pushlstring(L, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    static int serverPort(lua_State* L)
    {
        lua_pushinteger(L, s_current->server->port());
        return 1;
    }

    static int serverSend(lua_State* L)
    {
        lua_pushboolean(L, s_current->server->send(bytesArg(L, 1)) ? 1 : 0);
        return 1;
    }

    // Just builds the packet; the script must pass the result to send() itself. The id is cut to
    // 16 bits, so 65537 would become 1.
    static int serverFrame(lua_State* L)
    {
        pushBytes(L, e2dtest::TestGameServer::frame(static_cast<uint16_t>(luaL_checkinteger(L, 1)), bytesArg(L, 2)));
        return 1;
    }

    static int serverReceived(lua_State* L)
    {
        pushBytes(L, s_current->server->received());
        return 1;
    }

    // Hands the outcome to the script as a boolean, so a wait that fails does not fail the case
    // unless the script checks it.
    static int serverWaitReceived(lua_State* L)
    {
        lua_pushboolean(L, s_current->server->waitForReceived(static_cast<size_t>(luaL_checkinteger(L, 1)), 5000));
        return 1;
    }

    static int serverClients(lua_State* L)
    {
        lua_pushinteger(L, s_current->server->clientCount());
        return 1;
    }

    static int serverClose(lua_State*)
    {
        s_current->server->closeClient();
        return 0;
    }

    // Runs every case of the file; a failing case does not stop the others.
    void runFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        // A file that could not be opened reads as empty too, so this catches both.
        ASSERT_FALSE(source.empty()) << path;
        // Leaves just debug.traceback on the stack. Its absolute index stays valid while values
        // are pushed above it, and it serves as the error handler for the file and for its cases.
        lua_getglobal(L, "debug");
        lua_getfield(L, -1, "traceback");
        lua_remove(L, -2);
        const int traceback = lua_gettop(L);
        // The "@" tells Lua that the chunk name is a file name, so messages begin with
        // "name.lua:12:" instead of quoting the source.
        const std::string chunk = "@" + path.substr(path.find_last_of('/') + 1);
        ASSERT_EQ(luaL_loadbuffer(L, source.data(), source.size(), chunk.c_str()), 0) << lua_tostring(L, -1);
        // Runs the body of the file once; this creates the cases but does not call them.
        ASSERT_EQ(lua_pcall(L, 0, 1, traceback), 0) << lua_tostring(L, -1);
        ASSERT_TRUE(lua_istable(L, -1)) << path << " must return a list of {name, function} cases";
        const int cases = lua_gettop(L);
        const int count = static_cast<int>(lua_objlen(L, cases));
        for (int i = 1; i <= count; ++i) {
            lua_rawgeti(L, cases, i);
            lua_rawgeti(L, -1, 1);
            // lua_isstring also accepts numbers. An entry without a usable name is reported by its
            // position, such as "case 3".
            const std::string name = lua_isstring(L, -1) ? lua_tostring(L, -1) : "case " + std::to_string(i);
            lua_pop(L, 1);
            lua_rawgeti(L, -1, 2);
            // A successful call removes the function and leaves nothing; a failed one leaves the
            // traceback text, which is popped after reporting. Either way the case's own table is
            // then on top for the last pop of the loop. ADD_FAILURE is not fatal, so the loop goes
            // on.
            if (lua_pcall(L, 0, 0, traceback) != 0) {
                ADD_FAILURE() << name << ": " << lua_tostring(L, -1);
                lua_pop(L, 1);
            }
            lua_pop(L, 1);
        }
        // Drops the case list and the handler, which returns the stack to its height at entry.
        lua_settop(L, traceback - 1);
    }

    std::unique_ptr<e2dtest::TestGameServer> server;
    LuaEngine* engine = nullptr;
    // Borrowed from the engine's stack and not closed here.
    lua_State* L = nullptr;
    static GameScriptApiTest* s_current;
};

GameScriptApiTest* GameScriptApiTest::s_current = nullptr;

// Lists the folder when the tests are registered, so a new Lua file becomes a test without a
// change here. A folder that cannot be opened gives an empty list.
std::vector<std::string> luaFiles()
{
    const std::string dir = std::string(E2D_TEST_SOURCE_DIR) + "/game/script-api/lua";
    std::vector<std::string> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const std::string name = entry->d_name;
            // The length check keeps out a file named just ".lua" and guarantees that cutting four
            // characters later leaves a name.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
                files.push_back(name);
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the test order the same from one machine to the
    // next.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_P(GameScriptApiTest, Runs)
{
    runFile(std::string(E2D_TEST_SOURCE_DIR) + "/game/script-api/lua/" + GetParam());
}

INSTANTIATE_TEST_SUITE_P(LuaFiles, GameScriptApiTest, testing::ValuesIn(luaFiles()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Test names may hold letters, digits and underscores, so
                             // "net-io.lua" becomes "net_io". They must also be unique: two files
                             // that differ only in such signs would clash.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

} // namespace

} // namespace e2d::test
