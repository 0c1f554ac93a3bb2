/*
 * Places traps on the fixture's generated map, steps them with hand-clock frames and checks the
 * cells, states, z orders, opacity and loop counts that come out. A trap is given its effects with
 * initTrapEffects and, where a test wants one, its range with initTrapRange; both must come before
 * the first frame, because a trap without warning fires there. shown() counts layer nodes against
 * a baseline taken in SetUp, so it also notices nodes that the trap's own effect list no longer
 * mentions.
 */
#include "game/world/WorldEffectsFixture.h"

#include "world/SpriteTrap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace e2d;

namespace {

class SpriteTrapTest : public test::WorldEffectsFixture {
protected:
    void SetUp() override
    {
        WorldEffectsFixture::SetUp();
        // A skip or fatal failure in the base SetUp still returns here normally, and layer may
        // then be null, which startCounting would dereference.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Taken after the manager was attached, so nodes it put on the layer itself belong to the
        // baseline and shown() starts at 0.
        startCounting();
    }

    SpriteTrap* placeTrap(const std::string& id, int x, int y, int direction, bool warns)
    {
        // Attribute 12 is the direction and 55 the warning flag. addEntity writes these pairs
        // after its own defaults, so the direction given here replaces its 4. A refused entity
        // gives null.
        if (!addEntity(id, SpriteBase::kTrap, x, y, {{12, Value(direction)}, {55, Value(warns ? 1 : 0)}}))
            return nullptr;
        return manager->getSpriteTrapById(id);
    }

    // The cells (by pixel point) the trap's effects stand on.
    static std::set<std::pair<int, int>> cellsOf(const SpriteTrap& trap)
    {
        // A set, so a front and a back effect on one cell count once; tests that care about the
        // number of effects check the list size as well.
        std::set<std::pair<int, int>> cells;
        for (SpriteThingEffect* effect : trap.getTrapEffects()) {
            const Vec2 p = effect->getSprite()->getPosition();
            // Layer y grows upwards while cell rows count downwards, hence the flip. Cell (10, 9)
            // stands at pixel (500, 714): 500 / 50 = 10 and (1020 - 714) / 34 = 9.
            cells.insert({static_cast<int>(p.x) / 50, static_cast<int>(kMapHeight - p.y) / 34});
        }
        return cells;
    }
};

TEST_F(SpriteTrapTest, TheTrapFiresOnItsCellOrOnTheWalkableCellsOfItsBeam)
{
    using Cells = std::set<std::pair<int, int>>;
    struct Case {
        const char* what;
        int x, y, direction, kind, radius, width;
        Cells cells;
    };
    // The beam covers the trap's own cell plus radius steps in the direction, and the width
    // spreads it sideways. Right, 3 long, 3 wide gives x 10 to 13 on rows 9 to 11, 12 cells, less
    // the blocked one: 11. A width of 2 is expected to cover the same single column as a width of
    // 1.
    const Case cases[] = {
        {"right, 3 long, 3 wide; (12, 9) is blocked",
         10,
         10,
         2,
         1,
         3,
         3,
         {{10, 9}, {11, 9}, {13, 9}, {10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11}, {11, 11}, {12, 11}, {13, 11}}},
        {"right, 3 long, 1 wide", 10, 10, 2, 1, 3, 1, {{10, 10}, {11, 10}, {12, 10}, {13, 10}}},
        {"left off the grid's edge", 1, 5, 6, 1, 3, 1, {{0, 5}, {1, 5}}},
        {"down-right diagonal, 1 wide", 10, 10, 3, 1, 2, 1, {{10, 10}, {11, 11}, {12, 12}}},
        {"up, 2 long, 2 wide", 20, 20, 0, 1, 2, 2, {{20, 18}, {20, 19}, {20, 20}}},
        {"own cell", 10, 10, 2, 0, 3, 3, {{10, 10}}},
        {"unknown range kind", 10, 10, 2, 5, 3, 3, {}},
        {"no length", 10, 10, 2, 1, -1, 3, {}},
        {"no such direction", 10, 10, 9, 1, 3, 3, {}},
        {"far off the map", 2000000000, 10, 2, 1, 3, 3, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = "t" + std::to_string(n++);
        SpriteTrap* trap = placeTrap(id, c.x, c.y, c.direction, false);
        ASSERT_NE(trap, nullptr);
        // Front effect 7 and no back effect, so there is one effect per cell and the list size can
        // be compared with the cell count.
        trap->initTrapEffects(0, 0, 7, 0, 0, 0);
        trap->initTrapRange(c.kind, c.radius, c.width);
        EXPECT_EQ(trap->getState(), SpriteTrap::kReady);
        frame(10);
        EXPECT_EQ(trap->getState(), SpriteTrap::kFired);
        EXPECT_EQ(cellsOf(*trap), c.cells);
        EXPECT_EQ(shown(), static_cast<int>(c.cells.size()));
        frame(10);
        EXPECT_EQ(trap->getTrapEffects().size(), c.cells.size()) << "a trap fires once";
        // Must happen before the next case, since all cases share one baseline.
        store->removeSpriteById(id);
        EXPECT_EQ(shown(), 0) << "its effects leave with it";
    }
    EXPECT_TRUE(logged("direction 9 is not 0..7"));
}

TEST_F(SpriteTrapTest, FrontAndBackEffectsStandAboveAndBelowTheSprites)
{
    SpriteTrap* trap = placeTrap("t", 10, 10, 2, false);
    ASSERT_NE(trap, nullptr);
    trap->initTrapEffects(0, 0, 7, 8, 1, 0);
    // Own cell and one step to the right, three rows each: 6 cells with a front and a back effect
    // make the 12 below.
    trap->initTrapRange(1, 1, 3);
    frame(10);
    // Cells (10, 9..11) and (11, 9..11); (11, 11) is see-through.
    ASSERT_EQ(trap->getTrapEffects().size(), 12u);
    std::map<std::pair<int, int>, int> opacityByCell;
    for (size_t i = 0; i < trap->getTrapEffects().size(); ++i) {
        SpriteThingEffect* effect = trap->getTrapEffects()[i];
        const bool front = i % 2 == 0; // front then back on each cell
        EXPECT_EQ(effect->getSprite()->getLocalZOrder(), front ? 10000 : -10000);
        // The front count of 1 reads back as kEndlessLoops, while the back count of 0 comes
        // through unchanged.
        EXPECT_EQ(effect->getLoopCount(), front ? SpriteTrap::kEndlessLoops : 0);
        const Vec2 p = effect->getSprite()->getPosition();
        // Both effects of a cell write the same key, so the value kept is that of the back effect,
        // which comes second.
        opacityByCell[{int(p.x) / 50, int(kMapHeight - p.y) / 34}] = effect->getSprite()->getOpacity();
    }
    EXPECT_EQ(opacityByCell.at({11, 11}), SpriteTrap::kSeeThroughOpacity);
    EXPECT_EQ(opacityByCell.at({11, 10}), 255);
    // A front count of 1 and a back count of 0 both play on.
    for (int t = 0; t < 2000; t += 100)
        frame(100);
    // 2000 ms have passed, 25 times the 80 ms of one pass.
    for (SpriteThingEffect* effect : trap->getTrapEffects())
        EXPECT_FALSE(effect->isEnd());
}

TEST_F(SpriteTrapTest, WarningStagesPlayInTurnBeforeTheTrapFires)
{
    SpriteTrap* trap = placeTrap("t", 10, 10, 2, true);
    ASSERT_NE(trap, nullptr);
    trap->initTrapEffects(7, 8, 7, 0, 2, 0);
    trap->initTrapRange(0, 0, 0);
    EXPECT_EQ(trap->getState(), SpriteTrap::kWarning);

    // Effect 7 plays 80 ms, then effect 8 80 ms; a stage that ends in one
    // frame is seen ended at the next.
    std::vector<std::string> timeline;
    std::string last;
    for (int t = 0; t <= 300; t += 10) {
        // The first step adds no time, so t is the time since the trap's first frame.
        frame(t == 0 ? 0 : 10);
        std::string now = "state " + std::to_string(trap->getState());
        if (trap->getWarnEffect(1))
            now += " warn 1";
        if (trap->getWarnEffect(2))
            now += " warn 2";
        now += " shown " + std::to_string(shown());
        if (now != last)
            timeline.push_back(std::to_string(t) + ": " + now);
        last = now;
    }
    // The first stage ends at 80 and is seen ended at 90, where the second starts; that one ends
    // at 170 and is seen at 180. One node is shown throughout, so each stage's effect leaves as
    // the next appears.
    EXPECT_EQ(timeline, (std::vector<std::string>{"0: state 0 warn 1 shown 1", "90: state 0 warn 2 shown 1",
                                                  "180: state 2 shown 1"}));
    EXPECT_EQ(trap->getWarnEffect(1), nullptr);
    EXPECT_EQ(trap->getTrapEffects().at(0)->getSprite()->getPosition(), pixelOf(10, 10));

    // Without warning it fires at its first frame; a second trap placed and
    // detached mid-warning takes its running warning with it.
    SpriteTrap* quick = placeTrap("q", 5, 5, 2, false);
    quick->initTrapEffects(7, 8, 8, 0, 1, 0);
    frame(10);
    EXPECT_EQ(quick->getState(), SpriteTrap::kFired);
    SpriteTrap* warned = placeTrap("w", 6, 6, 2, true);
    warned->initTrapEffects(7, 0, 8, 0, 1, 0);
    frame(10);
    ASSERT_NE(warned->getWarnEffect(1), nullptr);
    // The fired effects of t and q, and w's running warning.
    EXPECT_EQ(shown(), 3);
    warned->detach();
    EXPECT_EQ(warned->getState(), SpriteTrap::kDetached);
    EXPECT_EQ(shown(), 2);
    warned->attach(layer);
    EXPECT_EQ(warned->getState(), SpriteTrap::kWarning) << "a re-attach starts over from the attributes";
}

TEST_F(SpriteTrapTest, TrapsLetGoOfEffectsTheManagerDeletedAtOnce)
{
    SpriteTrap* trap = placeTrap("t", 10, 10, 2, true);
    ASSERT_NE(trap, nullptr);
    trap->initTrapEffects(7, 0, 7, 8, 3, 3);
    // Three cells in a row with a front and a back effect each: the 6 effects expected after
    // firing.
    trap->initTrapRange(1, 2, 1);
    frame(0);
    ASSERT_NE(trap->getWarnEffect(1), nullptr);
    // The manager deletes effects the trap still points at, so the trap has to drop its pointers
    // within this call; reading them afterwards would touch freed memory.
    manager->removeAllEffects();
    EXPECT_EQ(trap->getWarnEffect(1), nullptr);
    EXPECT_EQ(shown(), 0);
    // Losing the warning effect must not leave the trap stuck in its warning state.
    for (int t = 0; t < 300; t += 10)
        frame(10);
    EXPECT_EQ(trap->getState(), SpriteTrap::kFired);
    EXPECT_EQ(trap->getTrapEffects().size(), 6u);
    manager->removeAllEffects();
    EXPECT_TRUE(trap->getTrapEffects().empty());
    store->removeSpriteById("t"); // touches none of the deleted effects
    EXPECT_EQ(shown(), 0);
}

} // namespace
