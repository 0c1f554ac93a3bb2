/*
 * Checks the parsers that read points, sizes and rectangles from brace notation, and the splitter
 * for a two-part form. Malformed text yields the zero value as a whole, never a half-filled one,
 * while blanks around numbers are accepted.
 */
#include "math/GeometryText.h"

#include <gtest/gtest.h>

using namespace e2d;

TEST(GeometryTextTest, PointFromString)
{
    // Text after the closing brace is ignored, and exponent and hexadecimal numbers are read. One
    // missing part voids both: "{1,}" gives (0, 0), not (1, 0).
    const struct {
        const char* text;
        Vec2 expected;
    } cases[] = {
        {"{3.5,-2}", {3.5f, -2}}, {"{1, 2}", {1, 2}},  {"{1,2}trailing", {1, 2}}, {"  {1e2,0x10}", {100, 16}},
        {"{a,b}", {0, 0}},        {"{1,2,3}", {0, 0}}, {"{,2}", {0, 0}},          {"{1,}", {0, 0}},
        {"{1}", {0, 0}},          {"{}", {0, 0}},      {"1,2", {0, 0}},           {"}1,2{", {0, 0}},
        {"{{1,2}", {0, 0}},       {"", {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointFromString(c.text), c.expected) << c.text;
}

TEST(GeometryTextTest, SizeKeepsSevenDecimals)
{
    // Digits past the seventh decimal are cut, not rounded: rounding would give 0.1234568.
    EXPECT_EQ(SizeFromString("{0.123456789,1}"), Size(0.1234567f, 1));
    EXPECT_EQ(SizeFromString("{20,30.5}"), Size(20, 30.5f));
    EXPECT_EQ(SizeFromString("{20}"), Size::ZERO);
    // Only the first 255 characters are read.
    std::string longText = "{" + std::string(300, '1') + ",2}";
    // The comma stands at index 301, yet the height still arrives, so the long width must not cut
    // off what follows it.
    EXPECT_EQ(SizeFromString(longText).height, 2);
}

TEST(GeometryTextTest, RectFromString)
{
    // The outer braces, both inner pairs and the comma between them are all required; a pair with
    // one or three numbers voids the whole rectangle.
    const struct {
        const char* text;
        Rect expected;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{ {1,2} , {3,4} }", {1, 2, 3, 4}},
        {"{{-1.5,2.25},{300,0.5}}", {-1.5f, 2.25f, 300, 0.5f}},
        {"{{1,2},{3,4}", Rect::ZERO},
        {"{{1,2},{3}}", Rect::ZERO},
        {"{{1,2}{3,4}}", Rect::ZERO},
        {"{{1,2,5},{3,4}}", Rect::ZERO},
        {"{1,2,3,4}", Rect::ZERO},
        {"}}}{", Rect::ZERO},
        {"", Rect::ZERO},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RectFromString(c.text), c.expected) << c.text;
}

TEST(GeometryTextTest, SplitClearsPiecesOnFailure)
{
    // The old entry shows that results replace earlier content instead of being appended. Blanks
    // inside the pieces are kept.
    std::vector<std::string> pieces = {"stale"};
    ASSERT_TRUE(splitWithForm("{ 1 ,2 }", pieces));
    EXPECT_EQ(pieces, (std::vector<std::string>{" 1 ", "2 "}));
    EXPECT_FALSE(splitWithForm("{1,2,3}", pieces));
    EXPECT_TRUE(pieces.empty());
}
