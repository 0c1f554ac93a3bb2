/*
 * Checks how a thing reacts to the events notified to it: death, relive, steps, skills, pushes,
 * turns and status changes. A notification updates the entity's data right away, while the picture
 * follows through delays, timed actions and an action queue. The tests therefore check the data at
 * once, then advance the clock just past a known duration and check the action, direction, cell
 * and position. Some notifications queue behind the running action, others replace it and empty
 * the queue.
 */
#include "LivingThingFixture.h"

using namespace livingfx;

namespace {

class SpriteThingNotifyTest : public LivingThingTest {
protected:
    void SetUp() override
    {
        LivingThingTest::SetUp();
        // Move bases of 600 make a step last 600 ms, which is what the advances of 630 and 700 ms
        // below are measured against.
        scripts.globals["G_OTHER_MOVE_BASE"] = Value(600);
        scripts.globals["G_MONSTER_MOVE_BASE"] = Value(600);
        LuaObjectBridge::addLuaEventListener(SpriteThing::kListenerAction, "on_action");
    }
};

TEST_F(SpriteThingNotifyTest, DeathShowsAfterItsDelayAndReliveBeforeItCancelsIt)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    // Drops the calls made during the set-up, so that the order checked at the end starts with the
    // idling before the first death.
    scripts.calls.clear();
    t->notifyDead(1500);
    EXPECT_TRUE(data->NetAttr(27).asBool());
    // Key 27 says the thing is dead as soon as the news arrives, while key 70 is still false
    // because the death has not been played.
    EXPECT_FALSE(data->NetAttr(70).asBool());
    advance(1450);
    EXPECT_NE(t->PAttr(SpriteThing::kPAction), 6) << "not yet";
    advance(100);
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 6);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDeathShown), 1);
    advance(1000);
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 6) << "a dead player keeps showing its death";
    EXPECT_TRUE(t->getSprite()->isVisible());

    t->notifyRelive();
    EXPECT_FALSE(data->NetAttr(27).asBool());
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDeathShown), 0);

    // Relived one second into a death delay of 1.5 s: the death never shows.
    t->notifyDead(1500);
    advance(1000);
    t->notifyRelive();
    // The clock is now 2 s past the second notification, well beyond its 1.5 s delay, so a death
    // that had not been cancelled would have shown.
    advance(1000);
    EXPECT_FALSE(data->NetAttr(27).asBool());
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0);

    std::vector<std::string> order;
    // An action can be reported several times in a row, so repeats are folded together and just
    // the changes are compared.
    for (const std::string& call : scripts.named("on_action"))
        if (order.empty() || order.back() != call)
            order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{"on_action(a,0,501)", "on_action(a,6,501)", "on_action(a,0,501)"}))
        << "idling, dying, idling again after the relive";
}

TEST_F(SpriteThingNotifyTest, AMonstersDeathRemovesItUnlessKeptAndTheMainPlayerRelivesWithHp)
{
    SvrerData* kept = entity("k", 502, 4, 4);
    // Key 69 keeps a dead monster in the world: its death plays and it is hidden, but it stays
    // available for a relive.
    kept->setNetValue(69, true);
    entity("m", 502, 2, 2);
    thing("m")->attach(layer);
    thing("k")->attach(layer);
    settle();
    thing("m")->notifyDead(100);
    thing("k")->notifyDead(100);
    // 100 ms of delay plus 8 * 40 ms of frames is 420 ms, so 600 ms covers both.
    advance(600); // the delay, then 8 frames at 25 a second
    EXPECT_EQ(sprites.removed, std::vector<std::string>{"m"}) << "removed from inside its own callback";
    EXPECT_EQ(store->getSvrDataById("m"), nullptr);
    EXPECT_TRUE(kept->NetAttr(70).asBool());
    EXPECT_FALSE(thing("k")->getSprite()->isVisible());
    thing("k")->notifyRelive();
    EXPECT_TRUE(thing("k")->getSprite()->isVisible());

    SvrerData* self = entity("me", 999, 3, 3);
    thing("me")->attach(layer);
    self->setNetValue(27, true);
    // Reliving with 0 hp in the data would leave the main player alive without hp, so the relive
    // raises it to 1.
    self->setNetValue(14, 0);
    thing("me")->notifyRelive();
    EXPECT_EQ(self->NetAttr(14).asInt(), 1);
}

TEST_F(SpriteThingNotifyTest, DeathNotifiedToADetachedThingOnlyUpdatesItsData)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->notifyDead(0);
    advance(50);
    EXPECT_TRUE(data->NetAttr(27).asBool());
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0);
    // Detaching directly after attaching leaves the deferred set-up pending; the clock then runs
    // on to show that it does not touch the removed nodes.
    t->attach(layer);
    t->detach();
    advance(50);
}

TEST_F(SpriteThingNotifyTest, SkillsQueueBehindStepsAndReplaceAnythingElse)
{
    SpriteThing* t = attached("a", 501, 2, 2);
    settle();
    t->notifyWalk(2, 3, 2);
    // A skill waits for a running step to finish, so the thing completes its walk to (3, 2) first.
    // From there the target (4, 2) lies to the right, which is direction 2.
    t->notifyUseSkill(7, 4, 2, 0, -1, -1, 0);
    EXPECT_EQ(t->getQueuedActionCount(), 1u) << "after the step";
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 1);
    advance(630);
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 7);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 2) << "facing the target cell";
    EXPECT_EQ(t->getFrameCount(), 10u) << "-1 frames: the whole image";

    t->notifyWalk(2, 4, 2);
    EXPECT_EQ(t->getQueuedActionCount(), 1u);
    // The running action is now a skill and not a step, so the new skill starts at once and the
    // queued walk is lost. The target (3, 1) is above (3, 2), giving direction 0, and frames 0 to
    // 3 make 4.
    t->notifyUseSkill(7, 3, 1, 0, 0, 3, 0);
    EXPECT_EQ(t->getQueuedActionCount(), 0u) << "not walking: the queue is dropped";
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 0);
    EXPECT_EQ(t->getFrameCount(), 4u);
}

TEST_F(SpriteThingNotifyTest, AHitBackSlidesTheThingFacingWhereItWasPushedFrom)
{
    SvrerData* data = entity("a", 502, 12, 3);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    // The push goes from column 12 to column 10, so the thing faces right, back to where it stood.
    // The data takes the new cell at once, while the sprite needs 300 ms to reach 10 * 50 = 500.
    t->notifyHitBack(7, 10, 3, 300, -1, -1);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 2);
    EXPECT_EQ(data->NetAttr(10).asInt(), 10);
    advance(330);
    EXPECT_EQ(t->getSprite()->getPosition(), Vec2(500, 98));
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 10);
}

TEST_F(SpriteThingNotifyTest, RunsTurnsStopsAndForcedMoves)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    t->notifyRun(2, 3, 2, 0);
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 2);
    t->notifyRun(2, 4, 2, 0);
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 3) << "a forced run snaps the running step";
    EXPECT_EQ(t->getSprite()->getPosition(), Vec2(150, 132));

    // With this attribute set, a run is turned into a walk and queued behind the current run
    // instead of snapping it.
    t->setPAttr(SpriteThing::kPWalkForRun, 1);
    t->notifyRun(2, 5, 2, 0);
    EXPECT_EQ(t->getQueuedActionCount(), 1u) << "played as a queued walk";
    EXPECT_EQ(t->conNumAction(ActionData::kInfoAction, 1), 1);

    // Directions run from 0 to 7. Values outside that range are ignored, so key 12 keeps its
    // earlier 4.
    for (int bad : {8, -1}) {
        t->notifyTurnDir(bad);
        EXPECT_EQ(data->NetAttr(12).asInt(), 4) << bad;
    }
    t->notifyTurnDir(3);
    EXPECT_EQ(data->NetAttr(12).asInt(), 3);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 3);

    t->notifyStopMove(6, 7, 7);
    EXPECT_EQ(t->getLogicPosition(), Vec2(7, 7));
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0);
    EXPECT_EQ(t->getQueuedActionCount(), 1u) << "a stop idles without dropping the queue";
    // Unlike a stop, a forced move also empties the queue. Cell (9, 1) lies at (9 * 50, 200 - 34)
    // = (450, 166).
    t->notifyForceMove(1, 9, 1);
    EXPECT_EQ(t->getQueuedActionCount(), 0u);
    EXPECT_EQ(t->getSprite()->getPosition(), Vec2(450, 166));
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 1);
}

TEST_F(SpriteThingNotifyTest, StatusChangesHideFreezeAndFade)
{
    SpriteThing* other = attached("o", 501, 2, 2);
    SpriteThing* self = attached("me", 999, 4, 4);
    settle();
    other->onRender(); // the cloth replaces the loading placeholder
    other->notifyStatisChange(SpriteThing::kStatusStealth, 1);
    self->notifyStatisChange(SpriteThing::kStatusStealth, 1);
    EXPECT_EQ(other->getSprite()->getOpacity(), 0);
    // The main player still has to see itself in stealth, so it fades to 170 where another player
    // drops to 0. The name does not inherit the body's opacity and stays at 255.
    EXPECT_EQ(self->getSprite()->getOpacity(), 170);
    EXPECT_EQ(self->getThingNameSprite()->getOpacity(), 255);
    EXPECT_FALSE(self->getThingNameSprite()->isCascadeOpacityEnabled());
    other->notifyStatisChange(SpriteThing::kStatusStealth, 0);
    EXPECT_EQ(other->getSprite()->getOpacity(), 255);

    // The attribute decides, not the value passed along: the notification carries 0 both times,
    // yet the thing is hidden while the attribute is 1. The attribute must therefore be set before
    // notifying.
    other->setPAttr(SpriteThing::kPInvisible, 1);
    other->notifyStatisChange(SpriteThing::kStatusInvisible, 0);
    EXPECT_FALSE(other->getSprite2()->isVisible());
    other->setPAttr(SpriteThing::kPInvisible, 0);
    other->notifyStatisChange(SpriteThing::kStatusInvisible, 0);
    EXPECT_TRUE(other->getSprite2()->isVisible());

    other->notifyWalk(2, 3, 2);
    other->setPAttr(SpriteThing::kPFrozen, 1);
    other->notifyStatisChange(SpriteThing::kStatusFrozen, 0);
    EXPECT_TRUE(other->isAnimDone());
    // 700 ms would have finished the 600 ms step, so a settled column of 2 shows that freezing
    // stopped it. Unfreezing goes back to idling and does not resume the step.
    advance(700);
    EXPECT_EQ(other->PAttr(SpriteThing::kPSettledX), 2) << "the step was stopped";
    other->setPAttr(SpriteThing::kPFrozen, 0);
    other->notifyStatisChange(SpriteThing::kStatusFrozen, 0);
    EXPECT_FALSE(other->isAnimDone());
    EXPECT_EQ(other->PAttr(SpriteThing::kPAction), 0);
}

} // namespace
