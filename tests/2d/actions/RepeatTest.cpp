/*
 * Tests the actions that wrap another one: repeating it a number of times or forever, playing it
 * backwards, and running it on a different target. Most tests wrap a recording probe and compare
 * its log of starts, updates and stops as one string, so the order of calls is checked along with
 * the values. Extreme counts and times use a counting probe instead, since a log of that many
 * calls would be too large. Tests that expect warnings capture the program's log and check its
 * lines.
 */
#include "2d/actions/Repeat.h"
#include "2d/actions/ActionTestSupport.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/ReverseTime.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/TargetedAction.h"
#include "2d/core/NodeTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2d::test {
namespace {

class RepeatTest : public NodeServicesTest {
protected:
    Node* node = nullptr;
    ActionLog log;
    void SetUp() override
    {
        NodeServicesTest::SetUp();
        node = Node::create();
    }
    // Clones and reverses of a probe write to this same log; a trailing ' or ~ on the name tells
    // them apart from the original.
    RecordingInterval* probe(const char* name, float duration) { return RecordingInterval::make(&log, name, duration); }
};

TEST_F(RepeatTest, BoundaryFrameRestartsTheInnerActionWithTheRemainder)
{
    auto* repeat = Repeat::create(probe("A", 1.0f), 3);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FLOAT_EQ(repeat->getDuration(), 3.0f);
    repeat->startWithTarget(node);
    // 0.6 s of 3 s is progress 0.2, which is 0.2 * 3 = 0.6 of the first repetition.
    stepThrough(repeat, {0.0f, 0.6f});
    EXPECT_EQ(joinLog(log), "A:start A:u0.000 A:u0.600");
    log.clear();
    // Elapsed 1.2 s: t = 0.4 crosses 1/3. The remainder is given in the
    // repeat's own progress units (0.4 - 1/3), not scaled by the count.
    repeat->step(0.6f);
    EXPECT_EQ(joinLog(log), "A:u1.000 A:stop A:start A:u0.067");
    log.clear();
    repeat->step(1.8f); // exactly the end
    // Elapsed is now 1.2 + 1.8 = 3 s. The step ends the second and third repetitions, each with an
    // update to 1, and closes with a start and stop that have no update between them.
    EXPECT_EQ(joinLog(log), "A:u1.000 A:stop A:start A:u1.000 A:stop A:start A:stop");
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(RepeatTest, ZeroTimesUpdatesOnceWithZeroAndIsDone)
{
    auto* repeat = Repeat::create(probe("A", 1.0f), 0);
    repeat->startWithTarget(node);
    repeat->step(0.1f);
    // The inner action is still started and set to its beginning, but never stopped by the repeat.
    EXPECT_EQ(joinLog(log), "A:start A:u0.000");
    EXPECT_TRUE(repeat->isDone());
}

TEST_F(RepeatTest, InnerActionWithoutDurationIsAppliedTimesTimes)
{
    auto* repeat = Repeat::create(probe("Z", 0.0f), 3);
    repeat->startWithTarget(node);
    repeat->step(0.1f);
    // One step plays all three repetitions. Unlike the timed case above, no extra start and stop
    // follow the last one.
    EXPECT_EQ(joinLog(log), "Z:start Z:u1.000 Z:stop Z:start Z:u1.000 Z:stop Z:start Z:u1.000 Z:stop");
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
}

TEST_F(RepeatTest, ReverseAndCloneKeepTheCount)
{
    auto* repeat = Repeat::create(probe("A", 0.5f), 4);
    auto* reversed = repeat->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getDuration(), 2.0f);
    reversed->startWithTarget(node);
    // The ~ shows that the inner action itself was reversed, not just wrapped again.
    EXPECT_EQ(log.front(), "A~:start");
    auto* copy = repeat->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getInnerAction(), repeat->getInnerAction());
}

TEST_F(RepeatTest, ForeverCarriesTheOvershootIntoTheNextRepetition)
{
    auto* inner = probe("A", 1.0f);
    auto* forever = RepeatForever::create(inner);
    ASSERT_NE(forever, nullptr);
    forever->startWithTarget(node);
    forever->step(0.0f);
    log.clear();
    forever->step(2.5f);
    // Ending the first repetition leaves 1.5 s over. The whole repetition within it is not played,
    // and only the remaining 0.5 s is carried on. The update with 0 is the restarted action's
    // start frame, which has to come first or it would swallow the remainder. No stop is sent
    // between repetitions.
    EXPECT_EQ(joinLog(log), "A:u1.000 A:start A:u0.000 A:u0.500");
    EXPECT_FLOAT_EQ(inner->getElapsed(), 0.5f);
    EXPECT_FALSE(forever->isDone());
    log.clear();
    forever->stop();
    EXPECT_TRUE(log.empty()); // the inner action is left unstopped
    EXPECT_EQ(forever->getTarget(), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    ASSERT_NE(forever->reverse(), nullptr);
    EXPECT_NE(forever->clone()->getInnerAction(), inner);
}

TEST_F(RepeatTest, ReverseTimePlaysACopyBackwards)
{
    auto* original = probe("A", 1.0f);
    auto* backwards = ReverseTime::create(original);
    ASSERT_NE(backwards, nullptr);
    backwards->startWithTarget(node);
    stepThrough(backwards, {0.0f, 0.25f, 0.75f});
    // The inner action gets 1 minus the progress: 0, 0.25 and 1 become 1, 0.75 and 0. The ' in the
    // name shows that a clone is played, so the original is never started.
    EXPECT_EQ(joinLog(log), "A':start A':u1.000 A':u0.750 A':u0.000");
    log.clear();
    backwards->stop();
    EXPECT_EQ(joinLog(log), "A':stop");
    EXPECT_EQ(ReverseTime::create(nullptr), nullptr);
}

TEST_F(RepeatTest, TargetedActionRunsOnItsForcedTarget)
{
    Node* other = Node::create();
    auto* inner = probe("A", 1.0f);
    auto* targeted = TargetedAction::create(other, inner);
    ASSERT_NE(targeted, nullptr);
    EXPECT_EQ(other->getReferenceCount(), 2u); // the action holds it
    // The wrapper records the node it was started on, while the inner action is started on the
    // forced target.
    targeted->startWithTarget(node);
    EXPECT_EQ(inner->getTarget(), other);
    EXPECT_EQ(targeted->getTarget(), node);
    stepThrough(targeted, {0.0f, 1.0f});
    EXPECT_FLOAT_EQ(inner->lastUpdate, 1.0f);
    targeted->stop();
    EXPECT_EQ(inner->getTarget(), nullptr);
    EXPECT_EQ(targeted->getTarget(), node); // its own target stays
    auto* copy = targeted->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getForcedTarget(), other);
}

// A time far past the end plays every repetition it ends unless their
// work passes what any game means; then the repeat skips to the last one
// with one line. A time that is no number changes nothing.
TEST_F(RepeatTest, TimesFarPastTheEndPlayEveryRepetitionOrSkipToTheLast)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    // Taken from the class, so the case one past the limit moves along if the limit changes.
    constexpr auto kMost = static_cast<unsigned int>(Repeat::kMostCatchUpWork);
    enum class Through { UPDATE, STEP };
    // REFUSAL and SKIP each stand for exactly one log line, told apart by its text.
    enum class Logs { NOTHING, REFUSAL, SKIP };
    struct Case {
        unsigned int times;
        Through through;
        float value; // the update's progress, or the time step after the start frame
        unsigned long updates;
        float last; // the inner action's last update
        bool done;
        Logs logs;
        float inner = 1.0f; // the inner action's duration
    };
    // In the last group, 4294967295 repetitions of 1e30 s come to about 4.3e39 s, beyond the float
    // maximum of about 3.4e38. A step of 1e30 s is then just one part in 4294967295 of the
    // progress, so the inner action stays at 0 and the repeat is not done.
    const Case cases[] = {
        {3, Through::UPDATE, kNaN, 0, -1.0f, false, Logs::REFUSAL},
        {UINT_MAX, Through::UPDATE, kNaN, 0, -1.0f, false, Logs::REFUSAL},
        {3, Through::UPDATE, kInf, 3, 1.0f, true, Logs::NOTHING},
        // Counts far past what a game repeats: only the last repetition.
        {UINT_MAX, Through::UPDATE, kInf, 1, 1.0f, true, Logs::SKIP},
        {UINT_MAX, Through::UPDATE, 1e30f, 1, 1.0f, true, Logs::SKIP},
        {UINT_MAX, Through::UPDATE, 1.0f, 1, 1.0f, true, Logs::SKIP},
        {kMost + 1, Through::UPDATE, 1.0f, 1, 1.0f, true, Logs::SKIP},
        // Counts a game may mean are played whole.
        {1000, Through::UPDATE, 1.0f, 1000, 1.0f, true, Logs::NOTHING},
        {65538, Through::UPDATE, 1.0f, 65538, 1.0f, true, Logs::NOTHING},
        // Before the start every repetition is at its beginning.
        {3, Through::UPDATE, -kInf, 1, 0.0f, false, Logs::NOTHING},
        {UINT_MAX, Through::UPDATE, -1e30f, 1, 0.0f, false, Logs::NOTHING},
        {3, Through::UPDATE, -1e30f, 1, 0.0f, false, Logs::NOTHING},
        // A frame step past any end gives progress 1 (after the start
        // frame's update with 0).
        {UINT_MAX, Through::STEP, kInf, 2, 1.0f, true, Logs::SKIP},
        {UINT_MAX, Through::STEP, 1e30f, 2, 1.0f, true, Logs::SKIP},
        {UINT_MAX, Through::STEP, kNaN, 2, 1.0f, true, Logs::SKIP},
        // An inner action that takes no time ends every repetition in the
        // first update, whatever its time: the same rules hold.
        {3, Through::UPDATE, 0.1f, 3, 1.0f, true, Logs::NOTHING, 0.0f},
        {UINT_MAX, Through::UPDATE, 0.1f, 1, 1.0f, true, Logs::SKIP, 0.0f},
        // A total duration past the float range: the repetitions still
        // take equal parts of the progress, and a frame never ends one.
        {UINT_MAX, Through::UPDATE, 1.0f, 1, 1.0f, true, Logs::SKIP, 1e30f},
        {UINT_MAX, Through::STEP, 1e30f, 2, 0.0f, false, Logs::NOTHING, 1e30f},
        {UINT_MAX, Through::STEP, kInf, 2, 1.0f, true, Logs::SKIP, 1e30f},
    };
    LogCapture logCapture;
    const auto firstLine = [&logCapture] { return logCapture.line(0); };
    for (const Case& c : cases) {
        const std::string what =
            StringUtils::format("%u times of %g s, %s %g", c.times, static_cast<double>(c.inner),
                                c.through == Through::UPDATE ? "update" : "step", static_cast<double>(c.value));
        // New counters for each case. No window is opened, so the ceiling applies to all calls
        // from the start, and last stays -1 if no update arrives.
        WorkCount count;
        logCapture.clear();
        auto* repeat = Repeat::create(CountingInterval::make(&count, c.inner), c.times);
        ASSERT_NE(repeat, nullptr);
        repeat->startWithTarget(node);
        // The probe throws after 1 << 24 = 16777216 calls, so a repeat that really played UINT_MAX
        // repetitions ends up here as a failure, and the remaining cases still run.
        try {
            if (c.through == Through::UPDATE) {
                repeat->update(c.value);
            } else {
                // The first step is the start frame and delivers progress 0 whatever its length,
                // so the tested time has to come in a second step.
                repeat->step(0.0f);
                repeat->step(c.value);
            }
        } catch (const std::runtime_error& error) {
            ADD_FAILURE() << what << ": " << error.what();
            continue;
        }
        EXPECT_EQ(count.updates, c.updates) << what;
        // In a finished step case the start frame's update carried 0, so it is taken off: 2
        // updates, 1 of them with one. Where the last update is not 1, no update with one is
        // expected at all.
        EXPECT_EQ(count.updatesWithOne, c.last == 1.0f ? c.updates - (c.through == Through::STEP ? 1 : 0) : 0ul)
            << what;
        EXPECT_EQ(count.last, c.last) << what;
        EXPECT_EQ(repeat->isDone(), c.done) << what;
        switch (c.logs) {
        case Logs::NOTHING:
            // The message after a check is evaluated only if the check fails, so the first line is
            // read here only when there is one.
            EXPECT_TRUE(logCapture.empty()) << what << ": " << firstLine();
            break;
        case Logs::REFUSAL:
            EXPECT_EQ(logCapture.size(), 1u) << what;
            // rfind with position 0 can match only at the beginning, so this tests the line's
            // prefix.
            EXPECT_EQ(firstLine().rfind("Repeat::update: time nan refused", 0), 0u) << what << ": " << firstLine();
            break;
        case Logs::SKIP:
            EXPECT_EQ(logCapture.size(), 1u) << what;
            EXPECT_NE(firstLine().find("so they are skipped"), std::string::npos) << what << ": " << firstLine();
            break;
        }
    }
}

TEST_F(RepeatTest, AHolderWhoseActionWasTakenAwayIsRefusedAStartAndIsDone)
{
    LogCapture logCapture;
    struct Case {
        const char* name;
        ActionInterval* holder;
        std::function<void()> takeAway;
        const char* refusal;
    };
    // Both are created with a valid inner action that is taken away later, because create returns
    // null when given none.
    auto* repeat = Repeat::create(probe("A", 1.0f), 3);
    auto* forever = RepeatForever::create(probe("B", 1.0f));
    const Case cases[] = {
        {"repeat", repeat, [&] { repeat->setInnerAction(nullptr); }, "Repeat::startWithTarget error"},
        {"forever", forever, [&] { forever->setInnerAction(nullptr); }, "RepeatForever::startWithTarget error"},
    };
    for (const Case& c : cases) {
        logCapture.clear();
        log.clear();
        c.takeAway();
        EXPECT_EQ(c.holder->clone(), nullptr) << c.name;
        c.holder->startWithTarget(node);
        // After the refused start, step and stop must be harmless: they reach no probe and add no
        // log line of their own.
        c.holder->step(0.5f);
        c.holder->stop();
        EXPECT_TRUE(c.holder->isDone()) << c.name;
        EXPECT_EQ(c.holder->getTarget(), nullptr) << c.name;
        EXPECT_TRUE(log.empty()) << c.name;
        ASSERT_EQ(logCapture.size(), 1u) << c.name;
        EXPECT_EQ(logCapture.line(0).rfind(c.refusal, 0), 0u) << c.name << ": " << logCapture.line(0);
    }
}

} // namespace
} // namespace e2d::test
