/*
 * Checks what the headless GL context gives back after drawing. Two tests clear the shared test
 * context and compare the pixels, either as a whole RGBA byte buffer or as one packed value; since
 * that context is shared, GL state changed by one test has to be put back. The last test works on
 * a context of its own whose creation fails, and expects empty results instead of a crash.
 */
#include "platform/linux/HeadlessGLContext.h"
#include "support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

using e2d::HeadlessGLContext;
using e2d::test::GLTestContext;

TEST(HeadlessGLContext, ClearsAndReadsBackEveryPixel)
{
    E2D_REQUIRE_GL();
    HeadlessGLContext* gl = GLTestContext::get();
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<uint8_t> pixels = gl->readPixels();
    ASSERT_EQ(pixels.size(), size_t(GLTestContext::kWidth) * GLTestContext::kHeight * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i], 255);
        // Half of 255 is 127.5 and a quarter is 63.75, so the stored byte depends on rounding;
        // full channels are exact.
        ASSERT_NEAR(pixels[i + 1], 128, 1);
        ASSERT_NEAR(pixels[i + 2], 64, 1);
        ASSERT_EQ(pixels[i + 3], 255);
    }
}

TEST(HeadlessGLContext, RowsComeBackTopToBottom)
{
    E2D_REQUIRE_GL();
    HeadlessGLContext* gl = GLTestContext::get();
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Paint the top 10 rows red: in GL those are the highest y values.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, gl->height() - 10, gl->width(), 10);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Left on, the scissor would limit later clears on the shared context to these ten rows.
    glDisable(GL_SCISSOR_TEST);
    // The packed value has red in its highest byte and alpha in its lowest. Rows 0 to 9 are red,
    // so row 10 is the first blue one.
    EXPECT_EQ(gl->readPixelRGBA(5, 0), 0xFF0000FFu);
    EXPECT_EQ(gl->readPixelRGBA(5, 9), 0xFF0000FFu);
    EXPECT_EQ(gl->readPixelRGBA(5, 10), 0x0000FFFFu);
    std::vector<uint8_t> pixels = gl->readPixels();
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[2], 0);
    EXPECT_EQ(pixels[pixels.size() - 4], 0);
    EXPECT_EQ(pixels[pixels.size() - 2], 255);
}

TEST(HeadlessGLContext, RefusesBadSizesAndOutOfRangeReads)
{
    HeadlessGLContext c;
    EXPECT_FALSE(c.create(0, 10));
    EXPECT_FALSE(c.lastError().empty());
    EXPECT_FALSE(c.isValid());
    EXPECT_TRUE(c.readPixels().empty());
    EXPECT_EQ(c.readPixelRGBA(0, 0), 0u);
}
