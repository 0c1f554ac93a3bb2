// The rate bucket both sides of a web view count by, fed ten uses a second
// for ten seconds against a burst of 4 and a rate of 2 a second: a take
// counts every use, so a budget passed stays passed while the flood lasts;
// a take that waits for room refuses what does not fit and takes nothing
// for it, so the flood still gets the burst and then the rate.

#include "platform/linux/webview/WebRateBucket.h"

#include <gtest/gtest.h>

namespace e2d {
namespace {

TEST(WebRateBucketTest, AFloodPastTheRateGetsTheRateOnlyWhereRefusalsTakeNothing)
{
    constexpr double kBurst = 4;
    constexpr double kPerSecond = 2;
    const struct {
        const char* name;
        bool (WebRateBucket::*take)(double, double, double, double);
        int passed;
    } cases[] = {
        // The burst, then the 2 a second of the 9.9 s that follow (the last
        // 0.1 s gives less than a whole use back).
        {"takeIfRoom", &WebRateBucket::takeIfRoom, 4 + 19},
        {"take", &WebRateBucket::take, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WebRateBucket bucket;
        int passed = 0;
        for (int i = 0; i < 100; ++i)
            passed += (bucket.*c.take)(1, kBurst, kPerSecond, i == 0 ? 0.0 : 0.1) ? 1 : 0;
        EXPECT_EQ(passed, c.passed);
    }
}

} // namespace
} // namespace e2d
