/*
 * Checks how the main player walks, runs, stops and finds its way on a small walled map, and what
 * it tells the server and the scripts. SetUp() creates the player once; placeAt() returns it to
 * rest on a cell before a table case, so one player and one connection can serve many cases. The
 * usual path is an order to the player, time passed with advance() or untilAtRest(), then a
 * comparison of sent bytes, script calls and the settled cell. Cells are written (x, y) with y
 * growing downwards, and directions run clockwise from 0, up.
 */
#include "game/world/MovingThingsFixture.h"

#include "world/AstarPath.h"
#include "world/SpriteMainPlayer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2d;
using test::clientMove;

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the frames in order, because the server's received data is compared as one run of bytes.
Bytes moves(const std::vector<Bytes>& frames)
{
    Bytes out;
    for (const Bytes& f : frames)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// A walk (mode 0) or run (mode 1) sent as message 184; a stop as 186.
Bytes walk(int dir, int x, int y)
{
    return clientMove(184, "1001", dir, x, y, 0);
}
// The cell is where the step ends, so a run names the cell two steps away and the one passed over
// is not sent.
Bytes run(int dir, int x, int y)
{
    return clientMove(184, "1001", dir, x, y, 1);
}

class SpriteMainPlayerTest : public test::MovingThingsFixture {
protected:
    void SetUp() override
    {
        MovingThingsFixture::SetUp();
        // A skip or fatal failure in the base SetUp() does not stop this function by itself, and
        // the player below needs a working world.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(addEntity("me", SpriteBase::kMainPlayer, 0, 2), nullptr);
        player = dynamic_cast<SpriteMainPlayer*>(manager->getPlayerSprite());
        ASSERT_NE(player, nullptr);
        listen(SpriteMainPlayer::kListenerPathFound, "on_path");
        listen(SpriteMainPlayer::kListenerReached, "on_reached");
        listen(SpriteMainPlayer::kListenerAutoMoveStarted, "on_auto");
    }

    void TearDown() override
    {
        // The path finder is a singleton and would otherwise carry its state into the next test.
        AstarPath::destoryInstance();
        MovingThingsFixture::TearDown();
    }

    // Puts the player at rest on a cell.
    void placeAt(int x, int y)
    {
        // The touch move ends first, otherwise a held finger could start another step as soon as
        // the current one is cancelled.
        player->touchMoveEnd();
        player->cancleMoving();
        // A walked cell takes 400 ms, so this is enough for a step under way to run out before the
        // player is put elsewhere.
        advance(500);
        // Placement is forced and does not ask whether the cell is free, so wall cells can be used
        // too. Direction 4 is the facing that cases without a step expect to find unchanged.
        player->notifyForceMove(4, x, y);
        advance(20);
        // The reset may itself call the scripts, so their record is cleared last.
        scripts.calls.clear();
    }

    // The cell the player came to rest on. It differs from the logic cell during a step, when the
    // logic cell is already the destination.
    Vec2 settled() const
    {
        return Vec2(static_cast<float>(player->PAttr(SpriteThing::kPSettledX)),
                    static_cast<float>(player->PAttr(SpriteThing::kPSettledY)));
    }

    // Frames until the automatic move is over and the player stands still.
    void untilAtRest()
    {
        // Both conditions are needed: the action may be idle between two steps of an automatic
        // move, and the last step may outlast the move. The limit of 800 rounds, 8 seconds, makes
        // a stuck move fail the checks instead of hanging the test.
        for (int i = 0; i < 800 && (player->isAutoMove() || player->PAttr(SpriteThing::kPAction) != 0); ++i)
            advance(10);
        advance(20);
    }

    SpriteMainPlayer* player = nullptr;
};

// An automatic move sends one message per step, runs where two steps go the
// same way (unless told to walk), and ends as its mode says; targets it
// cannot reach send nothing.
TEST_F(SpriteMainPlayerTest, AutomaticMovesFollowTheFoundPathAndTellTheServerEveryStep)
{
    struct Case {
        const char* what;
        Vec2 from;
        Vec2 target;
        int mode;
        Bytes sent;
        std::vector<std::string> path;    // listener 21
        std::vector<std::string> reached; // listener 22
        // Accepted means that the move began, not that a path exists: the walled-in target is
        // accepted and then sends nothing.
        bool accepted;                    // listener 33
        Vec2 end;
    };
    // On the way round the wall, (0, 2) to (4, 2) makes two runs. The single step to (5, 2) is a
    // walk, as the next step turns to direction 1. The blocked target in mode 2 reports two
    // different cells: the path leads to the free cell (0, 0), while the arrival names the
    // requested (0, 1); the player stops on (1, 0).
    const Case cases[] = {
        {"four cells in a row: two runs",
         Vec2(0, 2),
         Vec2(4, 2),
         0,
         moves({run(2, 2, 2), run(2, 4, 2)}),
         {"4 2 0"},
         {"4 2 0"},
         true,
         Vec2(4, 2)},
        {"three cells: a run and a walk",
         Vec2(0, 2),
         Vec2(3, 2),
         0,
         moves({run(2, 2, 2), walk(2, 3, 2)}),
         {"3 2 0"},
         {"3 2 0"},
         true,
         Vec2(3, 2)},
        {"walking only",
         Vec2(0, 2),
         Vec2(2, 2),
         1,
         moves({walk(2, 1, 2), walk(2, 2, 2)}),
         {"2 2 1"},
         {"2 2 1"},
         true,
         Vec2(2, 2)},
        {"round the end of the wall",
         Vec2(0, 2),
         Vec2(0, 0),
         0,
         moves({run(2, 2, 2), run(2, 4, 2), walk(2, 5, 2), walk(1, 6, 1), walk(7, 5, 0), run(6, 3, 0), run(6, 1, 0),
                walk(6, 0, 0)}),
         {"0 0 0"},
         {"0 0 0"},
         true,
         Vec2(0, 0)},
        {"a blocked target, mode 0: refused", Vec2(0, 2), Vec2(2, 1), 0, {}, {}, {}, false, Vec2(0, 2)},
        {"a blocked target, mode 2: within three cells of it",
         Vec2(7, 2),
         Vec2(0, 1),
         2,
         moves({run(7, 5, 0), run(6, 3, 0), run(6, 1, 0)}),
         {"0 0 2"},
         {"0 1 2"},
         true,
         Vec2(1, 0)},
        {"a walled-in target: no path", Vec2(0, 2), Vec2(5, 4), 0, {}, {}, {}, true, Vec2(0, 2)},
        {"a target off the map: refused", Vec2(0, 2), Vec2(9, 1), 0, {}, {}, {}, false, Vec2(0, 2)},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeAt(static_cast<int>(c.from.x), static_cast<int>(c.from.y));
        // Taken after placeAt(), so whatever the reset sent is not counted.
        const size_t before = server->received().size();
        player->startAutoMove2Pos(c.target.x, c.target.y, c.mode);
        untilAtRest();
        EXPECT_EQ(receivedSince(before, c.sent.size()), c.sent);
        EXPECT_EQ(scripts.of("on_path"), c.path);
        EXPECT_EQ(scripts.of("on_reached"), c.reached);
        EXPECT_EQ(scripts.of("on_auto"), c.accepted ? std::vector<std::string>{"1 0 0"} : std::vector<std::string>());
        EXPECT_FALSE(player->isAutoMove());
        EXPECT_EQ(settled(), c.end);
        EXPECT_EQ(player->getSprite()->getPosition(), pixelOf(c.end.x, c.end.y));
    }
    // The server was told where the player went.
    SvrerData* me = store->getSvrDataById("me");
    // This depends on the order of the table. The mode 2 case is the last that sends moves and
    // ends on (1, 0); the two cases after it place the player on (0, 2) by force, which leaves the
    // stored cell alone.
    EXPECT_EQ(me->NetAttr(10).asInt(), 1);
    EXPECT_EQ(me->NetAttr(11).asInt(), 0);
}

// One step by hand or by touch: what it sends and where it goes.
TEST_F(SpriteMainPlayerTest, StepsAndTouchesMoveOneOrTwoCellsAndNeverIntoAWall)
{
    struct Case {
        const char* what;
        Vec2 from;
        std::function<void(SpriteMainPlayer*)> act;
        Bytes sent;
        int action; // pAttr 1 right after
        int direction;
        // Checked right after the action, before time passes: the logic cell jumps to the
        // destination at once while the sprite is still on its way.
        Vec2 to; // the logic cell the step goes to
        // Whether the touch move is still on after the action. A finger on the player's own cell
        // keeps it on without a step; being walled in on three sides ends it.
        bool touching;
    };
    // The player's cell centre on (3, 2) is (175, 119) in map pixels.
    const Case cases[] = {
        {"a walk into the wall",
         Vec2(2, 2),
         [](SpriteMainPlayer* p) { EXPECT_EQ(p->doWalkAction(0), 0); },
         {},
         0,
         4,
         Vec2(2, 2),
         false},
        {"a run", Vec2(0, 2), [](SpriteMainPlayer* p) { EXPECT_EQ(p->doRunAction(2), 2); }, run(2, 2, 2), 2, 2,
         Vec2(2, 2), false},
        {"a run whose second cell is off the map walks", Vec2(6, 2),
         [](SpriteMainPlayer* p) { EXPECT_EQ(p->doRunAction(2), 1); }, walk(2, 7, 2), 1, 2, Vec2(7, 2), false},
        {"a turn-only player turns",
         Vec2(3, 2),
         [](SpriteMainPlayer* p) {
             // With this flag the step becomes a turn: the direction changes to 6, the return
             // value is 0 and nothing is sent. The flag is cleared again because the following
             // cases use the same player.
             p->setPAttr(SpriteThing::kPTurnOnly, 1);
             EXPECT_EQ(p->doWalkAction(6), 0);
             p->setPAttr(SpriteThing::kPTurnOnly, 0);
         },
         {},
         0,
         6,
         Vec2(3, 2),
         false},
        {"a held direction runs", Vec2(0, 2), [](SpriteMainPlayer* p) { p->touchMoveByDir(2, false); }, run(2, 2, 2), 2,
         2, Vec2(2, 2), true},
        {"a held direction, walking only", Vec2(0, 2), [](SpriteMainPlayer* p) { p->touchMoveByDir(2, true); },
         walk(2, 1, 2), 1, 2, Vec2(1, 2), true},
        {"against a wall: along the counter-clockwise side", Vec2(3, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByDir(3, true); }, walk(2, 4, 2), 1, 2, Vec2(4, 2), true},
        {"against a wall: along the clockwise side", Vec2(5, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByDir(0, true); }, walk(1, 6, 1), 1, 1, Vec2(6, 1), true},
        {"walled on three sides: the touch move ends",
         Vec2(5, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByDir(4, false); },
         {},
         0,
         4,
         Vec2(5, 2),
         false},
        {"a finger on the player's own cell",
         Vec2(3, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByPos(Vec2(175 + 20, 119 - 15), false); },
         {},
         0,
         4,
         Vec2(3, 2),
         true},
        {"a finger near: a walk", Vec2(3, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByPos(Vec2(175 + 60, 119), false); }, walk(2, 4, 2), 1, 2, Vec2(4, 2),
         true},
        {"a finger far: a run", Vec2(3, 2), [](SpriteMainPlayer* p) { p->touchMoveByPos(Vec2(175 + 150, 119), false); },
         run(2, 5, 2), 2, 2, Vec2(5, 2), true},
        {"a finger far, walking only", Vec2(3, 2),
         [](SpriteMainPlayer* p) { p->touchMoveByPos(Vec2(175 + 150, 119), true); }, walk(2, 4, 2), 1, 2, Vec2(4, 2),
         true},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeAt(static_cast<int>(c.from.x), static_cast<int>(c.from.y));
        const size_t before = server->received().size();
        // For a blocked direction the neighbour on the counter-clockwise side is tried before the
        // clockwise one. From (3, 2), direction 3 is blocked and 2 leads to (4, 2). From (5, 2),
        // directions 0 and 7 are both blocked, so 1 leads to (6, 1).
        c.act(player);
        EXPECT_EQ(player->PAttr(SpriteThing::kPAction), c.action);
        EXPECT_EQ(player->PAttr(SpriteThing::kPDirection), c.direction);
        EXPECT_EQ(player->PAttr(SpriteThing::kPLogicX), static_cast<int>(c.to.x));
        EXPECT_EQ(player->PAttr(SpriteThing::kPLogicY), static_cast<int>(c.to.y));
        EXPECT_EQ(player->isMousDownMove(), c.touching);
        EXPECT_EQ(receivedSince(before, c.sent.size()), c.sent);

        // Let go during the step: at rest the scripts hear where the
        // player stopped, with mode 6.
        player->touchMoveEnd();
        // Longer than the 400 ms of a step, so the step ends and, with the finger gone, no other
        // follows.
        advance(600);
        const std::vector<std::string> rest = {std::to_string(static_cast<int>(c.to.x)) + " " +
                                               std::to_string(static_cast<int>(c.to.y)) + " 6"};
        // Only a touch move that really took a step reports its end. Steps ordered by hand, and a
        // finger resting on the player's cell, report nothing.
        EXPECT_EQ(scripts.of("on_reached"), c.touching && c.action != 0 ? rest : std::vector<std::string>());
        EXPECT_EQ(settled(), c.to);
    }
}

// A held finger keeps stepping towards its point; a server stop ends the
// touch move where the player stands and is answered with message 186.
TEST_F(SpriteMainPlayerTest, AHeldFingerWalksOnUntilItIsReachedAndAStopSettlesThePlayer)
{
    connect();
    placeAt(0, 2);
    const size_t before = server->received().size();
    // The point is the centre of cell (3, 2): half a cell right of and below its top-left corner.
    player->touchMoveByPos(pixelOf(3, 2) + Vec2(25, -17), true);
    // Three walks of 400 ms take 1200 ms, which leaves 100 ms to show that no fourth step starts.
    advance(1300);
    EXPECT_EQ(settled(), Vec2(3, 2)) << "three walks, then the finger is on the player's cell";
    EXPECT_TRUE(player->isMousDownMove());
    EXPECT_EQ(player->PAttr(SpriteThing::kPAction), 0);

    player->touchMoveByDir(6, true);
    EXPECT_EQ(player->PAttr(SpriteThing::kPAction), 0) << "a touch move is going on: only its direction changes";
    // The first touch has to end before a new one can start a step at once; without this the call
    // below would again only change the direction.
    player->touchMoveEnd();
    player->touchMoveByDir(6, true);
    advance(200); // halfway from (3, 2) to (2, 2)
    // The cell (0, 0) passed here is not where the player settles. Halfway through the step the
    // root is at x = 125, inside column 2 (100 to 150), so it settles on (2, 2), and that cell is
    // what message 186 carries.
    player->notifyStopMove(6, 0, 0);
    EXPECT_FALSE(player->isMousDownMove());
    EXPECT_EQ(settled(), Vec2(2, 2)) << "the cell under the player's root";
    EXPECT_EQ(player->PAttr(SpriteThing::kPAction), 0);
    const Bytes sent =
        moves({walk(2, 1, 2), walk(2, 2, 2), walk(2, 3, 2), walk(6, 2, 2), clientMove(186, "1001", 6, 2, 2, 2)});
    EXPECT_EQ(receivedSince(before, sent.size()), sent);
}

// Covers the guards around automatic moves, then the search for a free cell near a blocked one.
// Nothing here connects to a server, so the results are read from the player's attributes and
// script calls.
TEST_F(SpriteMainPlayerTest, TheSameTargetOnlyChangesTheModeAndFreeCellsAreSearchedOutwards)
{
    // The same target again only changes the mode.
    player->startAutoMove2Pos(4, 2, 0);
    player->startAutoMove2Pos(4, 2, 1);
    EXPECT_EQ(player->PAttr(SpriteThing::kPMoveMode), 1);
    // Still a single start message: the second call did not begin a new move, it only put the one
    // under way into walking mode.
    EXPECT_EQ(scripts.of("on_auto"), std::vector<std::string>{"1 0 0"});
    untilAtRest();
    EXPECT_EQ(settled(), Vec2(4, 2));

    // One step towards a cell; asked again at once for the same cell, no
    // second step.
    placeAt(0, 2);
    EXPECT_TRUE(player->autoMoveOneStep(Vec2(3, 2)));
    EXPECT_EQ(player->PAttr(SpriteThing::kPAction), 2) << "two steps the same way: a run";
    // The step to (2, 2) is still running, so repeating the same target must not start another on
    // top of it.
    EXPECT_FALSE(player->autoMoveOneStep(Vec2(3, 2)));
    EXPECT_FALSE(player->autoMoveOneStep(Vec2(0, 2))) << "from its own cell";
    untilAtRest();

    struct Found {
        Vec2 cell;
        int direction;
        Vec2 expected;
    };
    // The direction says where the search begins, so the same blocked cell gives (5, 4) or (5, 2).
    // A start cell off the map is not searched from at all: (-1, -1) comes back although (0, 0)
    // next to it is free.
    const Found found[] = {
        {Vec2(3, 2), 0, Vec2(3, 2)},    // free: itself
        {Vec2(5, 3), 4, Vec2(5, 4)},    // blocked: the search starts downwards
        {Vec2(5, 3), 0, Vec2(5, 2)},    // ... or upwards
        {Vec2(0, 1), 6, Vec2(0, 0)},    // blocked on the map's edge
        {Vec2(-1, 0), 2, Vec2(-1, -1)}, // off the map
    };
    for (const Found& f : found)
        EXPECT_EQ(player->findPosByDir(f.cell, f.direction), f.expected) << f.cell.x << "," << f.cell.y;
}

// Where to stand to reach another thing: next to it for range 1, range
// cells away otherwise, on the player's side first.
TEST_F(SpriteMainPlayerTest, AttackCellsAreFoundOnThePlayersSideOfTheTarget)
{
    ASSERT_NE(addEntity("m1", SpriteBase::kMonster, 3, 2), nullptr);
    struct Case {
        const char* what;
        Vec2 from;
        const char* id;
        int range;
        Vec2 expected;
    };
    // The monster stands on (3, 2). For range 2 the cell is 3 - 2 = 1, giving (1, 2); for range 3
    // the player on (0, 2) is already close enough and keeps its cell. An unknown id also returns
    // the player's own cell, so the result alone does not tell a caller that the target exists.
    const Case cases[] = {
        {"range 1: the neighbour on the player's side", Vec2(0, 2), "m1", 1, Vec2(2, 2)},
        {"range 1, already next to it", Vec2(2, 2), "m1", 1, Vec2(2, 2)},
        {"range 2: two cells from it", Vec2(0, 2), "m1", 2, Vec2(1, 2)},
        {"range 3, already within reach", Vec2(0, 2), "m1", 3, Vec2(0, 2)},
        {"standing on it: the first free cell from behind", Vec2(3, 2), "m1", 1, Vec2(4, 2)},
        {"an unknown id", Vec2(0, 2), "ghost", 1, Vec2(0, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        placeAt(static_cast<int>(c.from.x), static_cast<int>(c.from.y));
        EXPECT_EQ(player->findOnePosCanAttack(c.id, c.range), c.expected);
    }
}

// Crossing into another area tells the scripts once, with the area's PK flag.
// A map change places the player on its entry cell, whichever cell it
// stood on before (column 0 of its old row included).
TEST_F(SpriteMainPlayerTest, AMapChangePlacesThePlayerOnTheEntryCell)
{
    // The entry cell may be the one the player already stands on, as in the third case, or share
    // its row, as in the first and last.
    const struct {
        int fromX, fromY, toX, toY;
    } cases[] = {{3, 2, 0, 2}, {3, 2, 5, 1}, {0, 1, 0, 1}, {2, 0, 0, 0}};
    for (const auto& c : cases) {
        placeAt(c.fromX, c.fromY);
        // Confirms the starting cell, so that a failure further down can only come from the map
        // change.
        ASSERT_EQ(settled(), Vec2(c.fromX, c.fromY));
        // The same map is entered again, so the player has to be moved even though the map id does
        // not change.
        store->doChangeMap(kMapId, "Walls", "walls", c.toX, c.toY, 2);
        advance(20);
        EXPECT_EQ(settled(), Vec2(c.toX, c.toY)) << "from " << c.fromX << "," << c.fromY;
        // The logic cell must follow together with the settled one; otherwise the next step would
        // start from the old position.
        EXPECT_EQ(player->PAttr(SpriteThing::kPLogicX), c.toX);
        EXPECT_EQ(player->PAttr(SpriteThing::kPLogicY), c.toY);
    }
}

TEST_F(SpriteMainPlayerTest, EnteringAnotherAreaIsReportedOnce)
{
    // A 6 x 3 map whose columns 3 to 5 are area 2 (no PK).
    mapfx::MapSpec spec;
    spec.logicWidth = 6;
    spec.logicHeight = 3;
    // The pixel size has to match the cells: 6 * 50 = 300 and 3 * 34 = 102.
    spec.pixesWidth = 300;
    spec.pixesHeight = 102;
    // Cells are stored row by row, so y is the outer loop. The area number sits in the high byte
    // of a cell, and a low byte of 0 leaves the cell free to walk on.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x)
            spec.cells.push_back(x >= 3 ? uint16_t(2 << 8) : uint16_t(0));
    spec.areas = {{2, 0}};
    tree.write("map/areas.mapo", mapfx::encodeMap(spec));
    // Listening has to begin before the map change, because the change itself makes the first
    // report.
    listen(SpriteMainPlayer::kListenerArea, "on_area");
    store->doChangeMap("1002", "Areas", "areas", 1, 1, 2);
    EXPECT_EQ(scripts.of("on_area"), std::vector<std::string>{"0 1 0"}) << "a new map reports its first area";
    // The walk from column 1 to column 5 crosses into area 2 at column 3; columns 4 and 5 belong
    // to the same area and add no further report.
    player->startAutoMove2Pos(5, 1, 1);
    untilAtRest();
    EXPECT_EQ(settled(), Vec2(5, 1));
    // The first number is the area and the second its PK flag. Area 0 is not in the map's list and
    // is reported with 1, while area 2 is listed with 0.
    EXPECT_EQ(scripts.of("on_area"), (std::vector<std::string>{"0 1 0", "2 0 0"}));
}

} // namespace
