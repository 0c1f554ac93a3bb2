// The video player's picture drawn from Y, U, V planes on the GPU, from planes
// made by hand: a picture of odd size whose rows are padded with bytes that
// would show as a strong colour if the filter ever reached them, in the
// video and the full range and both colour matrices; read back from the
// screen, and the GL bindings it borrows are put back.

#include "platform/linux/NativeViewPainter.h"
#include "platform/linux/VideoViewDecoder.h"
#include "platform/linux/VideoViewPicture.h"
#include "support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace e2d {
namespace {

struct Yuv {
    int y, u, v;
};

struct PlaneCase {
    const char* name;
    bool fullRange;
    bool highDefinition;
    // Pure red and pure green as the encoder of that kind stores them.
    Yuv red, green;
};

// Left of the middle red, right of it green.
struct HandMadePlanes {
    int width, height;
    std::vector<std::uint8_t> planes[3];
    int stride[3];

    HandMadePlanes(int w, int h, const PlaneCase& c) : width(w), height(h)
    {
        const int cw = (w + 1) / 2, ch = (h + 1) / 2;
        // Padding a picture's worth of bytes never reads: zero brightness and
        // the farthest colour.
        stride[0] = w + 11;
        stride[1] = stride[2] = cw + 13;
        planes[0].assign(static_cast<std::size_t>(stride[0]) * h, 0);
        planes[1].assign(static_cast<std::size_t>(stride[1]) * ch, 0);
        planes[2].assign(static_cast<std::size_t>(stride[2]) * ch, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                planes[0][static_cast<std::size_t>(y * stride[0] + x)] =
                    static_cast<std::uint8_t>(x < w / 2 ? c.red.y : c.green.y);
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) {
                const Yuv& yuv = x * 2 < w / 2 ? c.red : c.green;
                planes[1][static_cast<std::size_t>(y * stride[1] + x)] = static_cast<std::uint8_t>(yuv.u);
                planes[2][static_cast<std::size_t>(y * stride[2] + x)] = static_cast<std::uint8_t>(yuv.v);
            }
    }

    void into(VideoViewFrame& frame, const PlaneCase& c) const
    {
        frame.width = width;
        frame.height = height;
        frame.fullRange = c.fullRange;
        frame.highDefinition = c.highDefinition;
        for (int i = 0; i < 3; ++i) {
            frame.plane[i] = planes[i].data();
            frame.stride[i] = stride[i];
        }
    }
};

::testing::AssertionResult near(std::uint32_t c, int r, int g, int b)
{
    const int cr = static_cast<int>(c >> 24), cg = static_cast<int>((c >> 16) & 0xFF),
              cb = static_cast<int>((c >> 8) & 0xFF);
    if (std::abs(cr - r) <= 8 && std::abs(cg - g) <= 8 && std::abs(cb - b) <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << cr << "," << cg << "," << cb << " is not near " << r << "," << g << ","
                                         << b;
}

TEST(VideoPictureTest, OddSizedPaddedPlanesShowTheirColoursToTheEdges)
{
    E2D_REQUIRE_GL();
    HeadlessGLContext* gl = test::GLTestContext::get();
    const PlaneCase cases[] = {
        {"video range, standard definition", false, false, {82, 90, 240}, {145, 54, 34}},
        {"video range, high definition", false, true, {63, 102, 240}, {173, 42, 26}},
        {"full range, standard definition", true, false, {76, 85, 255}, {150, 44, 21}},
    };
    VideoViewPicture picture;
    NativeViewPainter painter;
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 37 x 21: odd width and height, U and V 19 x 11.
        const HandMadePlanes planes(37, 21, c);
        VideoViewFrame frame;
        planes.into(frame, c);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_TRUE(painter.begin(test::GLTestContext::kWidth, test::GLTestContext::kHeight));
        GLuint marker[2] = {};
        glGenTextures(2, marker);
        for (int i = 0; i < 2; ++i) {
            glActiveTexture(GL_TEXTURE1 + i);
            glBindTexture(GL_TEXTURE_2D, marker[i]);
        }
        glActiveTexture(GL_TEXTURE0);
        ASSERT_TRUE(picture.upload(frame));
        EXPECT_EQ(picture.width(), 37);
        EXPECT_EQ(picture.height(), 21);
        // Drawn four times its size at (20, 30), bottom-left origin.
        ASSERT_TRUE(picture.draw(Rect(20, 30, 148, 84)));
        for (int i = 0; i < 2; ++i) {
            GLint bound = 0;
            glActiveTexture(GL_TEXTURE1 + i);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), marker[i]) << "unit " << i + 1 << " is put back";
        }
        glActiveTexture(GL_TEXTURE0);
        painter.end();
        glDeleteTextures(2, marker);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        // Surface y counted from the top: the picture spans rows 142..225.
        auto at = [&](int x, int yUp) { return gl->readPixelRGBA(x, test::GLTestContext::kHeight - 1 - yUp); };
        for (int y : {30, 72, 113}) {
            EXPECT_TRUE(near(at(20, y), 255, 0, 0)) << "left edge at " << y;
            EXPECT_TRUE(near(at(60, y), 255, 0, 0)) << "red at " << y;
            EXPECT_TRUE(near(at(130, y), 0, 255, 0)) << "green at " << y;
            EXPECT_TRUE(near(at(167, y), 0, 255, 0)) << "right edge at " << y;
        }
        EXPECT_TRUE(near(at(168, 72), 0, 0, 255)) << "beside the picture";
        EXPECT_TRUE(near(at(60, 114), 0, 0, 255)) << "above the picture";
    }
    picture.releaseGL();
    painter.releaseGL();
}

TEST(VideoPictureTest, NothingIsDrawnBeforeAPictureOrFromAnEmptyFrame)
{
    E2D_REQUIRE_GL();
    VideoViewPicture picture;
    VideoViewFrame empty;
    EXPECT_FALSE(picture.upload(empty));
    EXPECT_FALSE(picture.hasPicture());
    EXPECT_FALSE(picture.draw(Rect(0, 0, 10, 10)));
    picture.releaseGL();
}

} // namespace
} // namespace e2d
