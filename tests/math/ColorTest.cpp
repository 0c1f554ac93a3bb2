/*
 * Pins down how the three colour types convert into one another and compare. Floats become bytes
 * by clamping and cutting off, bytes become floats by dividing by 255, so a round trip may lose
 * value and a mixed comparison depends on which operand stands on the left.
 */
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "math/Color4F.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace e2d;

namespace {

bool color4BIs(const Color4B& c, int r, int g, int b, int a)
{
    return c.r == r && c.g == g && c.b == b && c.a == a;
}

} // namespace

TEST(ColorTest, FloatToByteTruncates)
{
    // Each float is scaled by 255 and cut: 0.5 gives 127.5 and so 127, 0.65 gives 165.75 and so
    // 165. NaN ends up as 0.
    const struct {
        Color4F in;
        int r, g, b, a;
    } cases[] = {
        {{0.5f, 1, 0, 1}, 127, 255, 0, 255},
        {{0.999f, 0.004f, 0.65f, 0.2f}, 254, 1, 165, 51},
        // Out of range and NaN are clamped rather than wrapped.
        {{1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN(), 1e30f}, 255, 0, 0, 255},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(color4BIs(Color4B(c.in), c.r, c.g, c.b, c.a));
    EXPECT_EQ(Color3B(Color4F(1, 1, 1, 0)), Color3B(255, 255, 255));
    EXPECT_EQ(Color3B(Color4B(1, 2, 3, 4)), Color3B(1, 2, 3));
}

TEST(ColorTest, ByteToFloatDividesBy255)
{
    const Color4F f(Color3B(255, 51, 0), 0.25f);
    EXPECT_EQ(f, Color4F(1, 51 / 255.0f, 0, 0.25f));
    EXPECT_EQ(Color4F(Color4B(0, 255, 102, 255)), Color4F(0, 1, 0.4f, 1));
    EXPECT_TRUE(color4BIs(Color4B(Color3B(9, 8, 7), 6), 9, 8, 7, 6));
}

TEST(ColorTest, MixedComparisonsConvertDifferently)
{
    const Color4F half(0.5f, 0.5f, 0.5f, 1);
    const Color4B grey(127, 127, 127, 255);
    // Color4B side truncates the floats to bytes; Color4F side divides the bytes.
    EXPECT_TRUE(grey == half);
    EXPECT_FALSE(grey != half);
    // 127 / 255 is about 0.498 and 128 / 255 about 0.502, so no byte value equals 0.5 on the float
    // side.
    EXPECT_FALSE(half == grey);
    EXPECT_FALSE(half == Color4B(128, 128, 128, 255));
    EXPECT_TRUE(Color4F::WHITE == Color4B::WHITE);
    EXPECT_TRUE(Color4B(1, 2, 3, 4) != Color4B(1, 2, 3, 5));
}

TEST(ColorTest, NamedColours)
{
    EXPECT_TRUE(color4BIs(Color4B::MINT, 187, 255, 238, 255));
    EXPECT_TRUE(color4BIs(Color4B::ORANGE, 255, 127, 0, 255));
    EXPECT_TRUE(color4BIs(Color4B::BLACK, 0, 0, 0, 255));
    // The byte and float greys are separate constants: 0.65 cuts to 165, not 166, so converting
    // one does not yield the other.
    EXPECT_EQ(Color3B::GRAY, Color3B(166, 166, 166));
    EXPECT_EQ(Color3B::MAGENTA, Color3B(255, 0, 255));
    EXPECT_EQ(Color4F::ORANGE, Color4F(1, 0.5f, 0, 1));
    EXPECT_EQ(Color4F::GRAY, Color4F(0.65f, 0.65f, 0.65f, 1));
    EXPECT_TRUE(color4BIs(Color4B(), 0, 0, 0, 0));
}
