// The text budget of a web process on a clock the test moves: one text past
// its size bound fails at once; bursts up to each bucket's size pass and one
// more fails, naming what was passed; the steady rates pass for an hour;
// dialogs and titles draw on one budget of bytes; reset() fills every bucket
// again.

#include "platform/linux/webview-host/WebTextBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace e2d {
namespace {
// Names of its own: the unity build puts other tests beside this one.
namespace text_budget_test {

using Clock = WebTextBudget::Clock;
using Kind = WebTextBudget::Kind;

const std::string kDialogs = "more than 16 dialogs at once or 2 a second";
const std::string kTitles = "more than 64 titles at once or 16 a second";
const std::string kBytes = "more than 1 MiB of dialog and title text at once or 128 KiB a second";

Clock::time_point at(double seconds)
{
    return Clock::time_point(std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9)));
}

struct Repeated {
    const char* name;
    Kind kind;
    std::size_t bytes;
    int burst;
    double perSecond;
    std::string passed;
};

const Repeated kRepeated[] = {
    {"short dialogs", Kind::Dialog, 10, 16, 2, kDialogs},
    {"short titles", Kind::Title, 10, 64, 16, kTitles},
    // 64 KiB each: the bytes run out before the count.
    {"full-size dialogs", Kind::Dialog, 64 * 1024, 16, 2, kDialogs},
    {"full-size titles", Kind::Title, 64 * 1024, 16, 2, kBytes},
};

TEST(WebTextBudgetTest, ATextPastItsSizeFailsAtOnce)
{
    const struct {
        Kind kind;
        std::size_t bytes;
        std::string passed;
    } cases[] = {
        {Kind::Dialog, 64 * 1024, ""},
        {Kind::Dialog, 64 * 1024 + 1, "a dialog's text of more than 64 KiB"},
        {Kind::Title, 64 * 1024, ""},
        {Kind::Title, 256 << 20, "a title of more than 64 KiB"},
    };
    for (const auto& c : cases) {
        WebTextBudget budget;
        EXPECT_EQ(budget.count(c.kind, c.bytes, at(10)), c.passed) << c.bytes;
    }
}

TEST(WebTextBudgetTest, ABurstUpToEachBoundPassesAndOneMoreFails)
{
    for (const Repeated& r : kRepeated) {
        SCOPED_TRACE(r.name);
        WebTextBudget budget;
        for (int i = 0; i < r.burst; ++i)
            ASSERT_EQ(budget.count(r.kind, r.bytes, at(10)), "") << "text " << i + 1;
        EXPECT_EQ(budget.count(r.kind, r.bytes, at(10)), r.passed);
    }
}

TEST(WebTextBudgetTest, TheSteadyRatePassesForAnHour)
{
    for (const Repeated& r : kRepeated) {
        SCOPED_TRACE(r.name);
        WebTextBudget budget;
        const double interval = 1.0 / r.perSecond;
        const int count = static_cast<int>(3600 / interval);
        for (int i = 1; i <= count; ++i)
            ASSERT_EQ(budget.count(r.kind, r.bytes, at(10 + i * interval)), "") << "text " << i;
        // Five percent faster fails once the burst is used up.
        int failedAt = 0;
        for (int i = 1; i <= 100 * r.burst && failedAt == 0; ++i)
            if (!budget.count(r.kind, r.bytes, at(10 + count * interval + i * interval / 1.05)).empty())
                failedAt = i;
        EXPECT_GT(failedAt, 0);
    }
}

TEST(WebTextBudgetTest, DialogsAndTitlesShareTheBytesAndAClockGoingBackGivesNothing)
{
    WebTextBudget budget;
    // Sixteen texts of 64 KiB fill the bytes, half of them titles.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(budget.count(Kind::Dialog, 64 * 1024, at(20)), "");
        ASSERT_EQ(budget.count(Kind::Title, 64 * 1024, at(20)), "");
    }
    EXPECT_EQ(budget.count(Kind::Title, 1, at(15)), kBytes) << "five seconds back fill nothing";
    EXPECT_EQ(budget.count(Kind::Title, 1, at(20 + 1.0)), "") << "a second gives 128 KiB back";
    budget.reset();
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(budget.count(Kind::Dialog, 64 * 1024, at(5)), "") << "full again after reset";
}

} // namespace text_budget_test
} // namespace
} // namespace e2d
