// The tests' log capture: what it keeps, and that ending it, however early,
// gives the log back to the capture around it.

#include "support/LogCapture.h"
#include "base/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2d::test {
namespace {

// Leaves the way a failed ASSERT leaves a test: from the middle, the
// capture ended by its destructor alone.
std::vector<std::string> captureAndLeaveEarly(bool leave)
{
    LogCapture inner;
    log("inner %d", 1);
    if (leave)
        return inner.lines();
    log("inner %d", 2);
    return inner.lines();
}

TEST(LogCapture, EndingEarlyGivesTheLogBackToTheCaptureAroundIt)
{
    LogCapture outer;
    EXPECT_EQ(captureAndLeaveEarly(true), std::vector<std::string>{"inner 1"});
    // The inner capture is gone: the line must reach the outer one.
    log("after %s", "inner");
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"after inner"});

    outer.clear();
    LogCapture stopped;
    stopped.stop();
    stopped.stop();
    log("after stop");
    EXPECT_TRUE(stopped.empty());
    EXPECT_EQ(outer.lines(), std::vector<std::string>{"after stop"});
}

TEST(LogCapture, ACaptureEndedBeforeOneInsideItLeavesTheInnerOneCapturing)
{
    std::vector<std::string> seen;
    std::optional<LogCapture> outer;
    outer.emplace();
    {
        LogCapture middle;
        LogCapture inner([&seen](const std::string& line) { seen.push_back(line); });
        middle.stop();
        log("one");
        inner.stop();
        log("two"); // to the outer capture: the middle one has ended
        EXPECT_TRUE(middle.empty());
        EXPECT_TRUE(inner.empty());
    }
    EXPECT_EQ(seen, std::vector<std::string>{"one"});
    EXPECT_EQ(outer->lines(), std::vector<std::string>{"two"});
    outer.reset();
    LogCapture last;
    log("three");
    EXPECT_EQ(last.lines(), std::vector<std::string>{"three"});
}

TEST(LogCapture, KeepsLinesOfEveryThreadAndAnswersPastTheEndWithNothing)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                log("thread %d line %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(capture.size(), 200u);
    EXPECT_EQ(capture.count("thread 2 "), 50u);
    EXPECT_TRUE(capture.contains("thread 3 line 49"));
    EXPECT_EQ(capture.line(200), "");
    capture.clear();
    EXPECT_EQ(capture.last(), "");
    log("only");
    EXPECT_EQ(capture.line(0), "only");
    EXPECT_EQ(capture.last(), "only");
}

} // namespace
} // namespace e2d::test
