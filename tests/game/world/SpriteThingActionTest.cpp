/*
 * Tests how a SpriteThing turns ActionData orders into timed animation, movement and frames. An
 * order goes in through pushAction, which queues it behind a running one, or through
 * doForceAction, which starts it at once. The time span and frame length can be read straight
 * after the order starts, while the current frame is read only after the clock has moved and
 * onRender has run. Expected positions rest on cells 50 pixels wide, and expected move times on
 * move bases of 600.
 */
#include "LivingThingFixture.h"

#include "world/SpriteEffectShader.h"

using namespace livingfx;

namespace {

class SpriteThingActionTest : public LivingThingTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the globals are written after it. The expected
        // times depend on them: a run at speed 1.5 takes 600 / 1.5 = 400 ms, and a follower covers
        // 150 pixels in 900 ms.
        LivingThingTest::SetUp();
        scripts.globals["G_OTHER_MOVE_BASE"] = Value(600);
        scripts.globals["G_FOLLOWER_MOVE_BASE"] = Value(600);
    }

    // Builds an order from the ActionData pool. The receiver takes it over, and a thing that
    // cannot use it puts it back in the pool, so a test must not touch a record after handing it
    // on.
    static ActionData* record(int action, int direction, int x = 0, int y = 0)
    {
        ActionData* r = ActionData::create(direction);
        r->setInfo(ActionData::kInfoAction, action);
        r->setInfo(ActionData::kInfoX, x);
        r->setInfo(ActionData::kInfoY, y);
        return r;
    }
};

// A thing on (2, 2) walks right to (3, 2) and on to (4, 2), 600 ms a cell,
// on the 8-frame green walk sheet: 75 ms a frame. Engine actions count from
// their first scheduler step, so arrivals land up to one step late.
TEST_F(SpriteThingActionTest, QueuedWalksRunInOrderWithClockFramesAndSlidingPosition)
{
    LuaObjectBridge::addLuaEventListener(SpriteThing::kListenerArrived, "on_arrive");
    scripts.globals["G_MONSTER_MOVE_BASE"] = Value(600);
    SpriteThing* t = attached("a", 508, 2, 2);
    settle();
    // The result tells what became of the order: 2 means it started, 1 that it waits in the queue,
    // and 0 that it was dropped.
    EXPECT_EQ(t->pushAction(record(1, 2, 3, 2)), 2) << "idle: started";
    EXPECT_EQ(t->pushAction(record(1, 2, 4, 2)), 1) << "busy: queued";
    // Two walks were pushed but only the waiting one is counted; the running walk has already left
    // the queue.
    EXPECT_EQ(t->conNumAction(ActionData::kInfoAction, 1), 1);
    EXPECT_EQ(t->getFrameDuration(), 75.0f);
    EXPECT_EQ(t->getAnimEnd() - t->getAnimStart(), 600.0);
    // The logic cell jumps to the target as soon as the walk starts, while the settled cell stays
    // at 2 until the arrival.
    EXPECT_EQ(t->getLogicX(), 3u) << "heading for the target cell";
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 2);

    advance(300);
    t->onRender();
    // 300 ms at 75 ms a frame is frame 4, and half of the 600 ms walk puts x midway between 2 * 50
    // = 100 and 3 * 50 = 150.
    EXPECT_EQ(t->getCurFrame(), 4u);
    EXPECT_EQ(t->getclothSprite(0)->getTextureRect().origin.x, 4.0f) << "frame 4's rectangle";
    EXPECT_NEAR(t->getSprite()->getPositionX(), 125.0f, 1.0f) << "half way";
    EXPECT_TRUE(test::GLTestContext::near(drawnAt(t->getSprite()->getPositionX() + 35, 95), kGreen));

    // This makes 620 ms in all, 20 more than the walk needs, to allow for the late arrival of an
    // engine action. The next advance leaves the same slack.
    advance(320);
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 3) << "arrived";
    EXPECT_EQ(t->getLogicX(), 4u) << "the queued walk started";
    EXPECT_EQ(t->getQueuedActionCount(), 0u);
    advance(620);
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 4);
    EXPECT_EQ(t->getSprite()->getPosition(), Vec2(200, 132));
    // Reported after the next action began: its logic cell.
    EXPECT_EQ(scripts.named("on_arrive"), (std::vector<std::string>{"on_arrive(a,4,2)", "on_arrive(a,4,2)"}));
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0) << "idle once the queue ran empty";
}

TEST_F(SpriteThingActionTest, TimingByActionSpeedFrameRangeAndMoveMode)
{
    // The end frame is exclusive, so first 2 and end 6 give the four frames 2 to 5. A zero in
    // duration or end leaves the choice to the thing.
    struct Case {
        const char* what;
        int action, moveMode, duration, first, end, keep;
        double speed;
        double span, frameMs;
        uint32_t frames;
    };
    // The first run takes 600 / 1.5 = 400 ms, or 50 ms for each of 8 frames; the move mode halves
    // the frame time but not the span. Idle shows 4 frames of 40 ms, hence 160. A skill with a
    // duration divides it by its frames, 1000 / 4 = 250, unless keep is set, which leaves 40 ms
    // frames that repeat within the second. An unusable end frame falls back to all 10 frames, 10
    // * 40 = 400.
    const Case cases[] = {
        {"run at speed 1.5", 2, 0, 0, 0, 0, 0, 1.5, 400, 50, 8},
        {"run with a move mode", 2, 1, 0, 0, 0, 0, 1.5, 400, 25, 8},
        {"idle: one pass at 25 a second", 0, 0, 0, 0, 0, 0, 1, 160, 40, 4},
        {"skill frames 2 to 5 over a second", 7, 0, 1000, 2, 6, 0, 1, 1000, 250, 4},
        {"skill keeping the default rate", 7, 0, 1000, 2, 6, 1, 1, 1000, 40, 4},
        {"end frame past the image is ignored", 7, 0, 0, 0, 40, 0, 1, 400, 40, 10},
        {"negative end frame is ignored", 7, 0, 0, 0, -3, 0, 1, 400, 40, 10},
    };
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    for (const Case& c : cases) {
        // The speed has to be in place before the order is given, because the span is checked
        // right after the start with no time passing.
        data->setNetValue(13, Value(c.speed));
        ActionData* r = record(c.action, 4, 2, 2);
        r->setInfo(ActionData::kInfoMoveMode, c.moveMode);
        r->setInfo(ActionData::kInfoDuration, c.duration);
        r->setInfo(ActionData::kInfoFirstFrame, c.first);
        r->setInfo(ActionData::kInfoEndFrame, c.end);
        r->setInfo(ActionData::kInfoKeepFrameRate, c.keep);
        t->doForceAction(r);
        EXPECT_EQ(t->getAnimEnd() - t->getAnimStart(), c.span) << c.what;
        EXPECT_FLOAT_EQ(t->getFrameDuration(), static_cast<float>(c.frameMs)) << c.what;
        EXPECT_EQ(t->getFrameCount(), c.frames) << c.what;
    }
}

TEST_F(SpriteThingActionTest, SkillFramesFollowTheClockAndTheLastOneStays)
{
    SpriteThing* t = attached("a", 501, 2, 2);
    settle();
    ActionData* r = record(7, 4);
    r->setInfo(ActionData::kInfoDuration, 1000);
    r->setInfo(ActionData::kInfoFirstFrame, 2);
    r->setInfo(ActionData::kInfoEndFrame, 6);
    t->doForceAction(r);
    std::vector<uint32_t> seen;
    // The renders fall at 0, 240, 480, 720, 960 and 1200 ms. At 250 ms a frame these are steps 0,
    // 0, 1, 2, 3 and 4; adding the first frame 2 gives 2, 2, 3, 4, 5, and the step past the end
    // holds at 5.
    for (int step = 0; step < 6; ++step) {
        t->onRender();
        seen.push_back(t->getCurFrame());
        clock.ms += 240; // the clock only: the engine action does not end the skill
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 2, 3, 4, 5, 5}));
    EXPECT_TRUE(t->isAnimDone());

    r = record(7, 4);
    r->setInfo(ActionData::kInfoDuration, 1000);
    r->setInfo(ActionData::kInfoFirstFrame, 2);
    r->setInfo(ActionData::kInfoEndFrame, 6);
    r->setInfo(ActionData::kInfoKeepFrameRate, 1);
    t->doForceAction(r);
    // 170 / 40 is step 4, which wraps to 0 in a range of four frames and shows frame 2. The
    // animation is not done, since its span is still 1000 ms.
    clock.ms += 170; // 40 ms frames: pass 4, frame 0 again
    t->onRender();
    EXPECT_EQ(t->getCurFrame(), 2u);
    EXPECT_FALSE(t->isAnimDone());
}

TEST_F(SpriteThingActionTest, FramesArePlacedByTheirOffsetsAndMirroredBeyondTheSheetsDirections)
{
    struct Case {
        int direction;
        Vec2 position;
        bool flipped;
    };
    SpriteThing* t = attached("a", 508, 2, 2, 102); // 5 directions, 20 x 60, offsets (3, 40)
    settle();
    // Directions 0 to 4 are on the sheet, and 6 is drawn as 8 - 6 = 2 flipped. Unflipped, x is 25
    // + 3 + 20 / 2 = 38; flipped, the offset and half width are subtracted, 25 - 13 = 12. Either
    // way y is -(40 + 60 / 2 + 17) = -87. Ending on direction 4 shows that the flip is cleared
    // again.
    for (const Case& c : {Case{2, Vec2(38, -87), false}, Case{6, Vec2(12, -87), true}, Case{4, Vec2(38, -87), false}}) {
        t->doForceAction(record(0, c.direction));
        t->onRender();
        EXPECT_EQ(t->getclothSprite(0)->getPosition(), c.position) << c.direction;
        EXPECT_EQ(t->getclothSprite(0)->isFlippedX(), c.flipped) << c.direction;
    }
}

TEST_F(SpriteThingActionTest, DeadThingsPlayOnlyIdleAndDieAndShownDeathsShowTheLastFrameAtOnce)
{
    SvrerData* data = entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    t->attach(layer);
    settle();
    // Key 27 marks the thing as dead. It is set after settling, so the thing has its living
    // direction 4 when the orders asking for direction 2 arrive.
    data->setNetValue(27, true);
    t->doForceAction(record(7, 2));
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0) << "a skill turns into idle";
    EXPECT_EQ(t->PAttr(SpriteThing::kPDirection), 4) << "a dead thing keeps its direction";
    t->doForceAction(record(6, 2));
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 6);
    EXPECT_EQ(t->PAttr(SpriteThing::kPDeathShown), 1);
    t->doForceAction(record(1, 2, 3, 2));
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 6) << "every later action shows the death";
    // A death already shown gets an empty time span, so the very next render is past its end and
    // shows the last frame without replaying the fall.
    EXPECT_EQ(t->getAnimEnd(), t->getAnimStart());
    t->onRender();
    EXPECT_EQ(t->getCurFrame(), 7u) << "the last of 8 frames";
    EXPECT_TRUE(t->isAnimDone());
}

TEST_F(SpriteThingActionTest, AFollowMoveTakesTheMoveBasePerHundredPixels)
{
    SpriteThing* t = attached("f", 511, 2, 2);
    settle();
    // From cell 2 to cell 5 is 3 * 50 = 150 pixels, and 600 ms per 100 pixels makes 900 ms. The
    // advance below adds 30 ms for the late arrival.
    t->notifyFollowerPos(2, 5, 2); // 150 pixels
    EXPECT_NEAR(t->getAnimEnd() - t->getAnimStart(), 900.0, 1e-6);
    advance(930);
    EXPECT_EQ(t->getSprite()->getPosition(), Vec2(250, 132));
    EXPECT_EQ(t->PAttr(SpriteThing::kPSettledX), 5);
}

TEST_F(SpriteThingActionTest, RecordsGivenToADetachedThingAreRecycled)
{
    entity("a", 501, 2, 2);
    SpriteThing* t = thing("a");
    // Emptying the pool first makes the count below independent of records left by earlier tests.
    ActionData::purgePool();
    EXPECT_EQ(t->pushAction(record(1, 2, 3, 2)), 0);
    t->doAction(record(1, 2, 3, 2));
    EXPECT_EQ(ActionData::pooledCount(), 1u) << "dropped, reused, recycled again";
    EXPECT_EQ(t->PAttr(SpriteThing::kPAction), 0);
}

} // namespace
