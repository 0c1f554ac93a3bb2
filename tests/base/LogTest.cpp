#include "base/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(Log, ForwardsWholeLinesOfAnyLength)
{
    std::vector<std::string> lines;
    e2d::setLogForwarder([&](const std::string& l) { lines.push_back(l); });
    e2d::log("value %d and %s", 42, "text");
    std::string longText(40000, 'x');
    e2d::log("%s", longText.c_str());
    e2d::setLogForwarder({});
    e2d::log("not forwarded");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "value 42 and text");
    EXPECT_EQ(lines[1], longText);
}

namespace {
class LogTestSink : public e2d::LogSink {
public:
    void logLine(const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};
} // namespace

TEST(Log, SinkGetsLinesWithNewlineAndOnlyItsOwnerUnhooksIt)
{
    auto sink = std::make_shared<LogTestSink>();
    auto other = std::make_shared<LogTestSink>();
    e2d::setLogSink(sink);
    e2d::log("to the sink %d", 1);
    e2d::clearLogSink(other.get()); // not the installed one: no effect
    e2d::log("still to the sink");
    e2d::clearLogSink(sink.get());
    e2d::log("to nobody");
    EXPECT_EQ(sink->lines, (std::vector<std::string>{"to the sink 1\n", "still to the sink\n"}));
    EXPECT_TRUE(other->lines.empty());
}
