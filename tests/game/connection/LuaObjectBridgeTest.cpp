/*
 * Exercises the static bridge through which C++ calls named script functions, with a recorder
 * standing in for the script side. The fixture installs the recorder, a typed call on the bridge
 * arrives there as a text line, and the tests compare those lines. Listener names sit in a
 * registry indexed by id, and the connection looks up ids 3 and 4 there to report errors and
 * packets. Both the registry and the installed recorder are static state that outlives a test, so
 * the teardown has to reset them.
 */
#include "connection/LuaObjectBridge.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgManager.h"
#include "connection/MyByteArray.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/ScriptMsgListener.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace e2d;

// Records each call as "name(args)".
class RecordingScriptCalls : public ScriptGlobalCalls {
public:
    int doLuaBy3Int(const char* name, int a, int b, int c) override
    {
        return record(std::string(name) + "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) +
                      ")");
    }
    int doLuaBy3String(const char* name, const char* a, const char* b, const char* c) override
    {
        return record(std::string(name) + "(" + a + "," + b + "," + c + ")");
    }
    int doLuaByVSVSS(const char* name, void*, const char*, void*, const char*, const char*) override
    {
        return record(name);
    }
    int doLuaByOSOSS(const char* name, e2d::Ref*, const char*, e2d::Ref*, const char*, const char*) override
    {
        return record(name);
    }
    // The packet is copied during the call, so the checks still see the content and position it
    // had at that moment, whatever happens to the array later. A null pointer skips the copy and
    // leaves the earlier packet and position in place.
    int doLuaByIVSS(const char* name, int a, void* p, const char* type, const char* text) override
    {
        lastPointer = p;
        if (p != nullptr) {
            auto* array = static_cast<MyByteArray*>(p);
            lastPacket.assign(array->getData(), array->getData() + array->getBytesLen());
            lastPosition = array->getBytesPos();
        }
        return record(std::string(name) + "(" + std::to_string(a) + "," + type + ",'" + text + "')");
    }
    int doLuaBy5IntVSS(const char* name, int, int, int, int, int, void*, const char*, const char*) override
    {
        return record(name);
    }
    int doLuaByIOSS(const char* name, int, e2d::Ref*, const char*, const char*) override { return record(name); }
    int doLuaByIOS3Int(const char* name, int, e2d::Ref*, const char*, int, int, int) override { return record(name); }
    int doLuaBySOS(const char* name, const char*, e2d::Ref*, const char*) override { return record(name); }
    int doLuaBySDD(const char* name, const char* text, double a, double b) override
    {
        return record(std::string(name) + "(" + text + "," + std::to_string(a) + "," + std::to_string(b) + ")");
    }
    int doLuaByS2Int(const char* name, const char*, int, int) override { return record(name); }
    int executeScriptFile(const char* fileName) override { return record(std::string("file:") + fileName); }
    // Answers 120 for one known name and 0 for others, enough to tell a forwarded lookup from the
    // null value the bridge gives without a script side.
    e2d::Value getGlobalValue(const std::string& name) override
    {
        record("global:" + name);
        return e2d::Value(name == "G_RENDER_TICK" ? 120 : 0);
    }
    e2d::Value getTableValue(const std::string& table, const std::string& key) override
    {
        record("table:" + table + "." + key);
        return e2d::Value(table + "." + key);
    }

    // Returns a fixed 7, so a forwarded result can't be mistaken for the 0 that the bridge returns
    // when no script side is set.
    int record(const std::string& call)
    {
        calls.push_back(call);
        return 7;
    }
    std::vector<std::string> calls;
    void* lastPointer = nullptr;
    std::vector<uint8_t> lastPacket;
    int lastPosition = -1;
};

class LuaObjectBridgeTest : public ::testing::Test {
protected:
    void SetUp() override { LuaObjectBridge::setScriptCalls(&_calls); }
    void TearDown() override
    {
        // Removing an id disables the listener but keeps its name, so a later test must not assume
        // an empty name for an id used before.
        for (int id = 0; id < LuaObjectBridge::kListenerCount; ++id) {
            LuaObjectBridge::remLuaEventListener(id);
        }
        // The recorder is a member of the fixture and dies with it, so the bridge must let go of
        // the pointer here.
        LuaObjectBridge::setScriptCalls(nullptr);
    }
    RecordingScriptCalls _calls;
};

TEST_F(LuaObjectBridgeTest, RegistryKeepsNamesAndIgnoresIdsOutOfRange)
{
    LuaObjectBridge::addLuaEventListener(53, "too_far");
    LuaObjectBridge::addLuaEventListener(-1, "negative");
    EXPECT_FALSE(LuaObjectBridge::isLuaEventListener(53));
    EXPECT_FALSE(LuaObjectBridge::isLuaEventListener(-1));
    EXPECT_EQ(LuaObjectBridge::getLuaEventListener(53), "");

    LuaObjectBridge::addLuaEventListener(4, "first");
    LuaObjectBridge::addLuaEventListener(4, "second");
    EXPECT_TRUE(LuaObjectBridge::isLuaEventListener(4));
    EXPECT_EQ(LuaObjectBridge::getLuaEventListener(4), "second");
    // Valid ids run from 0 to 52: 52 is accepted here, while 53 and -1 were ignored above.
    LuaObjectBridge::addLuaEventListener(52, "last");
    EXPECT_TRUE(LuaObjectBridge::isLuaEventListener(52));

    LuaObjectBridge::remLuaEventListener(4);
    EXPECT_FALSE(LuaObjectBridge::isLuaEventListener(4));
    EXPECT_EQ(LuaObjectBridge::getLuaEventListener(4), "second"); // the name stays
}

TEST_F(LuaObjectBridgeTest, TypedCallsReachTheScriptSideOrReturnZeroWithout)
{
    EXPECT_EQ(LuaObjectBridge::doLuaBy3String("f", "", "b", ""), 7);
    EXPECT_EQ(LuaObjectBridge::doLuaBySDD("g", "file", 1.5, 2.0), 7);
    // std::to_string prints doubles with six decimals, so 1.5 turns up as 1.500000.
    EXPECT_EQ(_calls.calls, (std::vector<std::string>{"f(,b,)", "g(file,1.500000,2.000000)"}));
    EXPECT_EQ(LuaObjectBridge::getGlobalValue("G_RENDER_TICK").asInt(), 120);
    EXPECT_EQ(LuaObjectBridge::getTableValue("cfg", "name").asString(), "cfg.name");
    EXPECT_EQ(_calls.calls.back(), "table:cfg.name");
    LuaObjectBridge::setScriptCalls(nullptr);
    EXPECT_TRUE(LuaObjectBridge::getGlobalValue("G_RENDER_TICK").isNull());
    EXPECT_EQ(LuaObjectBridge::doLuaBy3Int("f", 1, 2, 3), 0);
    EXPECT_EQ(LuaObjectBridge::executeScriptFile("main.lua"), 0);
}

TEST_F(LuaObjectBridgeTest, ConnectionReportsThroughScriptListeners)
{
    e2dtest::TestGameServer server;
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    MsgManager manager(1, seams); // no listener given: the scripts' listeners
    LuaObjectBridge::addLuaEventListener(3, "on_socket_error");
    LuaObjectBridge::addLuaEventListener(4, "on_server_message");
    ASSERT_TRUE(manager.createSocket("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForClients(1));
    auto frame = e2dtest::TestGameServer::frame(500, {1, 2});
    ASSERT_TRUE(server.play({{frame, 0, true}}));

    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each pass plays one frame by hand: the update event, the queued engine work, then the draw
    // event. It ends once both reports are in or after five seconds, so a lost report fails the
    // comparison below instead of hanging.
    while (_calls.calls.size() < 2 && std::chrono::steady_clock::now() < until) {
        events.send("director_before_update");
        queue.runPending();
        events.send("director_after_draw");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Five more draw events give a repeated report the chance to show up before the exact
    // comparison.
    for (int i = 0; i < 5; ++i) {
        events.send("director_after_draw");
    }
    EXPECT_EQ(_calls.calls,
              (std::vector<std::string>{"on_server_message(1,MyByteArray,'')", "on_socket_error(0,1,0)"}));
    EXPECT_EQ(_calls.lastPointer, manager.getRecvByteArray());
    EXPECT_EQ(_calls.lastPacket, frame);
    // The script gets the packet whole and at position 0, so it reads the header itself.
    EXPECT_EQ(_calls.lastPosition, 0);

    // Without a registered listener nothing is reported.
    LuaObjectBridge::remLuaEventListener(3);
    manager.onSocketError(9);
    EXPECT_EQ(_calls.calls.size(), 2u);
}
