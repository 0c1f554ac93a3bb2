#include "game/world/MovingThingsFixture.h"

#include "world/SpriteMonster.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2d;
using test::WorldBody;

namespace {

class SpriteMonsterTest : public test::MovingThingsFixture {
protected:
    void SetUp() override
    {
        MovingThingsFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 7, 0), nullptr);
        ASSERT_NE(addEntity("m1", SpriteBase::kMonster, 0, 2), nullptr);
        monster = dynamic_cast<SpriteMonster*>(manager->getThingBaseById("m1"));
        ASSERT_NE(monster, nullptr);
    }

    // The server's walk: a start cell and turning points.
    void serverPath(const std::vector<std::pair<int, int>>& points)
    {
        WorldBody body;
        body.text("m1").i8(static_cast<int>(points.size()));
        for (const auto& p : points)
            body.u16(p.first).u16(p.second);
        serverMessage(184, body);
    }

    Vec2 rootPosition() const { return monster->getSprite()->getPosition(); }
    Vec2 cell() const
    {
        return Vec2(static_cast<float>(monster->getLogicX()), static_cast<float>(monster->getLogicY()));
    }

    SpriteMonster* monster = nullptr;
};

// One cell per 400 ms, facing each step; at the end it stands idle on the
// last cell, which the store then holds.
TEST_F(SpriteMonsterTest, AServerPathIsWalkedCellByCellAtTheMoveTime)
{
    struct Sample {
        double atMs;
        Vec2 position; // of the root, in map cells
        int facing;
        int action;
    };
    const Sample samples[] = {
        {200, Vec2(0.5f, 2), 2, SpriteThing::kActionWalk},  {600, Vec2(1.5f, 2), 2, SpriteThing::kActionWalk},
        {1000, Vec2(2.5f, 2), 2, SpriteThing::kActionWalk}, {1400, Vec2(3, 2.5f), 4, SpriteThing::kActionWalk},
        {1800, Vec2(3, 3.5f), 4, SpriteThing::kActionWalk}, {2600, Vec2(3, 4), 4, SpriteThing::kActionIdle},
    };
    serverPath({{0, 2}, {3, 2}, {3, 4}});
    EXPECT_EQ(monster->getWalkPathLength(), 4u) << "five cells, the first under way";
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.atMs);
        advance(s.atMs - now);
        now = s.atMs;
        const Vec2 expected = pixelOf(s.position.x, s.position.y);
        // Within a quarter cell: each step starts a frame or two after the
        // last one ended.
        EXPECT_NEAR(rootPosition().x, expected.x, 12.5f);
        EXPECT_NEAR(rootPosition().y, expected.y, 8.5f);
        EXPECT_EQ(monster->PAttr(SpriteThing::kPDirection), s.facing);
        EXPECT_EQ(monster->PAttr(SpriteThing::kPAction), s.action);
    }
    SvrerData* data = store->getSvrDataById("m1");
    EXPECT_EQ(data->NetAttr(10).asInt(), 3);
    EXPECT_EQ(data->NetAttr(11).asInt(), 4);
    EXPECT_EQ(monster->getWalkPathLength(), 0u);
}

// A skill, a forced move or death in the middle of a walk stops the monster
// and drops the rest of its path.
TEST_F(SpriteMonsterTest, AnInterruptionStopsTheWalkAndDropsThePath)
{
    struct Case {
        const char* what;
        std::function<void()> interrupt;
        Vec2 cell;
        int facing;
    };
    const Case cases[] = {
        {"a skill: on the cell under the root", [this] { monster->notifyUseSkill(7, 2, 2, 300, 0, 0, 0); }, Vec2(1, 2),
         2},
        {"a forced position from the server",
         [this] { serverMessage(185, WorldBody().text("m1").i8(6).u16(5).u16(0)); }, Vec2(5, 0), 6},
        {"death", [this] { monster->notifyDead(0); }, Vec2(1, 2), 2},
    };
    store->getSvrDataById("m1")->setNetValue(69, true); // stays on the map when dead
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        monster->notifyForceMove(2, 0, 2);
        advance(20);
        serverPath({{0, 2}, {4, 2}});
        advance(600); // halfway from (1, 2) to (2, 2)
        c.interrupt();
        EXPECT_EQ(monster->getWalkPathLength(), 0u);
        EXPECT_EQ(cell(), c.cell);
        advance(2000);
        EXPECT_EQ(cell(), c.cell) << "no walking on";
        EXPECT_EQ(monster->PAttr(SpriteThing::kPDirection), c.facing);
    }
}

TEST_F(SpriteMonsterTest, PathsTakeOnlyDirectionsAndBoundedCounts)
{
    monster->cancleMoving();
    monster->addWalkPath(4, 0);
    monster->addWalkPath(4, -3);
    monster->addWalkPath(9, 3);
    monster->addWalkPath(-1, 3);
    EXPECT_EQ(monster->getWalkPathLength(), 0u);
    monster->addWalkPath(2, 3);
    EXPECT_EQ(monster->getWalkPathLength(), 3u);
    monster->addWalkPath(2, 1 << 30);
    EXPECT_EQ(monster->getWalkPathLength(), SpriteMonster::kMaxWalkPath);
    monster->cancleMoving();
    EXPECT_EQ(monster->getWalkPathLength(), 0u);
}

} // namespace
