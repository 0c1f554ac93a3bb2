/*
 * Drives the store of server entities with hand-built packets and direct queries, and watches its
 * two outlets: a fake sprite side that logs calls and a script recorder. Entities are attribute
 * tables with numeric keys, such as 0 for the id, 2 for the type, 10 and 11 for the cell and 12
 * for the direction. parseSvrMsg applies a packet to an entity and its sprite, passes it to the
 * listener under id 4, or does both. The store is given plain pointers to the sprites and the
 * clock, so the fixture must keep both alive longer than the store.
 */
#include "connection/ProcMsgMgr.h"
#include "connection/LuaObjectBridge.h"
#include "connection/MsgClock.h"
#include "connection/MyByteArray.h"
#include "connection/ScriptGlobalCalls.h"
#include "connection/SvrerData.h"
#include "connection/WorldMap.h"
#include "connection/WorldSprites.h"
#include "connection/WorldThing.h"
#include "support/FakeWorld.h"
#include "support/TestGameServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace e2d;
using namespace e2d::test;

class StoreClock : public MsgClock {
public:
    double nowMs() override { return now; }
    double animationInterval() override { return 0.025; }
    double now = 1000.0;
};

// Little-endian body builder.
struct StoreBody {
    std::vector<uint8_t> bytes;
    StoreBody& text(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        return *this;
    }
    StoreBody& i8(int v)
    {
        bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Low byte first: 500 goes out as 0xF4, 0x01.
    StoreBody& u16(int v)
    {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
};

class ProcMsgMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        LuaObjectBridge::setScriptCalls(&_scripts);
        LuaObjectBridge::addLuaEventListener(4, "on_msg");
        _store = std::make_unique<ProcMsgMgr>(&_sprites, &_clock);
    }
    void TearDown() override
    {
        // The store goes first, while the scripts and the listener it may report to are still in
        // place.
        _store.reset();
        LuaObjectBridge::remLuaEventListener(4);
        LuaObjectBridge::setScriptCalls(nullptr);
    }

    // Builds an entity with the id, type and cell a query needs, and gives ownership to the store
    // through release(); the returned pointer is borrowed and holds while the store keeps the
    // entity. Type 999 is the main player and takes its own entry point. Hit points are left unset
    // and read as 0.
    SvrerData* add(const std::string& id, int type, int x, int y)
    {
        SvrerData* d = SvrerData::create().release();
        d->setNetValue(0, Value(id));
        d->setNetValue(2, type);
        d->setNetValue(10, x);
        d->setNetValue(11, y);
        if (type == 999) {
            _store->addPlayer(d, id);
        } else {
            EXPECT_TRUE(_store->addSprite(d, id));
        }
        return d;
    }

    static std::vector<std::string> ids(const ValueVector& found)
    {
        std::vector<std::string> out;
        for (const auto& v : found) {
            out.push_back(v.asString());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Parses one server packet; returns the array's final position.
    int parse(int msgId, const std::vector<uint8_t>& body)
    {
        auto frame = e2dtest::TestGameServer::frame(static_cast<uint16_t>(msgId), body);
        _array = MyByteArray::create(36864);
        _array->setBytes(frame.data(), frame.size());
        _store->parseSvrMsg(*_array, 1);
        return _array->getBytesPos();
    }

    StoreFakeSprites _sprites;
    StoreClock _clock;
    StoreScriptCalls _scripts;
    std::unique_ptr<ProcMsgMgr> _store;
    std::unique_ptr<MyByteArray> _array;
};

TEST_F(ProcMsgMgrTest, AttributesReadFalseWhenMissingAndKeysAreBounded)
{
    std::unique_ptr<SvrerData> d(SvrerData::create());
    EXPECT_EQ(d->NetAttr(42).asString(), "false");
    EXPECT_EQ(d->NetAttr(14).asInt(), 0);
    d->setNetValue(1000, 5);  // refused
    d->setNetValue(-1, true); // refused
    d->setNetValue(static_cast<uint16_t>(1000), Value(7));
    EXPECT_EQ(d->getAttributes().size(), 1u);
    // Key 1000 reads as false whichever overload was used to write it, while 999 below gives back
    // its 3.
    EXPECT_EQ(d->NetAttr(1000).getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(d->NetAttr(1000).asBool());
    d->setNetValue(999, 3);
    EXPECT_EQ(d->NetAttr(999).asInt(), 3);
}

TEST_F(ProcMsgMgrTest, PositionQueriesFollowTheirWedgesAndFilters)
{
    add("here", 501, 10, 10);
    add("east", 501, 13, 11);
    add("south", 501, 11, 13);
    add("west", 501, 9, 10);
    add("north", 501, 11, 7);
    add("north2", 501, 12, 7);
    add("near", 501, 12, 12);
    SvrerData* corpse = add("corpse", 502, 10, 10); // hit points 0
    SvrerData* item = add("item", 503, 10, 10);

    EXPECT_EQ(ids(_store->getAroundSprites(10, 10)), (std::vector<std::string>{"here"}));
    // The limit of 3 is exclusive: near at offset 2,2 counts, east at 3,1 and south at 1,3 do not.
    // Corpse has no hit points and item lacks key 50, and both stay out.
    EXPECT_EQ(ids(_store->getAroundSprites(10, 10, 0, 3)), (std::vector<std::string>{"here", "near", "west"}));
    item->setNetValue(50, 1);
    EXPECT_EQ(ids(_store->getAroundSprites(10, 10, 503)), (std::vector<std::string>{"item"}));

    // Direction 2 points to larger x. near at offset 2,2 lies on the edge of the wedge and counts,
    // while north2 at 2,-3 is further across than along and drops out.
    EXPECT_EQ(ids(_store->getSectorSprites(10, 10, 501, 5, 0, 2, true)),
              (std::vector<std::string>{"east", "here", "near"}));
    // west lies on the near edge of the band (along 0, across 1 < 2).
    EXPECT_EQ(ids(_store->getRectangeSprites(10, 10, 501, 4, 3, 0, true)),
              (std::vector<std::string>{"here", "north", "west"}));
    EXPECT_TRUE(_store->getSectorSprites(10, 10, 0, 5, 0, 8, true).empty()); // direction refused

    // The live filter of the position queries looks at monsters only.
    EXPECT_EQ(ids(_store->getSpriteAtPos(10, 10, 502, true)), std::vector<std::string>{});
    EXPECT_EQ(ids(_store->getSpriteAtPos(10, 10, 502, false)), (std::vector<std::string>{"corpse"}));
    corpse->setNetValue(14, 30);
    EXPECT_EQ(ids(_store->getSpriteAtPos(10, 10, 502, true)), (std::vector<std::string>{"corpse"}));
    EXPECT_TRUE(_store->checkSpriteAtPos(11, 7));
    EXPECT_FALSE(_store->checkSpriteAtPos(11, 7, 502));
}

TEST_F(ProcMsgMgrTest, NameAndNearestQueriesSkipTheDeadAndPreferTheNearest)
{
    SvrerData* far = add("far", 502, 30, 30);
    far->setNetValue(42, Value("wolf"));
    SvrerData* close = add("close", 502, 12, 10);
    close->setNetValue(42, Value("wolf"));
    close->setNetValue(1, Value("t7"));
    // Without a main player the first candidate wins, whichever it is.
    EXPECT_NE(_store->getNearestSpriteByName("wolf"), nullptr);

    // From 10,10 the offset is 2 cells in x to close and 20 on both axes to far, so close wins the
    // nearest queries below.
    add("me", 999, 10, 10);
    ASSERT_NE(_store->getMainPlayer(), nullptr);
    EXPECT_EQ(_store->getNearestSpriteByName("wolf"), close);
    EXPECT_EQ(_store->getNearestGhost(502), close);
    EXPECT_EQ(_store->getNearestSpriteByTempId("t7"), close);
    EXPECT_EQ(_store->getSpriteByTempId("t7"), close);
    // True when the first is strictly nearer to the main player than the second, so an entity
    // compared with itself gives false, as does a null second one.
    EXPECT_TRUE(_store->isSpriteNear2Player(close, far));
    EXPECT_FALSE(_store->isSpriteNear2Player(close, close));
    EXPECT_FALSE(_store->isSpriteNear2Player(close, nullptr));

    // These queries judge death by key 27, not by hit points: both wolves have none stored and
    // still counted above.
    close->setNetValue(27, true);
    EXPECT_EQ(_store->getNearestSpriteByName("wolf"), far);
    EXPECT_EQ(_store->getNearestSpriteByName("wolf", false), close);
    EXPECT_EQ(_store->findSpriteByName("wolf"), far);
    EXPECT_EQ(ids(_store->getNearSprite(502)), (std::vector<std::string>{"far"}));
    EXPECT_EQ(ids(_store->getNearSprite(502, false)), (std::vector<std::string>{"close", "far"}));
}

TEST_F(ProcMsgMgrTest, EntitiesComeAndGoWithTheirSprites)
{
    SvrerData* npc = add("npc", 500, 1, 1);
    add("me", 999, 2, 2);
    add("wolf", 502, 3, 3);
    std::unique_ptr<SvrerData> again(SvrerData::create());
    // A refused entity stays with the caller, so the unique_ptr keeps it; releasing it before the
    // call would leak it.
    EXPECT_FALSE(_store->addSprite(again.get(), "npc")); // known id: not taken
    EXPECT_EQ(_store->getSvrDataById("npc"), npc);
    EXPECT_EQ(_sprites.things.size(), 3u);

    // The argument names the type to spare, not the one to remove.
    _store->removeAllSprites(500); // NPCs and the main player stay
    EXPECT_EQ(_sprites.removed, (std::vector<std::string>{"wolf"}));
    EXPECT_NE(_store->getSvrDataById("me"), nullptr);

    _store->removeSpriteById("me"); // the main player goes with its data
    EXPECT_EQ(_store->getMainPlayer(), nullptr);
    _store->removeSpriteById("unknown"); // only the sprite side is asked
    EXPECT_EQ(_sprites.removed.back(), "unknown");

    _clock.now += 1500.7;
    EXPECT_EQ(_store->getPassedTime(), 1500u);
    _store->setMapStatus("m1", 3, {{1, Value(2)}});
    EXPECT_TRUE(_store->checkMapStatus("m1", 3));
    EXPECT_EQ(_store->getMapStatus("m1", 3).at(1).asInt(), 2);
    _store->initClient();
    EXPECT_EQ(_store->getPassedTime(), 0u);
    EXPECT_EQ(_store->getSvrDataById("npc"), nullptr);
    EXPECT_FALSE(_store->checkMapStatus("m1", 3));
    EXPECT_TRUE(_store->getMapStatus("m1", 3).empty());
}

TEST_F(ProcMsgMgrTest, MapChangeKeepsWhatTheKindOfChangeAllows)
{
    EXPECT_EQ(_store->pixesPos2LogicPos(100, 68), e2d::Vec2(0, 0)); // no map yet
    add("me", 999, 2, 2);
    // The last three arguments are the main player's new cell and direction, here cell 5,6 and
    // direction 3, which ends up under key 12.
    _store->doChangeMap("m1", "First", "r1", 5, 6, 3);
    ASSERT_NE(_store->getMap(), nullptr);
    EXPECT_EQ(_store->pixesPos2LogicPos(100, 68), e2d::Vec2(2, 2));
    EXPECT_EQ(_store->getMainPlayer()->NetAttr(12).asInt(), 3);
    add("npc", 500, 1, 1);
    add("other", 501, 1, 2);
    _sprites.log.clear();

    _store->doChangeMap("m1", "First", "r1", 7, 8, 4); // same map: NPCs stay
    EXPECT_NE(_store->getSvrDataById("npc"), nullptr);
    EXPECT_EQ(_store->getSvrDataById("other"), nullptr);
    EXPECT_EQ(_sprites.log, (std::vector<std::string>{"setPlayerCount 0", "resetMapBlockBySprite", "setCellState(-1)",
                                                      "cancleMoving()", "setPAttr(2,-1)", "notifyForceMove(4,7,8)"}));
    _sprites.log.clear();
    // A new map id drops the NPCs too, even though it shares r1 with the map before.
    _store->doChangeMap("m2", "Second", "r1", 1, 1, 0); // same resources
    EXPECT_EQ(_sprites.log[1], "changeMap m2");
    EXPECT_EQ(_store->getSvrDataById("npc"), nullptr);
    _store->doChangeMap("m3", "Third", "missing", 1, 1, 0); // cannot load: no map
    // A failed load leaves the store without a map, so getMap() can be null after a change; the
    // main player survives it.
    EXPECT_EQ(_store->getMap(), nullptr);
    EXPECT_NE(_store->getMainPlayer(), nullptr);
}

TEST_F(ProcMsgMgrTest, DirectionsBetweenCells)
{
    struct Case {
        // Directions count clockwise in eighths from 0 for smaller y, so 2 is larger x, 4 larger y
        // and 6 smaller x. An offset of 3,1 is nearer to the axis than to the diagonal and gives
        // 2; the same cell gives 0.
        int fx, fy, tx, ty, dir;
    } cases[] = {{5, 5, 8, 6, 2}, {5, 5, 5, 4, 0}, {5, 5, 4, 6, 5}, {5, 5, 5, 5, 0}, {8, 6, 8, 9, 4},
                 {5, 5, 6, 4, 1}, {5, 5, 2, 5, 6}, {5, 5, 4, 4, 7}, {5, 5, 6, 6, 3}, {0, 0, 10, 0, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProcMsgMgr::logicPosDir(c.fx, c.fy, c.tx, c.ty), c.dir)
            << c.fx << "," << c.fy << " -> " << c.tx << "," << c.ty;
    }
}

TEST_F(ProcMsgMgrTest, MovementMessagesReachSpritesOrTheScripts)
{
    _store->doChangeMap("m1", "First", "r1", 0, 0, 0);
    SvrerData* walker = add("p1", 501, 10, 10);
    SvrerData* wolf = add("w1", 502, 1, 1);
    add("f1", 511, 4, 4);
    _sprites.log.clear();

    // The cases run in order on the same entities, so each starts from the cells the earlier ones
    // stored: the first repeats the cell 10,10 from the setup and moves nothing. Reordering them
    // can change the expected calls.
    struct Case {
        const char* what;
        int msgId;
        // Player bodies hold id, direction, x, y and a mode byte. For a monster the byte after the
        // id counts the points that follow.
        std::vector<uint8_t> body;
        // In the monster path, the first point 5,5 is where the monster is put; 5,5 to 8,6 becomes
        // direction 2 for 3 cells, and 8,6 to 8,9 direction 4 for 3 cells.
        std::vector<std::string> spriteCalls;
        // True when the packet reaches the scripts, which can happen on top of being applied: the
        // longer body has a byte left over, moves the sprite and is handed on as well.
        bool handed;
    } cases[] = {
        {"repeated cell", 184, StoreBody().text("p1").i8(2).u16(10).u16(10).i8(0).bytes, {}, false},
        {"run", 184, StoreBody().text("p1").i8(3).u16(11).u16(12).i8(1).bytes, {"notifyRun(3,11,12,0)"}, false},
        {"unknown mode stores only", 184, StoreBody().text("p1").i8(4).u16(12).u16(12).i8(9).bytes, {}, false},
        {"monster path",
         184,
         StoreBody().text("w1").i8(3).u16(5).u16(5).u16(8).u16(6).u16(8).u16(9).bytes,
         {"cancleMoving()", "notifyForceMove(6,5,5)", "addWalkPath(2,3)", "addWalkPath(4,3)", "doWalk()"},
         false},
        {"monster without points", 184, StoreBody().text("w1").i8(0).bytes, {"cancleMoving()"}, false},
        {"unknown entity", 184, StoreBody().text("nobody").i8(2).u16(1).u16(1).i8(0).bytes, {}, true},
        {"short body", 184, StoreBody().text("p1").i8(2).u16(30).bytes, {}, true},
        {"longer body",
         185,
         StoreBody().text("p1").i8(2).u16(30).u16(31).i8(0).bytes,
         {"notifyForceMove(2,30,31)"},
         true},
        {"off the map", 185, StoreBody().text("p1").i8(2).u16(100).u16(5).bytes, {}, true},
        {"monster path off the map", 184, StoreBody().text("w1").i8(2).u16(5).u16(5).u16(500).u16(6).bytes, {}, true},
        {"follower", 218, StoreBody().text("f1").i8(1).u16(5).u16(4).i8(0).bytes, {"notifyFollowerPos(1,5,4)"}, false},
        {"follower stop",
         218,
         StoreBody().text("f1").i8(1).u16(6).u16(4).i8(2).bytes,
         {"notifyStopMove(1,6,4)"},
         false},
        {"monster reset", 217, StoreBody().text("w1").bytes, {}, false},
        {"no body", 184, {}, {}, true},
        {"script message", 500, StoreBody().text("p1").bytes, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        _sprites.log.clear();
        _scripts.handed.clear();
        _scripts.positions.clear();
        const int end = parse(c.msgId, c.body);
        // The 14 bytes ahead of the body are the server header. The position ends behind the whole
        // packet even when the body is short or refused.
        EXPECT_EQ(end, static_cast<int>(14 + c.body.size()));
        EXPECT_EQ(_sprites.log, c.spriteCalls);
        if (c.handed) {
            EXPECT_EQ(_scripts.handed, (std::vector<std::string>{"on_msg 1 MyByteArray " + std::to_string(c.msgId)}));
            EXPECT_EQ(_scripts.positions, (std::vector<int>{0}));
        } else {
            EXPECT_TRUE(_scripts.handed.empty());
        }
    }
    // 30,31 comes from the longer body, the last case that moved p1; the refused cases after it
    // left the stored cell alone.
    EXPECT_EQ(walker->NetAttr(10).asInt(), 30);
    EXPECT_EQ(walker->NetAttr(11).asInt(), 31);
    EXPECT_EQ(walker->NetAttr(12).asInt(), 2);
    EXPECT_EQ(wolf->NetAttr(10).asInt(), 1); // a monster's path leaves its stored cell
    EXPECT_EQ(wolf->NetAttr(69).getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(wolf->NetAttr(69).asBool());
}

TEST_F(ProcMsgMgrTest, ListenFlagAlsoHandsAppliedMessagesToTheScripts)
{
    _store->doChangeMap("m1", "First", "r1", 0, 0, 0);
    add("p1", 501, 10, 10);
    _sprites.log.clear();
    _store->setMessageListen(185 + 65536, true); // the low 16 bits count
    parse(185, StoreBody().text("p1").i8(2).u16(3).u16(4).bytes);
    EXPECT_EQ(_sprites.log, (std::vector<std::string>{"notifyForceMove(2,3,4)"}));
    EXPECT_EQ(_scripts.handed, (std::vector<std::string>{"on_msg 1 MyByteArray 185"}));
}

TEST_F(ProcMsgMgrTest, WithoutTheSpriteSideEveryPacketGoesToTheScripts)
{
    _store->setWorldSprites(nullptr);
    // Entities are still stored without a sprite side; what stops is applying packets to them, so
    // key 69 keeps its true below.
    SvrerData* wolf = add("w1", 502, 1, 1);
    wolf->setNetValue(69, true);
    parse(217, StoreBody().text("w1").bytes);
    parse(184, StoreBody().text("w1").i8(1).u16(5).u16(5).bytes);
    EXPECT_EQ(_scripts.handed, (std::vector<std::string>{"on_msg 1 MyByteArray 217", "on_msg 1 MyByteArray 184"}));
    EXPECT_TRUE(wolf->NetAttr(69).asBool());
    LuaObjectBridge::remLuaEventListener(4);
    parse(500, {}); // no listener: dropped
    EXPECT_EQ(_scripts.handed.size(), 2u);
}
