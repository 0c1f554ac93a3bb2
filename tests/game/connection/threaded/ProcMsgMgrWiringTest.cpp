/*
 * Runs a MsgManager and a ProcMsgMgr store together over a real loopback socket, in both
 * directions. Incoming frames go from the test server through the manager, its frame events and
 * its engine queue to the store, which drives the fake sprites or the script listeners. Outgoing
 * moves start at the store and leave through the active manager when it is updated. The first test
 * works on the shared store instance, so it has to unhook its local fakes before they go out of
 * scope.
 */
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgManager.h"
#include "connection/ProcMsgMgr.h"
#include "support/FakeWorld.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2d;
using namespace e2d::test;

using e2dtest::TestGameServer;

namespace {

// Lays out a body as the id's characters, a zero byte, then the raw bytes. In {2, 7, 0, 9, 0, 0}
// the pairs 7 0 and 9 0 are 16-bit numbers, low byte first, which the sprites see as 7 and 9.
std::vector<uint8_t> wiringBody(const std::string& id, std::initializer_list<int> bytes)
{
    std::vector<uint8_t> body(id.begin(), id.end());
    body.push_back(0);
    for (int b : bytes) {
        body.push_back(static_cast<uint8_t>(b));
    }
    return body;
}

} // namespace

// The store is the managers' default listener: movement reaches the sprites
// natively, everything else the scripts, and a connect resets the world.
TEST(ProcMsgMgrWiringTest, ManagerDispatchesThroughTheStore)
{
    StoreFakeSprites sprites;
    StoreScriptCalls scripts;
    LuaObjectBridge::setScriptCalls(&scripts);
    LuaObjectBridge::addLuaEventListener(4, "on_msg");
    LuaObjectBridge::addLuaEventListener(3, "on_lost");
    ProcMsgMgr* store = ProcMsgMgr::getInstance();
    store->setWorldSprites(&sprites);
    store->doChangeMap("m1", "First", "r1", 0, 0, 0);
    auto* stale = SvrerData::create().release();
    stale->setNetValue(2, 501);
    store->addSprite(stale, "stale");

    TestGameServer server;
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    {
        // The inner scope ends the manager while the event source, queue, server and fakes it
        // works with still exist.
        MsgManager manager(0, seams);
        ASSERT_TRUE(manager.createSocket("127.0.0.1", server.port()));
        EXPECT_EQ(store->getSvrDataById("stale"), nullptr); // the connect reset the world
        EXPECT_EQ(store->getMap(), nullptr);
        store->doChangeMap("m1", "First", "r1", 0, 0, 0);
        auto* walker = SvrerData::create().release();
        walker->setNetValue(2, 501);
        store->addSprite(walker, "p1");

        ASSERT_TRUE(server.waitForClients(1));
        sprites.log.clear();
        ASSERT_TRUE(server.play({{TestGameServer::join({
                                      TestGameServer::frame(184, wiringBody("p1", {2, 7, 0, 9, 0, 0})),
                                      TestGameServer::frame(500, {1, 2, 3}),
                                  }),
                                  0, true}}));
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // No engine runs here, so each pass plays one frame by hand. The walk frame goes to the
        // sprites and adds no script call, so the two awaited calls are message 500 and the lost
        // connection.
        while (scripts.handed.size() < 2 && std::chrono::steady_clock::now() < until) {
            events.send("director_before_update");
            queue.runPending();
            events.send("director_after_draw");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(sprites.log, (std::vector<std::string>{"notifyWalk(2,7,9)"}));
        EXPECT_EQ(scripts.handed, (std::vector<std::string>{"on_msg 0 MyByteArray 500", "on_lost 0"}));
        EXPECT_EQ(walker->NetAttr(10).asInt(), 7);
    }
    store->setWorldSprites(nullptr);
    ProcMsgMgr::destoryInstance();
    LuaObjectBridge::remLuaEventListener(3);
    LuaObjectBridge::remLuaEventListener(4);
    LuaObjectBridge::setScriptCalls(nullptr);
}

// The main player's move goes out through the active manager with the
// client header (type 5, extra 0); a stop is message 186.
TEST(ProcMsgMgrWiringTest, PlayerAndFollowerMovesAreSentWithTheCurrentMap)
{
    StoreFakeSprites sprites;
    ProcMsgMgr store(&sprites);
    TestGameServer server;
    MsgManager* manager = MsgManager::getActiveInstance();
    ASSERT_TRUE(manager->createSocket("127.0.0.1", server.port(), false));
    ASSERT_TRUE(server.waitForClients(1));

    store.sendPlayerMove(2, 4, 100, 200); // no map yet: refused
    store.doChangeMap("m1", "First", "r1", 0, 0, 0);
    auto* me = SvrerData::create().release();
    me->setNetValue(2, 999);
    store.addPlayer(me, "me");
    store.sendPlayerMove(2, 4, 100, 200);
    store.sendFollowMoving(0, 1, 3, 4);
    manager->update(0.0f); // flushes the send store

    // Two frames of 17 bytes: 0x0F is the 15 bytes that follow the two-byte length. 0xBA is
    // message 186 and 0xDA is 218, each followed by "m1" and its zero byte. The player move writes
    // its second argument first: 4, then 100 and 200 as 16-bit values, then 2. Had the call
    // without a map been sent, its bytes would come first and break the match.
    const std::vector<uint8_t> expected = {0x0F, 0x00, 0x05, 0x00, 0xBA, 0x00, 0x00, 0x00, 0x6D, 0x31, 0x00, 0x04,
                                           0x64, 0x00, 0xC8, 0x00, 0x02, 0x0F, 0x00, 0x05, 0x00, 0xDA, 0x00, 0x00,
                                           0x00, 0x6D, 0x31, 0x00, 0x01, 0x03, 0x00, 0x04, 0x00, 0x00};
    ASSERT_TRUE(server.waitForReceived(expected.size()));
    EXPECT_EQ(server.received(), expected);
    EXPECT_EQ(me->NetAttr(10).asInt(), 100);
    EXPECT_EQ(me->NetAttr(12).asInt(), 4);
    manager->destroySocket();
}
