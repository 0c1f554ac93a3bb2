/*
 * Drives timers by hand with fixed frame lengths and compares the ticks they deliver. Small
 * subclasses override the tick and cancel hooks, so no scheduler takes part, while the script
 * timer is watched through a recording engine installed in the shared manager. The first update()
 * after setup starts the clock, so the tests send one frame before they expect a tick.
 */
#include "base/Timer.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/ScriptEvent.h"
#include "support/RecordingScriptEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace e2d;

namespace {

// Records what a tick is called with and how often the timer gives up.
class RecordingTimer : public Timer {
public:
    void trigger(float dt) override { ticks.push_back(dt); }
    // Counts without ending anything, so a second cancel would show up as 2.
    void cancel() override { ++cancels; }
    std::vector<float> ticks;
    int cancels = 0;
};

struct TimerCase {
    const char* name;
    float interval;
    // Ticks after the first one: 0 expects one tick, 2 expects three.
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    std::vector<float> ticks;
    int cancels;
};

} // namespace

// Catch-up traced: 0.875 gives three ticks of 0.25 and leaves 0.125, and the next 0.125 completes
// the fourth.
TEST(Timer, TickTableWithSteppedClock)
{
    // Binary-exact numbers keep the float arithmetic out of the comparison.
    const std::vector<TimerCase> cases = {
        {"interval 0: the first frame only starts the clock",
         0.0f,
         kRepeatForever,
         0.0f,
         {0.015625f, 0.015625f, 0.03125f},
         {0.015625f, 0.03125f},
         0},
        {"delay then repeats, then cancels",
         0.5f,
         2,
         1.0f,
         {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f},
         {1.0f, 0.5f, 0.5f},
         1},
        {"repeat 0 without delay ticks once", 0.25f, 0, 0.0f, {0.125f, 0.25f}, {0.25f}, 1},
        {"catch-up: 3.5 intervals in one frame",
         0.25f,
         kRepeatForever,
         0.0f,
         {0.0f, 0.875f, 0.125f},
         {0.25f, 0.25f, 0.25f, 0.25f},
         0},
        {"a timer that has not started never ticks", 0.25f, kRepeatForever, 0.0f, {100.0f}, {}, 0},
        {"repeat 1 catch-up stops at the repeat count", 0.25f, 1, 0.0f, {0.0f, 2.0f}, {0.25f, 0.25f}, 1},
        {"2^32-1 is an ordinary repeat count", 0.25f, 0xFFFFFFFFu, 0.0f, {0.0f, 0.5f}, {0.25f, 0.25f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* timer = new RecordingTimer();
        timer->setupTimerWithInterval(c.interval, c.repeat, c.delay);
        for (float dt : c.frames)
            timer->update(dt);
        EXPECT_EQ(timer->ticks, c.ticks);
        EXPECT_EQ(timer->cancels, c.cancels);
        timer->release();
    }
}

TEST(Timer, AbortedTimerStopsCatchingUp)
{
    class AbortingTimer : public Timer {
    public:
        // Aborts from inside the tick, while update() still has intervals to deliver.
        void trigger(float) override
        {
            ++ticks;
            setAborted();
        }
        void cancel() override {}
        int ticks = 0;
    };
    auto* timer = new AbortingTimer();
    timer->setupTimerWithInterval(0.25f, kRepeatForever, 0.0f);
    timer->update(0.0f);
    // Four intervals fit into this frame, but the abort in the first tick must drop the other
    // three.
    timer->update(1.0f);
    EXPECT_EQ(timer->ticks, 1);
    EXPECT_TRUE(timer->isAborted());
    timer->release();
}

// Floats near 1e9 lie 64 apart, so subtracting an interval of 1 changes nothing and a loop waiting
// for the remainder to shrink would not end.
TEST(Timer, StepBelowFloatResolutionDoesNotSpin)
{
    auto* timer = new RecordingTimer();
    timer->setupTimerWithInterval(1.0f, kRepeatForever, 0.0f);
    timer->update(0.0f);
    timer->update(1.0e9f); // 1e9 - 1 rounds back to 1e9
    EXPECT_EQ(timer->ticks.size(), 1u);
    timer->release();
}

TEST(Timer, ScriptTimerTicksOncePerFrameWithItsInterval)
{
    auto* engine = new test::RecordingScriptEngine();
    ScriptEngineManager::getInstance()->setScriptEngine(engine);

    auto* timer = new TimerScriptHandler();
    timer->initWithScriptHandler(7, 0.01f);
    for (int i = 0; i < 5; ++i)
        timer->update(0.025f);
    // Start frame, then one tick per frame: no catch-up, surplus carried.
    auto ticks = engine->events(ScriptEventKind::SCHEDULE);
    // Four frames bring 0.1 and four ticks use 0.04, so about 0.06 is still pending when
    // isExhausted() is asked below.
    ASSERT_EQ(ticks.size(), 4u);
    for (const auto& tick : ticks) {
        EXPECT_EQ(tick.handlerId, 7);
        EXPECT_FLOAT_EQ(tick.dt, 0.01f);
        EXPECT_EQ(tick.object, nullptr);
    }
    EXPECT_TRUE(timer->isExhausted());
    timer->release();

    // With handler 0 a due tick sends no event, so the count stays at 4.
    auto* silent = new TimerScriptHandler();
    silent->initWithScriptHandler(0, 0.0f);
    silent->update(0.0f);
    silent->update(0.5f);
    EXPECT_EQ(engine->events(ScriptEventKind::SCHEDULE).size(), 4u);
    silent->release();

    // Comes last because the engine is queried through the raw pointer until here.
    ScriptEngineManager::destroyInstance();
}
