/*
 * Draws into render textures and reads the pixels back from an image, a saved file or the window.
 * Commands recorded by begin(), clear() and end() take effect when the renderer runs, so the tests
 * call render() or run a frame before they look at pixels, call counts or the path a save callback
 * received. The renderer, the call counter and the FileUtils instance are shared state, and the
 * tests that change the last two reset them at the end.
 */
#include "2d/core/DirectorFixture.h"
#include "support/TempTree.h"

#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/draw/RenderTexture.h"
#include "2d/sprites/Sprite.h"
#include "base/GLCalls.h"
#include "fixtures/ImageFixtures.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"
#include "renderer/images/Image.h"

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
        // Four bytes a pixel are assumed. In an image 32 wide, pixel (31, 15) starts at byte (15 *
        // 32 + 31) * 4 = 2044. The cast makes the whole product a size_t.
        const unsigned char* p = image->getData() + (static_cast<std::size_t>(y) * image->getWidth() + x) * 4;
        // Each byte is widened before its shift, because 255 << 24 does not fit a signed int.
        // Bytes 255, 0, 0, 255 become 0xFF0000FF.
        return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
    }
};

TEST_F(RenderTextureTest, ARedClearReadsBackRed)
{
    RenderTexture* rt = RenderTexture::create(32, 16);
    ASSERT_NE(rt, nullptr);
    // No depth format was asked for, so there is no depth buffer.
    EXPECT_EQ(rt->getDepthRenderBuffer(), 0u);
    rt->beginWithClear(1.0f, 0.0f, 0.0f, 1.0f);
    rt->end();
    // Nothing happened yet: the clear is a queued command.
    director->getRenderer()->render();
    // The caller owns the returned image and releases it below.
    Image* image = rt->newImage(true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 32);
    EXPECT_EQ(image->getHeight(), 16);
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 0, 0), 0xFF0000FFu)) << std::hex << imagePixel(image, 0, 0);
    // The corner opposite to (0, 0), so the clear has to reach across the whole texture.
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 31, 15), 0xFF0000FFu));
    image->release();
}

TEST_F(RenderTextureTest, TheCallCounterSeesItsClearAndFrameBufferSwitches)
{
    RenderTexture* rt = RenderTexture::create(32, 16);
    ASSERT_NE(rt, nullptr);
    // Reset after the texture is created, so the calls that set it up are not counted.
    GLCallCounter::reset();
    GLCallCounter::setEnabled(true);
    rt->beginWithClear(0.0f, 1.0f, 0.0f, 1.0f);
    rt->end();
    director->getRenderer()->render();
    // Counting stops before the checks and the fixture's teardown can add calls of their own.
    GLCallCounter::setEnabled(false);
    EXPECT_EQ(GLCallCounter::count(GLCall::BindFramebuffer), 2u); // in, and back out
    EXPECT_EQ(GLCallCounter::count(GLCall::Viewport), 2u);
    EXPECT_EQ(GLCallCounter::count(GLCall::Clear), 1u);
    EXPECT_EQ(GLCallCounter::count(GLCall::ClearColor), 2u); // the colour, then the previous one again
    GLCallCounter::reset();
}

TEST_F(RenderTextureTest, DepthStencilFormatsAndRefusedSizes)
{
    RenderTexture* both = RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, 0x88F0);
    ASSERT_NE(both, nullptr);
    // With a depth format given, the buffer name is nonzero, unlike for the plain texture in the
    // first test.
    EXPECT_NE(both->getDepthRenderBuffer(), 0u);
    RenderTexture* depth = RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, GL_DEPTH_COMPONENT16);
    ASSERT_NE(depth, nullptr);
    // A colour format in the depth attachment leaves the frame buffer incomplete.
    EXPECT_EQ(RenderTexture::create(8, 8, Texture2D::PixelFormat::RGBA8888, GL_RGBA4), nullptr);
    EXPECT_EQ(RenderTexture::create(0, 8), nullptr);
    EXPECT_EQ(RenderTexture::create(8, -1), nullptr);
    // 1 << 20 is 1048576 pixels wide. The height of 8 is accepted above, so it is the width that
    // is refused.
    EXPECT_EQ(RenderTexture::create(1 << 20, 8), nullptr);
}

TEST_F(RenderTextureTest, SaveToFileReportsTheOutcomeAndStaysInTheWritablePath)
{
    test::TempTree tree;
    // This instance outlives the test, so the path is set again at the end and does not go on
    // naming the temporary tree.
    FileUtils::getInstance()->setWritablePath(tree.path(""));
    RenderTexture* rt = RenderTexture::create(4, 4);
    ASSERT_NE(rt, nullptr);
    // Paths that climb out, absolute paths and an empty name are turned down at once through the
    // return value, with no render needed.
    EXPECT_FALSE(rt->saveToFile("../escape.png"));
    EXPECT_FALSE(rt->saveToFile("/tmp/absolute.png"));
    EXPECT_FALSE(rt->saveToFile(""));
    std::string written = "unset";
    rt->clear(0.0f, 1.0f, 0.0f, 1.0f);
    // True means the save was accepted; whether the file was written is known only from the
    // callback, after render(). The upper-case extension is accepted too.
    ASSERT_TRUE(rt->saveToFile("shot.PNG", true, [&](RenderTexture*, const std::string& path) { written = path; }));
    director->getRenderer()->render();
    EXPECT_EQ(written, tree.path("shot.PNG"));
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageFile(tree.path("shot.PNG")));
    EXPECT_TRUE(test::GLTestContext::near(imagePixel(image, 1, 1), 0x00FF00FFu));
    image->release();
    // A folder that cannot be written: the callback hears of the failure.
    ASSERT_TRUE(
        rt->saveToFile("missing/dir/shot.png", true, [&](RenderTexture*, const std::string& path) { written = path; }));
    director->getRenderer()->render();
    // The variable still held the path of the first shot, so its change shows that the callback
    // ran again.
    EXPECT_EQ(written, "");
    FileUtils::getInstance()->setWritablePath("");
}

TEST_F(RenderTextureTest, ItsSpriteShowsTheTextureUpright)
{
    RenderTexture* rt = RenderTexture::create(64, 64);
    ASSERT_NE(rt, nullptr);
    Sprite* shown = rt->getSprite();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getParent(), rt);
    EXPECT_EQ(shown->getTexture(), rt->getTexture());
    EXPECT_TRUE(shown->isFlippedY());
    // The texture already holds colours multiplied by alpha, so the sprite must not multiply them
    // a second time when it is drawn.
    EXPECT_EQ(shown->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(shown->isOpacityModifyRGB());

    // Top half red, bottom half green (rows from the top).
    test::TempTree tree;
    fixtures::Pixels p;
    p.width = 2;
    p.height = 2;
    p.channels = 4;
    p.data = {255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
    const fixtures::Bytes png = fixtures::png(p);
    tree.write("halves.png", std::string(png.begin(), png.end()));
    Sprite* source = Sprite::create(tree.path("halves.png"));
    ASSERT_NE(source, nullptr);
    source->setAnchorPoint(Vec2::ZERO);
    // Two pixels times 32 make 64, so with its anchor at the corner the picture fills the texture
    // exactly.
    source->setScale(32.0f);
    rt->begin();
    source->visit();
    rt->end();
    // The texture is filled here, before its node joins a scene, so the frame below only has to
    // show it.
    director->getRenderer()->render();

    Scene* scene = Scene::create();
    director->setClearColor(Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    // The 64-point sprite is centred here and spans 96 to 160 on both axes. The samples at 104 and
    // 152 therefore fall well inside the upper and the lower half.
    rt->setPosition(Vec2(128, 128));
    scene->addChild(rt);
    runFrames(1);
    // pixel() counts y from the top: red must stay above green on screen.
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 104), 0xFF0000FFu)) << std::hex << pixel(128, 104);
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, 152), 0x00FF00FFu)) << std::hex << pixel(128, 152);

    // Replacing the sprite keeps the child list as it was.
    Sprite* other = Sprite::create();
    rt->setSprite(other);
    EXPECT_EQ(rt->getSprite(), other);
    // One child means that the old sprite was taken out when the new one went in.
    EXPECT_EQ(rt->getChildrenCount(), 1u);
}

} // namespace
} // namespace e2d
