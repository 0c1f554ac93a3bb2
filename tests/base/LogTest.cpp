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
