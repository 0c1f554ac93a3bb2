// A text texture drawn with the device's system fonts, on screen and read
// back: what reaches the screen is exactly the bitmap the device drew.

#include "RendererTestSupport.h"

#include "platform/Device.h"
#include "renderer/Texture2D.h"

#include <vector>

using namespace e2d;
using e2d::test::RendererGLTest;

namespace {

using Texture2DTextTest = RendererGLTest;

TEST_F(Texture2DTextTest, ATextureMadeFromAStringShowsTheDeviceBitmap)
{
    FontDefinition definition;
    definition._fontName = "DejaVu Sans";
    definition._fontSize = 32;
    definition._alignment = 0;
    definition._fontFillColor = Color3B(255, 200, 0);

    int width = 0, height = 0;
    bool premultiplied = false;
    Data expected = Device::getTextureDataForText("Text!", definition, 0x11, width, height, premultiplied);
    ASSERT_FALSE(expected.isNull());

    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithString("Text!", definition));
    EXPECT_EQ(texture->getPixelsWide(), width);
    EXPECT_EQ(texture->getPixelsHigh(), height);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    ASSERT_LT(width, 200);
    ASSERT_LT(height, 200);

    // One texel to one pixel, copied as is.
    texture->setAliasTexParameters();
    GL::blendFunc(GL_ONE, GL_ZERO);
    const int x0 = 10, y0 = 20; // bottom left, GL counting
    texture->drawAtPoint(Vec2(static_cast<float>(x0), static_cast<float>(y0)));
    GL::enableVertexAttribs(0);

    const unsigned char* bitmap = expected.getBytes();
    int mismatches = 0, inked = 0;
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned char* p = bitmap + (static_cast<size_t>(row) * width + col) * 4;
            const uint32_t want = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
            // Bitmap row 0 is the top of the text.
            const uint32_t got = pixelAt(x0 + col, y0 + height - 1 - row);
            if (p[3])
                ++inked;
            if (!test::GLTestContext::near(got, want) && ++mismatches <= 5)
                ADD_FAILURE() << "texel (" << col << ", " << row << ") is " << std::hex << got << ", expected " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(inked, 100);
    // Nothing outside the texture.
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(x0 + width + 5, y0 + height / 2), 0x000000FF));
}

} // namespace
