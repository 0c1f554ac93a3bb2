/*
 * Pins the conversion from double to integer for values a plain cast cannot handle, where C++
 * leaves the result undefined. Fractions are cut toward zero, values out of range stop at the
 * nearest limit, and NaN becomes 0.
 */
#include "math/TruncatedInt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace e2d;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TruncatedIntTest, TruncatesTowardZeroAndClampsToTheRange)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    const struct {
        double value;
        int expected;
    } cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {0.0, 0},
        {2147483646.5, 2147483646},
        {2147483647.0, kMax},
        {2147483648.0, kMax},
        {1e30, kMax},
        {kInf, kMax},
        {-2147483648.0, kMin},
        {-2147483649.0, kMin},
        {-1e30, kMin},
        {-kInf, kMin},
        {kNaN, 0},
    };
    // The table straddles both int limits: 2147483646.5 still truncates normally, while
    // 2147483648.0 is one too high and clamps.
    for (const auto& c : cases)
        EXPECT_EQ(truncatedInt(c.value), c.expected) << c.value;
}

TEST(TruncatedIntTest, OtherWidthsUseTheirOwnRange)
{
    // 9.3e18 lies just above the 64-bit maximum of about 9.22e18.
    EXPECT_EQ(truncatedInt<std::int64_t>(9.3e18), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(truncatedInt<std::int64_t>(-9.3e18), std::numeric_limits<std::int64_t>::min());
    // This is 2 to the power 62, which a double holds exactly, so no rounding is allowed.
    EXPECT_EQ(truncatedInt<std::int64_t>(4611686018427387904.0), 4611686018427387904LL);
    EXPECT_EQ(truncatedInt<std::uint8_t>(300.0), 255);
    EXPECT_EQ(truncatedInt<std::uint8_t>(-5.0), 0);
    EXPECT_EQ(truncatedInt<unsigned>(kNaN), 0u);
}

} // namespace
