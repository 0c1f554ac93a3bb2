/*
 * Drives a Scheduler by hand, feeding update() chosen frame times and comparing which callbacks
 * ran, in what order and with which dt. Per-frame entries run from the first update on, while a
 * timer spends its first update only starting its clock; hence the many update(0.0f) calls before
 * anything is expected to tick. Most targets are bare addresses that merely identify an entry.
 * Besides order and timing, the tests cover changes made from inside callbacks, pausing, time
 * scale, refused input, script timers and queued functions.
 */
#include "base/Scheduler.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // Distinct addresses to serve as targets.
    void* target(int i) { return &targets[i]; }

    Scheduler* scheduler = nullptr;
    // Only the addresses matter, the values are not read. target() accepts 0 to 7.
    int targets[8] = {};
    // Callbacks append their names here, so one comparison checks both which ones ran and their
    // order.
    std::vector<std::string> calls;
};

namespace {

class SelectorTarget : public Ref {
public:
    void tick(float dt) { dts.push_back(dt); }
    void other(float) { ++others; }
    std::vector<float> dts;
    int others = 0;
};

} // namespace

TEST_F(SchedulerTest, PerFrameOrderByPriority)
{
    // No base class is needed: scheduleUpdate accepts a plain struct with an update(float) member.
    struct Updatable {
        std::vector<std::string>* calls;
        std::string name;
        void update(float) { calls->push_back(name); }
    };
    Updatable a{&calls, "5a"}, b{&calls, "-1"}, c{&calls, "0"}, d{&calls, "5b"}, actions{&calls, "actions"};
    scheduler->scheduleUpdate(&a, 5, false);
    scheduler->scheduleUpdate(&b, -1, false);
    scheduler->scheduleUpdate(&c, 0, false);
    scheduler->scheduleUpdate(&d, 5, false);
    scheduler->scheduleUpdate(&actions, Scheduler::PRIORITY_SYSTEM, false);
    scheduler->update(0.016f);
    // Lower priorities run first, with the system priority ahead of -1. The two entries of
    // priority 5 keep the order in which they were scheduled.
    EXPECT_EQ(calls, (std::vector<std::string>{"actions", "-1", "0", "5a", "5b"}));
}

TEST_F(SchedulerTest, FramePhasesRunInOrder)
{
    // Scheduled first although it uses the later address, so B before A shows that timers follow
    // the order of scheduling. An interval of 0 means a tick on each update once the clock runs.
    scheduler->schedule([&](float) { calls.push_back("timer B"); }, target(1), 0.0f, false, "t");
    scheduler->schedule([&](float) { calls.push_back("timer A"); }, target(0), 0.0f, false, "t");
    scheduler->schedulePerFrame([&](float) { calls.push_back("update"); }, target(2), 0, false);
    scheduler->performFunctionInEngineThread([&] { calls.push_back("function"); });
    scheduler->update(0.0f); // timers start their clocks
    scheduler->update(0.0f);
    // The first update gives "update" and "function", the second "update" and both timers. The
    // queued function runs once and is gone.
    EXPECT_EQ(calls, (std::vector<std::string>{"update", "function", "update", "timer B", "timer A"}));
}

TEST_F(SchedulerTest, PerFrameRemovalDuringTheWalk)
{
    // Target 0 unschedules itself and reschedules at once; target 1 removes
    // target 2, which is skipped in this frame.
    int reschedules = 0;
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("0");
            // Removes the entry whose callback is running. The lambda still uses its captures
            // afterwards, so the scheduler must not destroy the function before it returns.
            scheduler->unscheduleUpdate(target(0));
            if (reschedules++ == 0)
                scheduler->schedulePerFrame([&](float) { calls.push_back("0 again"); }, target(0), 0, false);
        },
        target(0), 0, false);
    scheduler->schedulePerFrame(
        [&](float) {
            calls.push_back("1");
            scheduler->unscheduleUpdate(target(2));
        },
        target(1), 0, false);
    scheduler->schedulePerFrame([&](float) { calls.push_back("2"); }, target(2), 0, false);
    scheduler->update(0.1f);
    // The new entry for target 0 is appended after target 2: it runs this frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "1", "0 again"}));
    calls.clear();
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"1", "0 again"}));
}

TEST_F(SchedulerTest, SchedulingAgainWithSamePriorityChangesNothing)
{
    scheduler->schedulePerFrame([&](float) { calls.push_back("first"); }, target(0), 3, false);
    // Same target and priority: both the new callback and the request to start paused are ignored,
    // and "first" keeps running.
    scheduler->schedulePerFrame([&](float) { calls.push_back("second"); }, target(0), 3, true);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    // A different priority does replace the entry: the next update adds only "moved", not "first"
    // as well.
    scheduler->schedulePerFrame([&](float) { calls.push_back("moved"); }, target(0), -3, false);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "moved"}));
}

TEST_F(SchedulerTest, TimerUnschedulingItselfStopsCatchUp)
{
    int ticks = 0;
    scheduler->schedule(
        [&](float) {
            ++ticks;
            // Runs inside the catch-up loop for a long frame, so the timer has to check after each
            // tick whether it still exists.
            scheduler->unschedule("self", target(0));
        },
        target(0), 0.25f, false, "self");
    scheduler->update(0.0f);
    scheduler->update(1.0f); // four intervals, but the first tick removes it
    scheduler->update(1.0f);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(scheduler->isScheduled("self", target(0)));
}

TEST_F(SchedulerTest, TimerUnschedulingAllOfItsTarget)
{
    int ticks = 0, later = 0, kept = 0;
    scheduler->schedule(
        [&](float) {
            ++ticks;
            scheduler->unscheduleAllForTarget(target(0));
        },
        target(0), 0.0f, false, "a");
    scheduler->schedule([&](float) { ++later; }, target(0), 0.0f, false, "b");
    scheduler->update(0.0f);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(later, 0); // removed before its turn in the same walk
    EXPECT_FALSE(scheduler->isScheduled("b", target(0)));

    // Scheduling for the same target inside the callback keeps the entry.
    scheduler->schedule(
        [&](float) {
            scheduler->unscheduleAllForTarget(target(1));
            // The target's entry was emptied one line earlier, in the middle of its own walk; the
            // scheduler must not clean it up afterwards and lose the new timer.
            scheduler->schedule([&](float) { ++kept; }, target(1), 0.0f, false, "next");
        },
        target(1), 0.0f, false, "first");
    scheduler->update(0.0f);
    scheduler->update(0.1f); // "first" fires and is replaced by "next"
    scheduler->update(0.1f); // "next" starts its clock
    scheduler->update(0.1f);
    EXPECT_EQ(kept, 1);
    EXPECT_TRUE(scheduler->isScheduled("next", target(1)));
}

TEST_F(SchedulerTest, SameKeyRearmsExhaustedKeyAdds)
{
    std::vector<float> dts;
    // Both timers under key "k" use this, so the dt values show which interval was in force at
    // each tick.
    auto record = [&](float dt) { dts.push_back(dt); };
    scheduler->schedule(record, target(0), 0.25f, kRepeatForever, 0.0f, false, "k");
    scheduler->update(0.0f);
    scheduler->update(0.25f);
    // Re-armed: new interval and the clock restarts.
    scheduler->schedule(record, target(0), 0.5f, 0, 0.0f, false, "k");
    scheduler->update(0.5f); // start frame
    // The repeat count of 0 allows a single tick, after which the timer is gone.
    scheduler->update(0.5f);
    EXPECT_EQ(dts, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_FALSE(scheduler->isScheduled("k", target(0)));

    // A one-shot that has not been removed yet (exhausted, repeat 0) is not
    // re-armed: a second timer is added.
    std::vector<float> other;
    int count = 0;
    scheduler->schedule(
        [&](float dt) {
            other.push_back(dt);
            // Schedules under its own key from inside its only tick. The second timer records
            // negative values, so its tick can be told from the first one's.
            if (count++ == 0)
                scheduler->schedule([&](float dt2) { other.push_back(-dt2); }, target(1), 0.25f, 0, 0.0f, false, "one");
        },
        target(1), 0.25f, 0, 0.0f, false, "one");
    scheduler->update(0.0f);
    scheduler->update(0.25f);
    // Only starts the second timer's clock; its tick comes with the next update.
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(other, (std::vector<float>{0.25f, -0.25f}));
}

TEST_F(SchedulerTest, SelectorTimers)
{
    auto* obj = new SelectorTarget();
    // Selector timers have no key: the member function and the target together identify them, and
    // the same pair is used to query and remove them.
    scheduler->schedule(E2D_SCHEDULE_SELECTOR(SelectorTarget::tick), obj, 0.25f, false);
    scheduler->schedule(E2D_SCHEDULE_SELECTOR(SelectorTarget::other), obj, 0.0f, false);
    EXPECT_TRUE(scheduler->isScheduled(E2D_SCHEDULE_SELECTOR(SelectorTarget::tick), obj));
    scheduler->update(0.0f);
    // Half a second covers two intervals of 0.25, so tick runs twice with dt 0.25 each time. The
    // timer with interval 0 runs once per update, whatever the frame time.
    scheduler->update(0.5f);
    scheduler->unschedule(E2D_SCHEDULE_SELECTOR(SelectorTarget::tick), obj);
    scheduler->update(0.5f);
    EXPECT_EQ(obj->dts, (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(obj->others, 2);
    // Clears the remaining timer before the test gives up its reference to the object.
    scheduler->unscheduleAllForTarget(obj);
    EXPECT_FALSE(scheduler->isScheduled(E2D_SCHEDULE_SELECTOR(SelectorTarget::other), obj));
    obj->release();
}

TEST_F(SchedulerTest, PausedTargetKeepsItsElapsedTime)
{
    std::vector<float> dts;
    int updates = 0;
    scheduler->schedule([&](float dt) { dts.push_back(dt); }, target(0), 1.0f, false, "t");
    scheduler->schedulePerFrame([&](float) { ++updates; }, target(0), 0, false);
    scheduler->update(0.0f);
    scheduler->update(0.75f);
    scheduler->pauseTarget(target(0));
    EXPECT_TRUE(scheduler->isTargetPaused(target(0)));
    // These five seconds do not count for the paused target. Its timer resumes at 0.75, so the
    // 0.25 below completes one interval and ticks with dt 1.0.
    scheduler->update(5.0f);
    scheduler->resumeTarget(target(0));
    scheduler->update(0.25f);
    EXPECT_EQ(dts, (std::vector<float>{1.0f}));
    // The frames of 0.0, 0.75 and 0.25 each ran the per-frame callback; the paused one did not.
    EXPECT_EQ(updates, 3);

    // A target first scheduled paused starts paused; later calls keep it so.
    int pausedTicks = 0;
    scheduler->schedule([&](float) { ++pausedTicks; }, target(1), 0.0f, true, "p");
    // Asks for an unpaused start, but the target is already paused and its state wins.
    scheduler->schedule([&](float) { ++pausedTicks; }, target(1), 0.0f, false, "q");
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(pausedTicks, 0);
}

TEST_F(SchedulerTest, TimeScaleReachesEveryCallback)
{
    std::vector<float> dts;
    scheduler->setTimeScale(0.5f);
    scheduler->schedulePerFrame([&](float dt) { dts.push_back(dt); }, target(0), 0, false);
    scheduler->schedule([&](float dt) { dts.push_back(dt); }, target(1), 0.0f, false, "t");
    scheduler->update(0.5f);
    scheduler->update(0.5f);
    // Each frame of 0.5 is scaled to 0.25. The per-frame callback ran twice and the timer once,
    // because its first update only started the clock.
    EXPECT_EQ(dts, (std::vector<float>{0.25f, 0.25f, 0.25f}));
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriority)
{
    struct Updatable {
        std::vector<std::string>* calls;
        std::string name;
        void update(float) { calls->push_back(name); }
    };
    Updatable sys{&calls, "sys"}, neg{&calls, "-5"}, zero{&calls, "0"}, pos{&calls, "5"};
    scheduler->scheduleUpdate(&sys, Scheduler::PRIORITY_SYSTEM, false);
    scheduler->scheduleUpdate(&neg, -5, false);
    scheduler->scheduleUpdate(&zero, 0, false);
    scheduler->scheduleUpdate(&pos, 5, false);
    // Removes entries of priority 1 and above, which is only "5" here.
    scheduler->unscheduleAllWithMinPriority(1);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sys", "-5", "0"}));
    calls.clear();
    // The lowest priority outside the system one: everything but "sys" goes.
    scheduler->unscheduleAllWithMinPriority(Scheduler::PRIORITY_NON_SYSTEM_MIN);
    scheduler->update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"sys"}));
    // Unlike the call above, this removes the system entry too.
    scheduler->unscheduleAll();
    calls.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(SchedulerTest, NullAndUnknownAreIgnored)
{
    scheduler->unschedule("k", nullptr);
    scheduler->unschedule("", target(0));
    scheduler->unscheduleAllForTarget(nullptr);
    scheduler->unscheduleUpdate(target(3));
    // An id that was not handed out; removing it has no effect.
    scheduler->unscheduleScriptEntry(12345);
    EXPECT_FALSE(scheduler->isScheduled("k", target(0)));

    // Work that could never be removed again, or would call nothing, is refused.
    scheduler->schedule([](float) {}, nullptr, 0.0f, false, "k");
    scheduler->schedule([](float) {}, target(0), 0.0f, false, "");
    // An empty std::function would throw when called, so it is turned away while scheduling, not
    // in a later frame.
    scheduler->schedule(ccSchedulerFunc(), target(0), 0.0f, false, "k");
    scheduler->schedulePerFrame(ccSchedulerFunc(), target(0), 0, false);
    scheduler->schedulePerFrame([](float) {}, nullptr, 0, false);
    scheduler->performFunctionInEngineThread(nullptr);
    EXPECT_FALSE(scheduler->isScheduled("k", target(0)));
    EXPECT_FALSE(scheduler->isTargetPaused(target(0)));
    // Two updates, because an accepted timer would start its clock in the first and call its
    // function only in the second.
    scheduler->update(0.1f);
    scheduler->update(0.1f);
}

TEST_F(SchedulerTest, ScriptTimersRunLastCreatedFirst)
{
    using test::RecordingScriptEngine;
    auto* engine = new RecordingScriptEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);
    // Returns the handlers ticked since the last call, then resets the whole recording, removals
    // included. Where both are wanted, removed() therefore has to be called before ticked().
    auto ticked = [&] {
        std::vector<int> handlers;
        for (const auto& call : engine->events(ScriptEventKind::SCHEDULE))
            handlers.push_back(call.handlerId);
        engine->reset();
        return handlers;
    };
    auto removed = [&] {
        std::vector<int> handlers;
        for (const auto& call : engine->calls())
            if (call.op == RecordingScriptEngine::Op::RemoveScriptHandler)
                handlers.push_back(call.handlerId);
        return handlers;
    };

    // The returned entry id is separate from the script handler 11: unscheduling takes the entry
    // id, while the engine sees the handler.
    unsigned int first = scheduler->scheduleScriptFunc(11, 0.0f, false);
    unsigned int second = scheduler->scheduleScriptFunc(22, 0.0f, false);
    // Starts paused, so 33 is missing from the ticks below, yet it is still removed along with the
    // others later.
    scheduler->scheduleScriptFunc(33, 0.0f, true);
    EXPECT_EQ(second, first + 1);
    PoolManager::getInstance()->getCurrentPool()->clear(); // the scheduler's reference remains
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    // The first update started the clocks and the second ticked, newest entry first.
    EXPECT_EQ(ticked(), (std::vector<int>{22, 11}));

    scheduler->unscheduleScriptEntry(second);
    scheduler->update(0.1f); // removed during this update, before it ticks
    EXPECT_EQ(removed(), (std::vector<int>{22}));
    EXPECT_EQ(ticked(), (std::vector<int>{11}));

    // A script that unschedules everything from inside its tick.
    engine->setEventHook([&](const RecordingScriptEngine::Call&) { scheduler->unscheduleAll(); });
    // The hook fires while handler 11 is ticking, so the walk has to survive losing all its
    // entries. That tick is still recorded, and both remaining handlers are removed, newest first.
    scheduler->update(0.1f);
    // Taken out again so that later events do not call unscheduleAll once more.
    engine->setEventHook(nullptr);
    EXPECT_EQ(removed(), (std::vector<int>{33, 11}));
    EXPECT_EQ(ticked(), (std::vector<int>{11}));
    scheduler->update(0.1f);
    EXPECT_TRUE(ticked().empty());

    // Drops the script engine so the following tests run without one; the engine pointer must not
    // be used after this.
    ScriptEngineManager::destroyInstance();
}

TEST_F(SchedulerTest, FunctionsQueuedWhileRunningWaitForTheNextUpdate)
{
    scheduler->performFunctionInEngineThread([&] {
        calls.push_back("a");
        // Queued while the queue is being run, so it waits for the next update. Running it at once
        // would let a function that queues itself keep update() from returning.
        scheduler->performFunctionInEngineThread([&] { calls.push_back("b"); });
    });
    scheduler->update(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    scheduler->update(0.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    scheduler->performFunctionInEngineThread([&] { calls.push_back("dropped"); });
    // Discards functions still waiting, so "dropped" does not run and the two earlier calls remain
    // the only ones.
    scheduler->removeAllFunctionsToBePerformedInEngineThread();
    scheduler->update(0.0f);
    EXPECT_EQ(calls.size(), 2u);
}
