/*
 * Checks how interval actions turn time steps into progress from 0 to 1. Actions are started on a
 * node and stepped by hand, without the manager, and the recording action keeps the last progress
 * it was given. The same timing rules are then checked for restarts, for a script engine that
 * steps in, and for the ready-made value, delay and filler actions.
 */
#include "2d/actions/ActionFloat.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/DelayTime.h"
#include "2d/actions/ExtraAction.h"
#include "2d/core/NodeTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace e2d::test {
namespace {

class ActionIntervalTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    ActionLog log;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
    }
};

// One row of the timing table: the progress expected after each step, so steps and updates must
// have the same length, and whether the action is done after the last one.
struct TimingCase {
    float duration;
    std::vector<float> steps;
    std::vector<float> updates;
    bool done;
};

TEST_F(ActionIntervalTest, StepsTurnTimeIntoProgress)
{
    const TimingCase cases[] = {
        // The first step counts as time 0 whatever its time step.
        {1.0f, {0.7f}, {0.0f}, false},
        {1.0f, {0.7f, 0.25f, 0.25f}, {0.0f, 0.25f, 0.5f}, false},
        // Overshooting clamps to exactly 1 and finishes.
        {1.0f, {0.0f, 0.5f, 0.75f}, {0.0f, 0.5f, 1.0f}, true},
        // Zero duration: 0 / 0 on the first step still gives 1.
        {0.0f, {0.3f}, {1.0f}, true},
        // A negative duration is not refused: progress clamps to 0 and the
        // action finishes at once.
        {-1.0f, {0.1f}, {0.0f}, true},
    };
    for (const TimingCase& c : cases) {
        auto* action = RecordingInterval::make(&log, "a", c.duration);
        action->startWithTarget(node);
        // Progress is read after every step, so a wrong value in the middle is caught even when
        // the end is right.
        std::vector<float> seen;
        for (float dt : c.steps) {
            action->step(dt);
            seen.push_back(action->lastUpdate);
        }
        ASSERT_EQ(seen.size(), c.updates.size());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_FLOAT_EQ(seen[i], c.updates[i]) << "duration " << c.duration << " step " << i;
        }
        EXPECT_EQ(action->isDone(), c.done) << "duration " << c.duration;
    }
}

TEST_F(ActionIntervalTest, RestartResetsElapsedAndFirstTick)
{
    auto* action = RecordingInterval::make(&log, "a", 1.0f);
    action->startWithTarget(node);
    stepThrough(action, {0.0f, 2.0f});
    ASSERT_TRUE(action->isDone());
    action->startWithTarget(node);
    EXPECT_FALSE(action->isDone());
    // Had the restart kept the first step as used up, these 5 seconds would give progress 1
    // instead of 0.
    action->step(5.0f);
    EXPECT_FLOAT_EQ(action->lastUpdate, 0.0f);
    EXPECT_FLOAT_EQ(action->getElapsed(), 0.0f);
}

TEST_F(ActionIntervalTest, SecondaryScriptEngineMayTakeOverTheUpdate)
{
    RecordingScriptEngine* engine = installEngine(ScriptEngineProtocol::kScriptTypeSecondary);
    // A result of 1 tells the action that the script handled the event, so the native update is
    // left out and the log holds no entry for it.
    engine->setEventResult(ScriptEventKind::ACTION, 1);
    auto* action = RecordingInterval::make(&log, "a", 1.0f);
    action->startWithTarget(node);
    action->step(0.0f);
    EXPECT_TRUE(log.size() == 1u) << joinLog(log); // only the start
    ASSERT_EQ(engine->events(ScriptEventKind::ACTION).size(), 1u);
    EXPECT_EQ(engine->events(ScriptEventKind::ACTION)[0].object, action);
    EXPECT_EQ(engine->events(ScriptEventKind::ACTION)[0].action, 0);
}

TEST_F(ActionIntervalTest, ActionFloatRunsFromTheStartValueToTheEndValue)
{
    std::vector<float> values;
    auto* action = ActionFloat::create(1.0f, 10.0f, 20.0f, [&](float v) { values.push_back(v); });
    action->startWithTarget(node);
    // The first step is time 0 despite its 0.1, so the progress is 0, 0.5 and 1: 10, 15 and 20 on
    // the way from 10 to 20.
    stepThrough(action, {0.1f, 0.5f, 0.5f});
    EXPECT_EQ(values, (std::vector<float>{10.0f, 15.0f, 20.0f}));

    values.clear();
    // The reverse swaps the two values and keeps the callback, which is why the same vector fills
    // again.
    auto* backwards = action->reverse();
    backwards->startWithTarget(node);
    stepThrough(backwards, {0.0f, 1.0f});
    EXPECT_EQ(values, (std::vector<float>{20.0f, 10.0f}));
}

TEST_F(ActionIntervalTest, DelayAndFillerCopiesKeepTheirDuration)
{
    auto* delay = DelayTime::create(2.5f);
    EXPECT_FLOAT_EQ(delay->clone()->getDuration(), 2.5f);
    EXPECT_FLOAT_EQ(delay->reverse()->getDuration(), 2.5f);
    auto* extra = ExtraAction::create();
    // The filler is done without ever being started or stepped.
    EXPECT_TRUE(extra->isDone());
    EXPECT_FLOAT_EQ(extra->clone()->getDuration(), 0.0f);
    EXPECT_NE(extra->reverse(), nullptr);
}

} // namespace
} // namespace e2d::test
