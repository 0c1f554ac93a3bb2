/*
 * Checks that the sprite manager keeps its sprites in step with the store's entities: which sprite
 * each type gets, where it stands, and what messages, removals and map changes do to it. SetUp
 * loads a map and starts a scene, but a test attaches the manager to the layer itself, so
 * behaviour without a layer can be tested too. Entities and messages enter through the store, and
 * the tests then compare the store's attributes with the sprites. Script calls are recorded, and a
 * hook lets a test change the store in the middle of one.
 */
#include "game/world/WorldSceneFixture.h"

#include "2d/layers/Layer.h"
#include "connection/LocalEngineThreadQueue.h"
#include "connection/LocalFrameEvents.h"
#include "connection/MsgManager.h"
#include "game/world/FrameConfigFixture.h"
#include "world/ConfigManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace e2d;
using test::WorldBody;

namespace {

// The manager starts detached. A test that attaches it needs no detach of its own, because
// TearDown does that.
class SpriteManagerTest : public test::WorldSceneFixture {
protected:
    // A 30 x 30 map "m1" loaded by a map change, and a plain scene whose
    // layer the manager draws into.
    void SetUp() override
    {
        WorldSceneFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp only leaves that function, so the state is
        // tested here before store and director are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The map file has to exist before the change that loads it. Both sides are 30 cells, so
        // valid cells run from 0 to 29.
        writeMap("m1", 30, 30);
        store->doChangeMap("1001", "First", "m1", 5, 5, 0);
        ASSERT_NE(currentMap(), nullptr);
        Scene* scene = Scene::create();
        layer = Layer::create();
        scene->addChild(layer);
        director->runWithScene(scene);
        // One frame lets the director make the scene the running one before a test draws into it.
        runFrames(1);
    }

    void TearDown() override
    {
        // Detaching comes before the base teardown, while the layer still exists. The null check
        // covers a run whose SetUp ended early.
        if (manager)
            manager->detach();
        WorldSceneFixture::TearDown();
    }

    // The cell the sprite itself reports. An id without a sprite gives (-1, -1), which is no cell
    // of a map.
    Vec2 cellOf(const std::string& id) const
    {
        SpriteBase* sprite = manager->getThingBaseById(id);
        return sprite ? Vec2(static_cast<float>(sprite->getLogicX()), static_cast<float>(sprite->getLogicY()))
                      : Vec2(-1, -1);
    }
    // The cell the store holds in attributes 10 (x) and 11 (y). It can differ from cellOf while a
    // monster walks, so the tests check the two separately.
    Vec2 storedCellOf(const std::string& id) const
    {
        SvrerData* data = store->getSvrDataById(id);
        return data ? Vec2(static_cast<float>(data->NetAttr(10).asInt()), static_cast<float>(data->NetAttr(11).asInt()))
                    : Vec2(-1, -1);
    }
    // The pixel point of a cell on the 1020-pixel-high map.
    static Vec2 pixelOf(int x, int y) { return Vec2(50.0f * x, 1020.0f - 34.0f * y); }

    // Held by the running scene as its child; the fixture only borrows it.
    Layer* layer = nullptr;
};

TEST_F(SpriteManagerTest, EachEntityTypeGetsItsSpriteAndMarksItsCell)
{
    // A living entity is one that getThingById finds as well as getThingBaseById. cellFlag is the
    // value expected in the dynamic flags of its cell.
    struct Case {
        const char* id;
        int type;
        int x, y;
        bool living;
        bool hidden;
        int cellFlag;
    };
    // Each entity has a cell to itself, so a flag can come from it alone. The NPC stands 9 columns
    // and 1 row from the main player, near enough to be attached. Type 777, given as a bare
    // number, still gets a living sprite and flag 4.
    const Case cases[] = {
        {"me", SpriteBase::kMainPlayer, 10, 10, true, false, 0},
        {"p1", SpriteBase::kOtherPlayer, 11, 10, true, false, 1},
        {"p2", SpriteBase::kOtherPlayer, 12, 10, true, true, 1},
        {"m1", SpriteBase::kMonster, 13, 10, true, false, 2},
        {"m2", SpriteBase::kNpcMonster, 14, 10, true, false, 4},
        {"item", SpriteBase::kGroundItem, 15, 10, false, false, 0},
        {"hero", SpriteBase::kHero, 16, 10, true, false, 4},
        {"trap", SpriteBase::kTrap, 17, 10, false, false, 0},
        {"f1", SpriteBase::kFollower, 18, 10, true, false, 0},
        {"npc", SpriteBase::kNpc, 19, 11, true, false, 4},
        {"other", 777, 9, 12, true, false, 4},
    };
    // The entities are added before the layer is attached, so attach has to take in sprites that
    // exist already.
    for (const Case& c : cases)
        ASSERT_NE(addEntity(c.id, c.type, c.x, c.y, {{21, Value(c.hidden)}}), nullptr) << c.id;
    // Only p1 counts: p2 has attribute 21 set, and the main player is not part of this number.
    EXPECT_EQ(manager->getPlayerCount(), 1) << "the hidden player is not counted";
    manager->attach(layer);
    manager->onUpdate(true);

    MapBackgroundLayer* map = currentMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SpriteBase* sprite = manager->getThingBaseById(c.id);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(manager->getThingById(c.id) != nullptr, c.living);
        EXPECT_EQ(sprite->getType(), c.type);
        EXPECT_EQ(map->getDynamicFlags(c.x, c.y), c.cellFlag);
        if (c.living) {
            EXPECT_TRUE(sprite->isAttached());
            EXPECT_EQ(sprite->getSprite()->getParent(), layer);
            // For cell (11, 10) this is x = 50 * 11 = 550 and y = 1020 - 34 * 10 = 680. Pixel y
            // grows upwards while rows count downwards.
            EXPECT_EQ(sprite->getSprite()->getPosition(), pixelOf(c.x, c.y));
        }
    }
    EXPECT_EQ(manager->getPlayerSprite(), manager->getThingById("me"));
    EXPECT_EQ(manager->getPlayerSvrData(), store->getSvrDataById("me"));
    EXPECT_EQ(manager->getPlayerCount(), 1);

    // A second main player and a known id create nothing.
    SvrerData* again = SvrerData::create().release();
    // release() leaves the record to the test. It is a different object under the known id p1, so
    // a manager that swapped the sprite's data would fail the check below.
    again->setNetValue(2, SpriteBase::kOtherPlayer);
    manager->addSpriteThing("p1", again);
    EXPECT_EQ(manager->getThingBaseById("p1")->getThingSvrData(), store->getSvrDataById("p1"));
    // The manager did not take this record, so the test still owns it and has to delete it.
    delete again;
    // The entity itself is added, yet it gets no sprite, and the first main player keeps its
    // place.
    ASSERT_NE(addEntity("me2", SpriteBase::kMainPlayer, 1, 1), nullptr);
    EXPECT_EQ(manager->getThingBaseById("me2"), nullptr);
    EXPECT_EQ(manager->getPlayerSprite(), manager->getThingById("me"));
}

TEST_F(SpriteManagerTest, NpcsAreShownOnlyNearTheMainPlayer)
{
    struct Case {
        const char* where;
        int x, y;
        bool shown;
    };
    // The limits are 10 columns and 8 rows, both inclusive. The first case sits on both: 20 - 10 =
    // 10 and 18 - 10 = 8. The last one also shows that an NPC that was hidden comes back.
    const Case cases[] = {
        {"10 columns, 8 rows away", 20, 18, true},
        {"11 columns away", 21, 10, false},
        {"9 rows away", 10, 19, false},
        {"10 columns to the left", 0, 2, true},
    };
    manager->attach(layer);
    ASSERT_NE(addEntity("npc", SpriteBase::kNpc, 15, 15), nullptr);
    EXPECT_FALSE(manager->getThingBaseById("npc")->isAttached()) << "without a main player nothing is near";
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 10, 10), nullptr);
    SvrerData* npc = store->getSvrDataById("npc");
    SpriteBase* sprite = manager->getThingBaseById("npc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Only the data changes. The sprite object stays the same throughout, and the update that
        // follows decides anew whether it is near.
        npc->setNetValue(10, c.x);
        npc->setNetValue(11, c.y);
        manager->onUpdate(true);
        EXPECT_EQ(sprite->isAttached() && sprite->isInVisual(), c.shown);
    }
}

// Server messages through the store's native path move the real sprites;
// what the store refuses or cannot place reaches the scripts at the start of
// the packet and moves nothing.
TEST_F(SpriteManagerTest, MovementMessagesMoveTheSprites)
{
    // stored and cell are the positions expected after the message in the store and on the sprite.
    // toScripts tells whether the message goes on to the script listener.
    struct Case {
        const char* what;
        int msgId;
        WorldBody body;
        const char* id;
        Vec2 stored;
        Vec2 cell;
        bool toScripts;
    };
    // The cases build on each other: p1 goes from (3, 3) to (4, 3), (6, 3), (6, 4) and (7, 9), and
    // the refused messages must leave it there. In message 184 a player's body holds direction, x,
    // y and a walk, run or stop mode, a monster's a point count and the points. The monster's
    // sprite is put on (9, 8) and steps to (10, 8), while the store keeps (8, 8).
    const Case cases[] = {
        {"walk", 184, WorldBody().text("p1").i8(2).u16(4).u16(3).i8(0), "p1", Vec2(4, 3), Vec2(4, 3), false},
        {"run", 184, WorldBody().text("p1").i8(2).u16(6).u16(3).i8(1), "p1", Vec2(6, 3), Vec2(6, 3), false},
        {"stop", 184, WorldBody().text("p1").i8(4).u16(6).u16(4).i8(2), "p1", Vec2(6, 4), Vec2(6, 4), false},
        {"forced position", 185, WorldBody().text("p1").i8(4).u16(7).u16(9), "p1", Vec2(7, 9), Vec2(7, 9), false},
        {"follower", 218, WorldBody().text("f1").i8(0).u16(6).u16(5).i8(0), "f1", Vec2(6, 5), Vec2(6, 5), false},
        // The monster is put on the first point and steps towards the next.
        {"monster path", 184, WorldBody().text("m1").i8(2).u16(9).u16(8).u16(12).u16(8), "m1", Vec2(8, 8), Vec2(10, 8),
         false},
        {"unknown id", 185, WorldBody().text("ghost").i8(4).u16(1).u16(1), "ghost", Vec2(-1, -1), Vec2(-1, -1), true},
        {"cell off the map", 185, WorldBody().text("p1").i8(4).u16(30).u16(2), "p1", Vec2(7, 9), Vec2(7, 9), true},
        {"direction out of range", 185, WorldBody().text("p1").i8(9).u16(1).u16(2), "p1", Vec2(7, 9), Vec2(7, 9), true},
        {"path count beyond the body", 184, WorldBody().text("m1").i8(40).u16(1).u16(1), "m1", Vec2(8, 8), Vec2(10, 8),
         true},
        {"path through a cell off the map", 184, WorldBody().text("m1").i8(2).u16(1).u16(1).u16(999).u16(1), "m1",
         Vec2(8, 8), Vec2(10, 8), true},
    };
    listen(LuaObjectBridge::kServerMessageListener, "on_msg");
    manager->attach(layer);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 3, 3), nullptr);
    ASSERT_NE(addEntity("m1", SpriteBase::kMonster, 8, 8), nullptr);
    ASSERT_NE(addEntity("f1", SpriteBase::kFollower, 6, 6), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a call from an earlier case would count for the current one.
        scripts.calls.clear();
        serverMessage(c.msgId, c.body);
        EXPECT_EQ(storedCellOf(c.id), c.stored);
        EXPECT_EQ(cellOf(c.id), c.cell);
        // The read position has to be 0 even where native reading had already begun, as with the
        // count of 40 followed by a single point.
        const std::vector<std::string> expected = {"0 MyByteArray id " + std::to_string(c.msgId) + " at 0"};
        EXPECT_EQ(scripts.of("on_msg"), c.toScripts ? expected : std::vector<std::string>());
    }

    // The forced position put the root on its cell; the walk that is left
    // slides a sprite there in time.
    EXPECT_EQ(manager->getThingById("p1")->getSprite()->getPosition(), pixelOf(7, 9));
    // One cell to the right, so the root has 50 pixels to cover, from x = 350 to x = 400.
    serverMessage(184, WorldBody().text("p1").i8(2).u16(8).u16(9).i8(0));
    EXPECT_TRUE(framesUntil([&] {
        // Each check moves the fixture's clock on by 20, which gives the slide time to progress.
        clock.now += 20;
        return manager->getThingById("p1")->getSprite()->getPosition() == pixelOf(8, 9);
    }));

    // Message 217 clears a monster's kept flag only.
    store->getSvrDataById("m1")->setNetValue(69, true);
    // p1 gets the same attribute, so that the message can be seen to leave it set on an entity
    // that is no monster.
    store->getSvrDataById("p1")->setNetValue(69, true);
    serverMessage(217, WorldBody().text("m1"));
    serverMessage(217, WorldBody().text("p1"));
    EXPECT_FALSE(store->getSvrDataById("m1")->NetAttr(69).asBool());
    EXPECT_TRUE(store->getSvrDataById("p1")->NetAttr(69).asBool());
}

TEST_F(SpriteManagerTest, RemovedEntitiesLeaveTheLayerAndTheCount)
{
    manager->attach(layer);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 3, 3), nullptr);
    ASSERT_NE(addEntity("p2", SpriteBase::kOtherPlayer, 4, 3), nullptr);
    EXPECT_EQ(manager->getPlayerCount(), 2);
    Node* root = manager->getThingById("p1")->getSprite();
    ASSERT_EQ(root->getParent(), layer);
    // The extra reference keeps the node alive after its sprite is removed, so that its parent can
    // still be read. The release below gives it back.
    root->retain();

    store->removeSpriteById("p1");
    EXPECT_EQ(manager->getThingBaseById("p1"), nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(manager->getPlayerCount(), 1);
    root->release();
    // An id that no entity has must change nothing for the sprites that are left.
    store->removeSpriteById("unknown");
    store->removeSpriteById("me");
    EXPECT_EQ(manager->getPlayerSprite(), nullptr);
    EXPECT_EQ(manager->getThingCount(), 1u);
}

// Scripts called from inside a walk over the sprites may remove sprites:
// the removed ones are detached at once and deleted after the walk.
TEST_F(SpriteManagerTest, ScriptsMayRemoveSpritesWhileTheManagerWalksThem)
{
    manager->attach(layer);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    for (const char* id : {"a", "b", "c"})
        ASSERT_NE(addEntity(id, SpriteBase::kOtherPlayer, 3, 3), nullptr);
    listen(SpriteManager::kSelectListener, "on_select");
    // The hook runs at each on_select call, not just once. The first call is for me, so it removes
    // the very sprite being reported and also b, which the walk has not reached.
    scripts.hook = [this](const std::string& name, const std::string&) {
        if (name != "on_select")
            return;
        store->removeSpriteById("b");
        store->removeSpriteById("me");
        addEntity("d", SpriteBase::kOtherPlayer, 4, 4);
    };
    // The sprites are reported in the order they were added, with 1 for the selected c and 0 for
    // the others. d joins the walk that is already under way.
    manager->doSelecteCallBack("c");
    scripts.hook = nullptr;
    EXPECT_EQ(scripts.of("on_select"),
              (std::vector<std::string>{"0 SpriteBase", "0 SpriteBase", "1 SpriteBase", "0 SpriteBase"}))
        << "me, a, c and the added d; b went before its turn";
    EXPECT_TRUE(manager->getThingById("c")->isSelected());
    EXPECT_EQ(manager->getThingBaseById("b"), nullptr);
    EXPECT_EQ(manager->getThingCount(), 3u);

    // One call for each of a, c and d, the three sprites left, all of the type asked for.
    manager->foreachThings("each", SpriteBase::kOtherPlayer);
    EXPECT_EQ(scripts.of("each"), (std::vector<std::string>(3, "501 SpriteThing")));
    manager->onUpdate(true);
    EXPECT_EQ(manager->getPlayerCount(), 3);
}

TEST_F(SpriteManagerTest, TouchQueriesFindNothingWithoutAHitOrALayer)
{
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 3, 3), nullptr);
    // The point lies on p1's cell, so the empty answer comes from the missing layer and not from a
    // miss.
    EXPECT_EQ(manager->isTouchGhost(pixelOf(3, 3), 0), "") << "no layer";
    EXPECT_TRUE(manager->checkTouchAnimal(pixelOf(3, 3), 0).empty());
    manager->attach(layer);
    // Now there is a layer, but the point is far outside the map.
    EXPECT_EQ(manager->isTouchGhost(Vec2(-500, -500), 0), "");
    EXPECT_TRUE(manager->checkTouchAnimal(Vec2(-500, -500), 0).empty());
}

TEST_F(SpriteManagerTest, FreeEffectsAreKeptOnlyWhileTheWorldIsOnScreen)
{
    // Effects 7 and 8: one direction, one 8 x 8 frame.
    const std::string frames = framefx::encodeFrameData(
        {{"7.png", 0, 1, {1}, {{0, 0, 8, 8, 0, 0, 0}}}, {"8.png", 0, 1, {1}, {{0, 0, 8, 8, 0, 0, 0}}}});
    // The effects take their frames from this configuration, so it is loaded before the first one
    // is made.
    ASSERT_TRUE(ConfigManager::getInstance()->loadBizConfigBytes(
        SpriteThingEffect::kEffectKind, reinterpret_cast<const uint8_t*>(frames.data()), frames.size(), "effects"));
    // The manager takes the object over even when it returns false, so the test keeps no pointer
    // to delete.
    EXPECT_FALSE(manager->addEffect(new SpriteThingEffect(7, 0, 1, 0))) << "no layer: dropped";
    manager->attach(layer);
    auto* first = new SpriteThingEffect(7, 0, 0, 0);
    auto* second = new SpriteThingEffect(8, 0, 0, 0);
    EXPECT_TRUE(manager->addEffect(first));
    EXPECT_TRUE(manager->addEffect(second));
    EXPECT_EQ(first->getSprite()->getParent(), layer);
    // The result is the place in the manager's list, or -1. Once first is removed, second moves
    // from 1 to 0.
    EXPECT_EQ(manager->findSpriteEffect(second), 1);
    manager->removeSpriteEffect(first);
    EXPECT_EQ(manager->findSpriteEffect(second), 0);
    // first is only a value to search for here; the object behind it was the manager's and may be
    // gone.
    EXPECT_EQ(manager->findSpriteEffect(first), -1);
    manager->onUpdate(true);
    manager->clean();
    EXPECT_EQ(manager->findSpriteEffect(second), -1);
}

TEST_F(SpriteManagerTest, AMapChangeLoadsTheMapFileAndPlacesTheMainPlayer)
{
    manager->attach(layer);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    ASSERT_NE(addEntity("npc", SpriteBase::kNpc, 6, 6), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 7, 7), nullptr);
    writeMap("m2", 12, 9);

    struct Case {
        const char* what;
        const char* mapId;
        const char* res;
        bool loaded;
        int logicWidth;
        bool npcKept;
    };
    // The first case enters the map from SetUp again, which keeps the NPC; the second leaves it.
    // In the last case m2 is a resource that loaded under 1002, so the refusal has to come from
    // the map id.
    const Case cases[] = {
        {"the same map again", "1001", "m1", true, 30, true},
        {"another map", "1002", "m2", true, 12, false},
        {"a missing map file", "1003", "absent", false, 0, false},
        {"a resource name leaving the map folder", "1004", "../m2", false, 0, false},
        {"a map id leaving the map folder", "../1005", "m2", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A change to another map takes the NPC out of the store too, so it is put back for the
        // next round.
        if (!store->getSvrDataById("npc")) {
            ASSERT_NE(addEntity("npc", SpriteBase::kNpc, 6, 6), nullptr);
        }
        store->doChangeMap(c.mapId, "Name", c.res, 3, 4, 2);
        // p1 is added once, before the loop. The first change removes it, although the map is the
        // same, and it stays away.
        EXPECT_EQ(manager->getThingBaseById("p1"), nullptr) << "players leave with the old map";
        EXPECT_EQ(manager->getThingBaseById("npc") != nullptr, c.npcKept);
        // ASSERT rather than EXPECT, because the checks below use the map pointer.
        ASSERT_EQ(currentMap() != nullptr, c.loaded);
        if (c.loaded) {
            EXPECT_EQ(currentMap()->getMapID(), c.mapId);
            EXPECT_EQ(currentMap()->getLogicWidth(), c.logicWidth);
        }
        // This holds in the rounds without a loaded map as well.
        EXPECT_EQ(cellOf("me"), Vec2(3, 4)) << "the main player stays, placed on the new cell";
    }
}

// The test game server's movement messages reach the real sprites through
// the connection, and a script that handles an entity's leave removes it.
TEST_F(SpriteManagerTest, TheGameServersMessagesMoveAndRemoveSprites)
{
    e2dtest::TestGameServer server;
    // events and queue are declared before the connection, which reaches them through pointers in
    // the seams. Locals are destroyed in reverse order, so both outlive it.
    LocalFrameEvents events;
    LocalEngineThreadQueue queue;
    MsgManagerSeams seams;
    seams.frameEvents = &events;
    seams.engineQueue = &queue;
    MsgManager connection(0, seams);
    ASSERT_TRUE(connection.createSocket("127.0.0.1", server.port()));
    // A client's connect can succeed before the server has accepted it, so the test waits for the
    // client before sending.
    ASSERT_TRUE(server.waitForClients(1));

    // The connect reset the world: enter it again.
    store->doChangeMap("1001", "First", "m1", 5, 5, 0);
    manager->attach(layer);
    ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 5, 5), nullptr);
    ASSERT_NE(addEntity("p1", SpriteBase::kOtherPlayer, 3, 3), nullptr);
    ASSERT_NE(addEntity("p2", SpriteBase::kOtherPlayer, 4, 3), nullptr);
    ASSERT_NE(addEntity("m1", SpriteBase::kMonster, 8, 8, {{69, Value(true)}}), nullptr);
    listen(LuaObjectBridge::kServerMessageListener, "on_msg");
    scripts.hook = [this](const std::string& name, const std::string& detail) {
        // The blanks around the number keep a longer id that begins with 600 from matching.
        if (name == "on_msg" && detail.find(" id 600 ") != std::string::npos)
            store->removeSpriteById("p1");
    };
    using e2dtest::TestGameServer;
    // All four frames go out in one send and are handled in this order. Message 600 is last, so
    // once the scripts see it the other three have been dealt with, and the loop below can stop at
    // the first call.
    ASSERT_TRUE(server.send(TestGameServer::join({
        TestGameServer::frame(185, WorldBody().text("p2").i8(4).u16(9).u16(9)),
        TestGameServer::frame(184, WorldBody().text("m1").i8(1).u16(10).u16(12)),
        TestGameServer::frame(217, WorldBody().text("m1")),
        TestGameServer::frame(600, WorldBody().text("p1")),
    })));
    // Real time, because a real socket is used. The limit turns a lost message into a failed check
    // instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (scripts.count("on_msg") < 1 && std::chrono::steady_clock::now() < deadline) {
        // One round imitates a frame: the event before the update, the tasks queued for the engine
        // thread, then the event after drawing.
        events.send("director_before_update");
        queue.runPending();
        events.send("director_after_draw");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The other three messages were handled natively, so none of them appears in the list.
    EXPECT_EQ(scripts.of("on_msg"), (std::vector<std::string>{"0 MyByteArray id 600 at 0"}));
    EXPECT_EQ(storedCellOf("p1"), Vec2(-1, -1));
    EXPECT_EQ(manager->getThingBaseById("p1"), nullptr) << "removed by the script";
    EXPECT_EQ(cellOf("p2"), Vec2(9, 9));
    EXPECT_EQ(manager->getThingById("p2")->getSprite()->getPosition(), pixelOf(9, 9));
    EXPECT_EQ(cellOf("m1"), Vec2(10, 12)) << "a one-point monster path places it";
    EXPECT_FALSE(store->getSvrDataById("m1")->NetAttr(69).asBool());
    scripts.hook = nullptr;
    connection.destroySocket();
}

} // namespace
