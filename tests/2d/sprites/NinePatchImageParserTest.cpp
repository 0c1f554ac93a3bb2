#include "2d/sprites/NinePatchImageParser.h"

#include "renderer/RenderEnvironment.h"
#include "renderer/images/Image.h"
#include "support/FakeRenderDirector.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using e2d::NinePatchImageParser;
using e2d::Rect;

namespace {

// An RGBA8888 image whose alpha is given row by row; colour is irrelevant.
struct AlphaImage {
    e2d::Image* image = new e2d::Image();
    AlphaImage(int w, int h, const std::vector<int>& alpha)
    {
        std::vector<unsigned char> rgba(size_t(w) * h * 4, 0x80);
        for (size_t i = 0; i < alpha.size(); ++i)
            rgba[i * 4 + 3] = static_cast<unsigned char>(alpha[i]);
        image->initWithRawData(rgba.data(), rgba.size(), w, h, 8);
    }
    ~AlphaImage() { image->release(); }
};

// The 5 x 5 image: top row 0, 255, 255, 0, 0; left column 0, 255, 0, 0, 0.
std::vector<int> ninePatchFiveByFive()
{
    std::vector<int> a(25, 0);
    a[1] = a[2] = 255;
    a[5] = 255;
    return a;
}

} // namespace

TEST(NinePatchImageParser, RecognisesNamesByExactSuffix)
{
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("button.9.png"));
    EXPECT_TRUE(NinePatchImageParser::isNinePatchImage("a.9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage(".9.png"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.9.PNG"));
    EXPECT_FALSE(NinePatchImageParser::isNinePatchImage("button.png"));
}

TEST(NinePatchImageParser, MarkerRunsBecomeInsetsInPoints)
{
    AlphaImage img(5, 5, ninePatchFiveByFive());
    NinePatchImageParser parser(img.image, Rect(0, 0, 5, 5), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 1, 2, 1));

    e2d::test::FakeRenderDirector director;
    director.contentScaleFactor = 2.0f;
    EXPECT_EQ(parser.parseCapInset(), Rect(0.5f, 0.5f, 1, 0.5f));
}

TEST(NinePatchImageParser, RunEdgeCases)
{
    struct Case {
        const char* name;
        std::vector<int> topRow;
        Rect expected;
    };
    const Case cases[] = {
        {"run reaches the last pixel", {0, 0, 255, 255}, Rect(2, 0, 2, 0)},
        {"the whole line is one run (its corner starts the column)", {255, 255, 255, 255}, Rect(0, 0, 4, 1)},
        {"no marker", {0, 0, 0, 0}, Rect(0, 0, 0, 0)},
        {"semi-transparent pixel restarts the run", {0, 255, 128, 0}, Rect(2, 0, 1, 0)},
    };
    for (const Case& c : cases) {
        std::vector<int> alpha(16, 0);
        for (int i = 0; i < 4; ++i)
            alpha[i] = c.topRow[i];
        AlphaImage img(4, 4, alpha);
        NinePatchImageParser parser(img.image, Rect(0, 0, 4, 4), false);
        EXPECT_EQ(parser.parseCapInset(), c.expected) << c.name;
    }
}

TEST(NinePatchImageParser, RotatedFramesAndFramesInsideASheet)
{
    // A frame at (1, 1) of a 7 x 7 sheet holding the 5 x 5 image.
    std::vector<int> sheet(49, 0);
    const std::vector<int> five = ninePatchFiveByFive();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            sheet[(y + 1) * 7 + x + 1] = five[y * 5 + x];
    AlphaImage img(7, 7, sheet);
    NinePatchImageParser parser;
    parser.setSpriteFrameInfo(img.image, Rect(1, 1, 5, 5), false);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 1, 2, 1));

    // Rotated a quarter turn: the column x + h - 1, read downwards, holds the
    // top row's markers; the top row, read rightwards, the left column's from
    // the bottom up.
    std::vector<int> rotated(16, 0);
    rotated[1] = 255;     // row 0: run (1, 2)
    rotated[3 + 4] = 255; // column 3: run (1, 2)
    AlphaImage r(4, 4, rotated);
    parser.setSpriteFrameInfo(r.image, Rect(0, 0, 4, 4), true);
    EXPECT_EQ(parser.parseCapInset(), Rect(1, 2, 1, 1));

    // Runs reaching the ends of both lines keep the insets inside the frame.
    std::vector<int> open(16, 0);
    open[2] = 255; // row 0: run (2, 4), with the corner below
    for (int y = 0; y < 4; ++y)
        open[3 + y * 4] = 255; // column 3: run (0, 4)
    AlphaImage o(4, 4, open);
    parser.setSpriteFrameInfo(o.image, Rect(0, 0, 4, 4), true);
    EXPECT_EQ(parser.parseCapInset(), Rect(0, 0, 4, 2));
}

TEST(NinePatchImageParser, NeverReadsOutsideTheImage)
{
    AlphaImage img(5, 5, ninePatchFiveByFive());
    NinePatchImageParser parser(img.image, Rect(3, 3, 100, 100), false);
    parser.parseCapInset();
    parser.setSpriteFrameInfo(img.image, Rect(-10, 50, 100, 100), true);
    EXPECT_EQ(parser.parseCapInset().size.width, 0);

    // Layouts other than RGBA8888 give no insets.
    e2d::Image rgb;
    NinePatchImageParser empty(&rgb, Rect(0, 0, 5, 5), false);
    EXPECT_EQ(empty.parseCapInset(), Rect());
}

TEST(NinePatchImageParser, RefusesFramesOutsideTheImageBeforeConvertingThem)
{
    // Numbers a sheet file may hold that no pixel position can take.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Rect frames[] = {
        Rect(0, 0, 1e16f, 16),  Rect(0, 0, 16, 1e16f), Rect(1e16f, 0, 4, 4), Rect(0, -1e16f, 4, 4),
        Rect(0, 0, -1e16f, 4),  Rect(0, 0, inf, 4),    Rect(nan, 0, 4, 4),   Rect(0, 0, 4, nan),
        Rect(-inf, -inf, 4, 4), Rect(6, 0, 4, 4),      Rect(0, 0, 11, 5),
    };
    AlphaImage img(5, 5, ninePatchFiveByFive());
    for (const Rect& frame : frames) {
        for (bool rotated : {false, true}) {
            NinePatchImageParser parser(img.image, frame, rotated);
            EXPECT_EQ(parser.parseCapInset(), Rect())
                << frame.origin.x << "," << frame.origin.y << " " << frame.size.width << "x" << frame.size.height
                << (rotated ? " rotated" : "");
        }
    }
    // The far edge is still inside: nothing to read there, and no refusal
    // of the frames next to it.
    NinePatchImageParser edge(img.image, Rect(5, 5, 0, 0), false);
    EXPECT_EQ(edge.parseCapInset(), Rect());
    NinePatchImageParser whole(img.image, Rect(0, 0, 5, 5), false);
    EXPECT_EQ(whole.parseCapInset(), Rect(1, 1, 2, 1));
}
