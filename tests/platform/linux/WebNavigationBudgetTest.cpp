// The navigation budget of a web process on a clock the test moves: bursts
// up to each bucket's size pass and one more fails, naming the measure
// passed; the steady rates pass for as long as they are kept and a little
// more fails once the burst is used up; a clock going back gives nothing
// back; reset() fills every bucket again.

#include "platform/linux/webview-host/WebNavigationBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>

namespace e2d {
namespace {
// Names of its own: the unity build puts other tests beside this one.
namespace budget_test {

using Clock = WebNavigationBudget::Clock;
using std::chrono::nanoseconds;

constexpr std::size_t kMiB = 1024 * 1024;
// An over-long URL: one byte past what the view keeps.
constexpr std::size_t kOverLongLength = 8193;

const std::string kNavigations = "more than 1,024 at once or 64 a second";
const std::string kURLBytes = "more than 24 MiB of URLs at once or 256 KiB a second";
const std::string kOverLong = "more than 4 over-long URLs at once or one a second";

Clock::time_point at(double seconds)
{
    return Clock::time_point(nanoseconds(static_cast<long long>(seconds * 1e9)));
}

// One kind of navigation a page repeats, and what it empties first.
struct Kind {
    const char* name;
    std::size_t length;
    bool overLong;
    int burst;        // how many fit at once
    double perSecond; // how many a second fill back
    std::string passed;
};

const Kind kKinds[] = {
    {"short navigations", 16, false, 1024, 64, kNavigations},
    {"1 MiB URLs", kMiB, false, 24, 0.25, kURLBytes},
    {"over-long URLs", kOverLongLength, true, 4, 1, kOverLong},
};

TEST(WebNavigationBudgetTest, ABurstUpToEachBoundPassesAndOneMoreFails)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        WebNavigationBudget budget;
        for (int i = 0; i < kind.burst; ++i)
            ASSERT_EQ(budget.count(kind.length, kind.overLong, at(10)), "") << "navigation " << i + 1;
        EXPECT_EQ(budget.count(kind.length, kind.overLong, at(10)), kind.passed);
    }
    // The URL bytes to the byte: 24 MiB in one passes, one byte more fails.
    WebNavigationBudget budget;
    EXPECT_EQ(budget.count(24 * kMiB, false, at(10)), "");
    EXPECT_EQ(budget.count(1, false, at(10)), kURLBytes);
}

TEST(WebNavigationBudgetTest, TheSteadyRatePassesOnAFullBucket)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        WebNavigationBudget budget;
        for (int i = 0; i < kind.burst; ++i)
            ASSERT_EQ(budget.count(kind.length, kind.overLong, at(10)), "");
        // Each navigation as soon as the rate has given one back, for an
        // hour: navigations alone never end a web process's life.
        const double interval = 1.0 / kind.perSecond;
        const int count = static_cast<int>(3600 / interval);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(budget.count(kind.length, kind.overLong, at(10 + i * interval)), "") << "navigation " << i;
        // The bucket is full again at the end: one more at once fails.
        EXPECT_EQ(budget.count(kind.length, kind.overLong, at(10 + count * interval)), kind.passed);
    }
}

TEST(WebNavigationBudgetTest, OverTheRateFailsOnceTheBurstIsUsedUp)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        WebNavigationBudget budget;
        // Each navigation takes one and the time since the last gives
        // 1/over back, so the bucket gains 1 - 1/over a navigation from 1
        // and holds more than the burst at the (burst - 1) / (1 - 1/over) + 2nd:
        // five percent over the rate, or half as much again for short
        // navigations, whose burst would otherwise outlast a process's life.
        const double over = kind.burst > 100 ? 1.5 : 1.05;
        const double interval = 1.0 / (kind.perSecond * over);
        const int expected = static_cast<int>(std::lround((kind.burst - 1) / (1 - 1 / over))) + 2;
        int failedAt = 0;
        std::string passed;
        for (int i = 1; i <= 2 * expected && failedAt == 0; ++i) {
            passed = budget.count(kind.length, kind.overLong, at(10 + i * interval));
            if (!passed.empty())
                failedAt = i;
        }
        EXPECT_EQ(passed, kind.passed);
        EXPECT_NEAR(failedAt, expected, 2);
    }
}

// However slowly they go, a web process's pages may drop
// kDroppedFramesPerProcess frames in its life (what the engine keeps for
// each stays until the process ends); a new process starts the count again.
// Navigations of frames that stay are no part of it: a page calling the
// bridge once a second for a day keeps to its budget.
TEST(WebNavigationBudgetTest, AWebProcessMayDropSoManyFramesInItsLife)
{
    const std::string kLifetime = "more than 8,192 frames made and dropped in one web process's life";
    WebNavigationBudget budget;
    for (std::size_t dropped = 64; dropped <= WebNavigationBudget::kDroppedFramesPerProcess; dropped += 64)
        ASSERT_EQ(budget.countDroppedFrames(64), "") << dropped << " frames";
    EXPECT_EQ(budget.countDroppedFrames(1), kLifetime);
    budget.reset();
    EXPECT_EQ(budget.countDroppedFrames(64), "");
    // A count no page makes at once is taken as past the bound, not wrapped.
    EXPECT_EQ(budget.countDroppedFrames(static_cast<std::size_t>(-1)), kLifetime);

    WebNavigationBudget day;
    for (int second = 1; second <= 24 * 3600; ++second)
        ASSERT_EQ(day.count(32, false, at(10.0 + second)), "") << "second " << second;
}

TEST(WebNavigationBudgetTest, AClockGoingBackGivesNothingBack)
{
    WebNavigationBudget budget;
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(budget.count(0, false, at(100)), "");
    // Five seconds back: the last place in the bucket, nothing filled back.
    EXPECT_EQ(budget.count(0, false, at(95)), "");
    EXPECT_EQ(budget.count(0, false, at(95)), kNavigations);

    WebNavigationBudget ahead;
    for (int i = 0; i < 1023; ++i)
        ASSERT_EQ(ahead.count(0, false, at(100)), "");
    EXPECT_EQ(ahead.count(0, false, at(95)), "");
    // Forward again: only what passed since the latest time fills back, not
    // the five seconds the clock went back.
    EXPECT_EQ(ahead.count(0, false, at(100 + 1.0 / 64)), "");
    EXPECT_EQ(ahead.count(0, false, at(100 + 1.0 / 64)), kNavigations);
}

// Fills the bytes and over-long buckets to the brim (four over-long URLs of
// 6 MiB), then the navigations bucket with `shortOnes` more.
void fillToTheBrim(WebNavigationBudget& budget, int shortOnes, Clock::time_point now)
{
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(budget.count(6 * kMiB, true, now), "") << "over-long " << i;
    for (int i = 0; i < shortOnes; ++i)
        ASSERT_EQ(budget.count(0, false, now), "") << "short " << i;
}

TEST(WebNavigationBudgetTest, ANavigationPassingSeveralBoundsNamesTheFirstInOrder)
{
    struct Case {
        const char* name;
        int shortOnes;
        std::string passed;
    };
    const Case cases[] = {
        {"count, bytes and over-long", 1020, kNavigations},
        {"bytes and over-long", 0, kURLBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebNavigationBudget budget;
        fillToTheBrim(budget, c.shortOnes, at(10));
        EXPECT_EQ(budget.count(1, true, at(10)), c.passed);
    }
}

TEST(WebNavigationBudgetTest, ResetFillsEveryBucketAgain)
{
    WebNavigationBudget budget;
    fillToTheBrim(budget, 1020, at(50));
    ASSERT_EQ(budget.count(0, false, at(50)), kNavigations);
    // A new web process, at the same time and at an earlier one: every
    // bound holds its whole burst again.
    for (const double seconds : {50.0, 20.0}) {
        SCOPED_TRACE(seconds);
        budget.reset();
        fillToTheBrim(budget, 1020, at(seconds));
        EXPECT_EQ(budget.count(0, false, at(seconds)), kNavigations);
    }
}

} // namespace budget_test
} // namespace
} // namespace e2d
