/*
 * Clears render textures and reads the pixels back, from an image or from a saved file. Drawing
 * goes through the director's renderer queue, so the tests call render() before they look at
 * pixels, files or callback results. Creation is checked too, with sizes and formats that must
 * yield null.
 */
#include "DirectorFixture.h"
#include "support/TempTree.h"

#include "2d/RenderTexture.h"
#include "platform/FileUtils.h"
#include "renderer/Image.h"
#include "renderer/Renderer.h"

#include <string>
#include <sys/stat.h>

namespace e2d {
namespace {

using test::DirectorFixture;

class RenderTextureTest : public DirectorFixture {
protected:
    // The pixel at (x, y) of an image, rows top to bottom, as 0xRRGGBBAA.
    static std::uint32_t imagePixel(Image* image, int x, int y)
    {
        // Four bytes per pixel without row padding: in a 32 x 16 image, (31, 15) is pixel 511 and
        // starts at byte 2044.
        const unsigned char* p = image->getData() + (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }
};

TEST_F(RenderTextureTest, ARedClearReadsBackRed)
{
    RenderTexture* rt = RenderTexture::create(32, 16);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getDepthRenderBuffer(), 0u);
    rt->beginWithClear(1.0f, 0.0f, 0.0f, 1.0f);
    rt->end();
    // Nothing happened yet: the clear is a queued command.
    director->getRenderer()->render();
    Image* image = rt->newImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 16);
    // The two opposite corners show that the clear covered the whole surface.
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 0, 0), 0xFF0000FFu)) << std::hex << imagePixel(image, 0, 0);
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 31, 15), 0xFF0000FFu));
    image->release();
}

TEST_F(RenderTextureTest, DepthStencilFormatsAndRefusedSizes)
{
    RenderTexture* both = RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, 0x88F0);
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both->getDepthRenderBuffer(), 0u);
    RenderTexture* depth = RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, GL_DEPTH_COMPONENT16);
    ASSERT_NE(depth, nullptr);
    // A colour format in the depth attachment leaves the frame buffer incomplete.
    EXPECT_EQ(RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, GL_RGBA4), nullptr);
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    EXPECT_EQ(RenderTexture::create(8, -1), nullptr);
    // A positive size can be refused as well when it is far too large.
    EXPECT_EQ(RenderTexture::create(1 << 20, 8), nullptr);
}

TEST_F(RenderTextureTest, SaveToFileReportsTheOutcomeAndStaysInTheWritablePath)
{
    test::TempTree tree;
    FileUtils::getInstance()->setWritablePath(tree.path(""));
    RenderTexture* rt = RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    // A path that climbs out of the folder, an absolute one and an empty one are refused at the
    // call, before anything is queued.
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
    EXPECT_FALSE(rt->saveToFile("/tmp/absolute.png"));
    EXPECT_FALSE(rt->saveToFile(""));
    // Differs from both a path and the empty string, so a callback that never ran would show.
    std::string written = "unset";
    rt->clear(0.0f, 1.0f, 0.0f, 1.0f);
    ASSERT_TRUE(rt->saveToFile("shot.PNG", true, [&](RenderTexture*, const std::string& path) { written = path; }));
    director->getRenderer()->render();
    EXPECT_EQ(written, tree.path("shot.PNG"));
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(tree.path("shot.PNG")));
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 1, 1), 0x00FF00FFu));
    image->release();
    // A folder that cannot be written: the callback hears of the failure.
    ASSERT_TRUE(rt->saveToFile("missing/dir/shot.png", true, [&](RenderTexture*, const std::string& path) { written = path; }));
    // The call above was accepted because only the name is judged there; the failed write shows up
    // here, as an empty path that replaces the one left by the first save.
    director->getRenderer()->render();
    EXPECT_EQ(written, "");
    // FileUtils is shared, so the redirected path must not outlast this test.
    FileUtils::getInstance()->setWritablePath("");
}

} // namespace
} // namespace e2d
