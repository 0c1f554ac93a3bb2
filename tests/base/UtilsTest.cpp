// The foundation's helpers: the decimal reader shared by values and
// geometry text, the wall clock, and the buffer adapters of whole-file
// reads.

#include "base/Utils.h"
#include "base/Data.h"
#include "base/ResizableBuffer.h"
#include "base/Value.h"
#include "math/GeometryText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace e2d {
namespace {

// Surplus digits are cut off, not rounded: 3.14159265 becomes 3.1415926. The -0.0 row also accepts
// 0.0, since the two compare equal.
TEST(UtilsTest, AtofKeepsSevenFractionDigits)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"3.14159265358979", 3.1415926},
        {"-0.000000049", -0.0},
        {"12", 12.0},
        {"1e3", 1000.0},
        {"  2.5xyz", 2.5},
        {"not a number", 0.0},
        {"", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(utils::atof(c.text), c.expected) << c.text;
    EXPECT_EQ(utils::atof(nullptr), 0.0);

    // Only the first 255 characters are read; a point past index 247 cuts
    // nothing.
    std::string longText(250, '1');
    // 250 digits, the point and "1234" make up the 255 characters that are read, so the remaining
    // fraction digits are lost.
    longText += ".123456789";
    EXPECT_DOUBLE_EQ(utils::atof(longText.c_str()), std::atof(longText.substr(0, 255).c_str()));
    // The point is at index 241, so its seven digits end at index 248, inside the limit.
    std::string leadingPoint = std::string(240, '0') + "1.123456789";
    EXPECT_DOUBLE_EQ(utils::atof(leadingPoint.c_str()), 1.1234567);
}

TEST(UtilsTest, ValuesAndGeometryTextReadThroughAtof)
{
    EXPECT_DOUBLE_EQ(Value("3.14159265358979").asDouble(), 3.1415926);
    const Vec2 p = PointFromString("{1.123456789, -2.5}");
    EXPECT_FLOAT_EQ(p.x, 1.1234567f);
    EXPECT_FLOAT_EQ(p.y, -2.5f);
}

TEST(UtilsTest, WallClockInSecondsAndMilliseconds)
{
    const std::int64_t before = utils::getTimeInMilliseconds();
    const double seconds = utils::gettime();
    const std::int64_t after = utils::getTimeInMilliseconds();
    EXPECT_LE(before, after);
    // One millisecond of slack allows for the whole-number clock dropping a fraction.
    EXPECT_GE(seconds * 1000.0, static_cast<double>(before) - 1.0);
    EXPECT_LE(seconds * 1000.0, static_cast<double>(after) + 1.0);
    // Some time after 2020.
    EXPECT_GT(seconds, 1.6e9);
}

// A smaller request leaves size and content alone, so after resize(4) getSize() still says 8 and
// doesn't tell how much was asked for.
TEST(ResizableBufferTest, DataGrowsAndNeverShrinks)
{
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    adapter.resize(0);
    EXPECT_TRUE(data.isNull());
    EXPECT_EQ(adapter.buffer(), nullptr);
    adapter.resize(8);
    ASSERT_EQ(data.getSize(), 8);
    std::memcpy(adapter.buffer(), "abcdefgh", 8);
    adapter.resize(4);
    EXPECT_EQ(data.getSize(), 8);
    adapter.resize(16);
    ASSERT_EQ(data.getSize(), 16);
    EXPECT_EQ(std::memcmp(data.getBytes(), "abcdefgh", 8), 0) << "growing keeps the bytes";
}

// Unlike Data, a string also shrinks. Growth fills with zero bytes, hence the explicit length 5 in
// the comparison.
TEST(ResizableBufferTest, StringTakesTheExactSize)
{
    std::string text = "abc";
    ResizableBufferAdapter<std::string> adapter(&text);
    adapter.resize(5);
    EXPECT_EQ(text, std::string("abc\0\0", 5));
    adapter.resize(1);
    EXPECT_EQ(text, "a");
    // An empty string gives a null buffer, not a pointer to its terminator.
    adapter.resize(0);
    EXPECT_EQ(adapter.buffer(), nullptr);
}

} // namespace
} // namespace e2d
