/*
 * Covers GL views and surfaces that draw without a window. One test clears a headless view and
 * reads its pixels back, one draws the slanted triangle at several sample counts and counts the
 * blended pixels, and one expects window creation to fail when no display is named. The first two
 * make another context current, so they end by turning back to the shared one.
 */
#include "EdgeDrawing.h"
#include "ScopedEnv.h"
#include "support/GLTestContext.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/GLViewImpl.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace e2d {
namespace {

TEST(HeadlessGLViewTest, DrawsIntoItsOwnPbufferAndReadsItBack)
{
    E2D_REQUIRE_GL();
    GLViewImpl* view = GLViewImpl::createHeadless("headless", 64, 32);
    ASSERT_NE(view, nullptr);
    // The reference taken here keeps the view alive until release() below; clearing the pool then
    // drops what the pool still holds before the next test.
    view->retain();
    EXPECT_TRUE(view->isOpenGLReady());
    EXPECT_FALSE(view->hasDisplayRefresh());
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 64);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 32);
    ASSERT_TRUE(view->makeContextCurrent());
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto pixels = view->getSurface()->readPixels();
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[3], 255);
    view->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Other tests of this program draw on the shared context.
    test::GLTestContext::get();
}

TEST(HeadlessGLViewTest, MultisamplingCountBlendsEdgePixelsOfTheHeadlessSurface)
{
    E2D_REQUIRE_GL();
    struct Case {
        int samples;
        bool blended;
    };
    // Counts of 0 and 1 both mean a plain frame buffer; only 4 is expected to blend.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{4, true}}) {
        GLContextAttrs attrs{8, 8, 8, 8, 24, 8, c.samples};
        std::string error;
        std::unique_ptr<GLSurface> surface = GLSurface::createHeadless(64, 64, attrs, &error);
        ASSERT_NE(surface, nullptr) << error;
        EXPECT_EQ(surface->getSamples() > 1, c.blended) << c.samples;
        // The helper draws into whatever is bound, and nothing is made current here, so the test
        // relies on createHeadless() leaving the new surface current.
        ASSERT_TRUE(test::drawSlantedTriangle(64, 64));
        int blended = test::blendedEdgePixels(surface->readPixels(), 64, 64);
        // The exact number depends on where the driver puts its samples, so only a lower bound is
        // checked; a plain surface must give exactly none.
        if (c.blended)
            EXPECT_GT(blended, 20) << c.samples;
        else
            EXPECT_EQ(blended, 0) << c.samples;
        // A swap resolves too, and drawing goes on into the samples.
        surface->swapBuffers();
        // Nothing is drawn again before this read, so an equal count shows that the picture
        // survived the swap.
        EXPECT_EQ(test::blendedEdgePixels(surface->readPixels(), 64, 64), blended) << c.samples;
    }
    // Other tests of this program draw on the shared context.
    test::GLTestContext::get()->makeCurrent();
}

TEST(HeadlessGLViewTest, NoWindowWithoutADisplay)
{
    // Also under a virtual X server: the view asks the environment.
    test::ScopedEnv noX("DISPLAY", nullptr);
    // Either variable could lead to a display, so both are overridden until the test ends.
    test::ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    EXPECT_EQ(GLViewImpl::createWithRect("window", Rect(0, 0, 64, 64)), nullptr);
}

} // namespace
} // namespace e2d
