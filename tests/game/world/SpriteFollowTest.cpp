/*
 * Checks how followers are looked up, how server messages slide or stop them, and what their own
 * moves send. SetUp() places a main player and the follower "f1" and starts listening to the
 * follower's script events. Expected traffic is compared as one run of bytes, counted from the
 * size noted before the first action.
 */
#include "game/world/MovingThingsFixture.h"

#include "world/SpriteFollow.h"
#include "world/SpriteMonster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;
using test::clientMove;
using test::WorldBody;

namespace {

class SpriteFollowTest : public test::MovingThingsFixture {
protected:
    void SetUp() override
    {
        MovingThingsFixture::SetUp();
        // A skip or fatal failure in the base SetUp() ends only that function, so it has to be
        // checked here before the world is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 7, 0), nullptr);
        ASSERT_NE(addEntity("f1", SpriteBase::kFollower, 2, 2, {{63, Value("")}}), nullptr);
        follower = manager->getFollowerById("f1");
        ASSERT_NE(follower, nullptr);
        // Listening starts after "f1" was added, so the recorded calls come from the test's own
        // actions.
        listen(SpriteFollow::kListenerReached, "on_follower_reached");
        listen(SpriteFollow::kListenerDetached, "on_follower_gone");
    }

    Vec2 rootPosition() const { return follower->getSprite()->getPosition(); }

    SpriteFollow* follower = nullptr;
};

TEST_F(SpriteFollowTest, OnlyTheClientsOwnFollowersAreFoundAsFollowers)
{
    ASSERT_NE(addEntity("f2", SpriteBase::kFollower, 3, 2, {{63, Value("someone")}}), nullptr);
    ASSERT_NE(addEntity("f3", SpriteBase::kFollower, 4, 2), nullptr);
    ASSERT_NE(addEntity("m1", SpriteBase::kMonster, 5, 2), nullptr);
    struct Case {
        const char* id;
        bool follower;
        bool living;
    };
    // Being a follower takes both the type and a matching value under key 63: "f2" has another
    // value there and "f3" has none, yet both are still found as living things.
    const Case cases[] = {
        {"f1", true, true}, {"f2", false, true}, {"f3", false, true}, {"m1", false, true}, {"ghost", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(manager->getFollowerById(c.id) != nullptr, c.follower);
        EXPECT_EQ(manager->getThingById(c.id) != nullptr, c.living);
    }
    EXPECT_NE(dynamic_cast<SpriteMonster*>(manager->getThingById("m1")), nullptr);

    // After this the follower pointer must not be used; the lookup returns null and the scripts
    // hear of the removal once.
    store->removeSpriteById("f1");
    EXPECT_EQ(manager->getFollowerById("f1"), nullptr);
    EXPECT_EQ(scripts.of("on_follower_gone"), std::vector<std::string>{"0 0 0"});
}

// The server's follower moves slide it (500 ms per 100 pixels) and a stop
// settles it; its own moves and stops are sent as message 218.
TEST_F(SpriteFollowTest, ServerMovesSlideItAndItsOwnMovesAreSent)
{
    connect();
    // Noted after connecting, so bytes sent while connecting are not compared.
    const size_t before = server->received().size();

    // The fields after the id are direction, cell x, cell y and a last byte that is 0 for a move
    // and 2 for a stop.
    serverMessage(218, WorldBody().text("f1").i8(2).u16(4).u16(2).i8(0));
    struct Sample {
        double atMs;
        float x; // root x in cells; y stays on row 2
        int action;
    };
    // Two cells to the right are 100 pixels, so the slide takes 500 ms. At 250 ms it has covered
    // 50 pixels, one cell, and at 400 ms 80 pixels, 1.6 cells, giving x = 3.6. At 600 ms it rests
    // on cell 4.
    const Sample samples[] = {{250, 3.0f, SpriteThing::kActionFollowMove},
                              {400, 3.6f, SpriteThing::kActionFollowMove},
                              {600, 4.0f, SpriteThing::kActionIdle}};
    double now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.atMs);
        // The samples hold times since the message, while advance() takes a step, so only the
        // difference is passed.
        advance(s.atMs - now);
        now = s.atMs;
        EXPECT_NEAR(rootPosition().x, pixelOf(s.x, 2).x, 3.0f);
        EXPECT_FLOAT_EQ(rootPosition().y, pixelOf(0, 2).y);
        EXPECT_EQ(follower->PAttr(SpriteThing::kPDirection), 2);
        EXPECT_EQ(follower->PAttr(SpriteThing::kPAction), s.action);
    }
    EXPECT_EQ(scripts.of("on_follower_reached"), std::vector<std::string>{"4 2 0"});

    // The server's stop settles it and is answered with the stored direction.
    serverMessage(218, WorldBody().text("f1").i8(4).u16(4).u16(3).i8(2));
    EXPECT_EQ(rootPosition(), pixelOf(4, 3));
    // Its own move: facing left, towards the cell.
    follower->moveToPos(2, 3);
    EXPECT_EQ(follower->PAttr(SpriteThing::kPDirection), 6);
    SvrerData* data = store->getSvrDataById("f1");
    // The stored cell and direction change as soon as the move is ordered, before the slide has
    // finished.
    EXPECT_EQ(data->NetAttr(10).asInt(), 2);
    EXPECT_EQ(data->NetAttr(12).asInt(), 6);
    // A stop by hand sends the stored direction, not the one given.
    follower->notifyStopMove(5, 3, 4);
    EXPECT_EQ(rootPosition(), pixelOf(3, 4));
    follower->moveToPos(20, 1); // off the map: refused

    // Three messages are expected: the answer to the server's stop, the follower's own move, and
    // the stop by hand. The refused move to (20, 1) adds none.
    const std::vector<uint8_t> sent = [] {
        std::vector<uint8_t> all;
        for (const auto& f : {clientMove(218, "1001", 4, 4, 3, 2), clientMove(218, "1001", 6, 2, 3, 0),
                              clientMove(218, "1001", 6, 3, 4, 2)})
            all.insert(all.end(), f.begin(), f.end());
        return all;
    }();
    EXPECT_EQ(receivedSince(before, sent.size()), sent);
}

} // namespace
