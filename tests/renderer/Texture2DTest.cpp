/*
 * Checks textures from the raw pixel bytes up to what is drawn. The conversion and format tests
 * call static functions without the GL fixture, while the fixture tests upload to a real context
 * and judge the result by getters, GL queries, call counts or pixels read back. Text comes from a
 * small fake rasterizer that records its arguments in globals, which the test reads after each
 * call. That test also changes static texture settings and has to put them back.
 */
#include "RendererTestSupport.h"

#include "renderer/Texture2D.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace e2d;
using e2d::test::RendererGLTest;
using PF = Texture2D::PixelFormat;

namespace {

// Runs one conversion and returns the bytes as a vector. The converter may hand back a new array
// or the input pointer itself, so the bytes are copied first and only a separate array is deleted;
// deleting the input would free memory the vector owns.
std::vector<uint8_t> convert(PF from, PF to, std::vector<uint8_t> in, PF* produced = nullptr)
{
    unsigned char* out = nullptr;
    size_t outLen = 0;
    const PF result = Texture2D::convertDataToFormat(in.data(), in.size(), from, to, &out, &outLen);
    if (produced)
        *produced = result;
    std::vector<uint8_t> bytes(out, out + outLen);
    if (out != in.data())
        delete[] out;
    return bytes;
}

std::vector<uint8_t> u16(uint16_t v)
{
    uint8_t b[2];
    std::memcpy(b, &v, 2);
    return {b[0], b[1]};
}

// Narrow channels keep their top bits: 200 gives 200 >> 3 = 25 in five bits, 200 >> 2 = 50 in six
// and 0xC in four. An alpha of 100 therefore becomes 6 in four bits and 0 in one, and a source
// without alpha counts as opaque. A8 takes the alpha of RGBA8888 (100) but the luminance of RGB888
// (151).
TEST(TextureConversion, EveryListedPairProducesTheTableValues)
{
    // One pixel per source: I8 = 200; AI88 = (200, 100); RGB888 = (255, 128, 0);
    // RGBA8888 = (255, 128, 0, 100). Luminance of (255, 128, 0) is 151.
    const std::vector<uint8_t> i8 = {200}, ai88 = {200, 100}, rgb = {255, 128, 0}, rgba = {255, 128, 0, 100};
    struct Case {
        PF from;
        PF to;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        {PF::I8, PF::RGBA8888, i8, {200, 200, 200, 255}},
        {PF::I8, PF::RGB888, i8, {200, 200, 200}},
        {PF::I8, PF::RGB565, i8, u16((25 << 11) | (50 << 5) | 25)},
        {PF::I8, PF::AI88, i8, {200, 255}},
        {PF::I8, PF::RGBA4444, i8, u16(0xCCCF)},
        {PF::I8, PF::RGB5A1, i8, u16((25 << 11) | (25 << 6) | (25 << 1) | 1)},
        {PF::AI88, PF::RGBA8888, ai88, {200, 200, 200, 100}},
        {PF::AI88, PF::RGB888, ai88, {200, 200, 200}},
        {PF::AI88, PF::RGB565, ai88, u16((25 << 11) | (50 << 5) | 25)},
        {PF::AI88, PF::A8, ai88, {100}},
        {PF::AI88, PF::I8, ai88, {200}},
        {PF::AI88, PF::RGBA4444, ai88, u16(0xCCC6)},
        {PF::AI88, PF::RGB5A1, ai88, u16((25 << 11) | (25 << 6) | (25 << 1) | 0)},
        {PF::RGB888, PF::RGBA8888, rgb, {255, 128, 0, 255}},
        {PF::RGB888, PF::RGB565, rgb, u16((31 << 11) | (32 << 5) | 0)},
        {PF::RGB888, PF::A8, rgb, {151}},
        {PF::RGB888, PF::I8, rgb, {151}},
        {PF::RGB888, PF::AI88, rgb, {151, 255}},
        {PF::RGB888, PF::RGBA4444, rgb, u16(0xF80F)},
        {PF::RGB888, PF::RGB5A1, rgb, u16((31 << 11) | (16 << 6) | (0 << 1) | 1)},
        {PF::RGBA8888, PF::RGB888, rgba, {255, 128, 0}},
        {PF::RGBA8888, PF::RGB565, rgba, u16((31 << 11) | (32 << 5) | 0)},
        {PF::RGBA8888, PF::A8, rgba, {100}},
        {PF::RGBA8888, PF::I8, rgba, {151}},
        {PF::RGBA8888, PF::AI88, rgba, {151, 100}},
        {PF::RGBA8888, PF::RGBA4444, rgba, u16(0xF806)},
        {PF::RGBA8888, PF::RGB5A1, rgba, u16((31 << 11) | (16 << 6) | (0 << 1) | 0)},
    };
    for (const auto& c : cases) {
        PF produced = PF::NONE;
        EXPECT_EQ(convert(c.from, c.to, c.in, &produced), c.out)
            << static_cast<int>(c.from) << " -> " << static_cast<int>(c.to);
        EXPECT_EQ(produced, c.to);
    }
    EXPECT_EQ(convert(PF::RGBA8888, PF::RGBA4444, {255, 128, 0, 255}), u16(0xF80F));
}

// The format returned is the source's, which is how a caller learns that nothing was converted. It
// must go by that result and not by the format it asked for.
TEST(TextureConversion, UnlistedPairsReturnTheDataUnchanged)
{
    struct Case {
        PF from;
        PF to;
    } cases[] = {
        {PF::RGB565, PF::RGBA8888}, {PF::RGBA8888, PF::AUTO},     {PF::RGBA8888, PF::RGBA8888},
        {PF::I8, PF::A8},           {PF::RGBA8888, PF::BGRA8888},
    };
    for (const auto& c : cases) {
        PF produced = PF::NONE;
        const std::vector<uint8_t> in = {1, 2, 3, 4};
        EXPECT_EQ(convert(c.from, c.to, in, &produced), in);
        EXPECT_EQ(produced, c.from);
    }
}

TEST(TextureFormats, UnpackAlignmentNamesAndBitsPerPixel)
{
    // The alignment is the largest of 1, 2, 4 and 8 that divides the row: 3 * 3 = 9 bytes gives 1,
    // 4 * 3 = 12 gives 4, 8 * 4 = 32 gives 8 and 6 gives 2. With a third argument of 2 the same
    // 32-byte row gives 1.
    EXPECT_EQ(Texture2D::unpackAlignmentFor(PF::RGB888, 3, 1), 1);
    EXPECT_EQ(Texture2D::unpackAlignmentFor(PF::RGB888, 4, 1), 4);
    EXPECT_EQ(Texture2D::unpackAlignmentFor(PF::RGBA8888, 8, 1), 8);
    EXPECT_EQ(Texture2D::unpackAlignmentFor(PF::A8, 6, 1), 2);
    EXPECT_EQ(Texture2D::unpackAlignmentFor(PF::RGBA8888, 8, 2), 1);
    // BGRA8888 is in the info map but has no name, so the string can be null and has to be checked
    // before use.
    EXPECT_EQ(Texture2D::getStringForFormat(PF::BGRA8888), nullptr);
    EXPECT_STREQ(Texture2D::getStringForFormat(PF::RGB565), "RGB565");
    EXPECT_STREQ(Texture2D::getStringForFormat(PF::ATC_INTERPOLATED_ALPHA), "ATC_INTERPOLATED_ALPHA");
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().size(), 13u);
    EXPECT_FALSE(Texture2D::getPixelFormatInfoMap().at(PF::A8).alpha);
    EXPECT_EQ(Texture2D::getPixelFormatInfoMap().at(PF::BGRA8888).format, static_cast<GLenum>(GL_BGRA_EXT));
}

using Texture2DTest = RendererGLTest;

TEST_F(Texture2DTest, ImagesUploadInTheConvertedFormat)
{
    const uint8_t pixels[4 * 4] = {255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255, 255, 128, 0, 255};
    Texture2D::ImageSource image;
    image.data = pixels;
    image.dataLen = sizeof(pixels);
    image.width = 2;
    image.height = 2;
    image.renderFormat = PF::RGBA8888;
    image.premultipliedAlpha = true;
    image.filePath = "generated.png";
    auto* texture = new Texture2D();
    texture->autorelease();
    // The 16 source bytes are converted to RGBA4444, so the texture reports 16 bits per pixel and
    // not the image's 32.
    ASSERT_TRUE(texture->initWithImage(image, PF::RGBA4444));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    EXPECT_TRUE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(texture->getPath(), "generated.png");
    EXPECT_EQ(texture->getBitsPerPixelForFormat(), 16u);
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_NE(texture->getGLProgram(), nullptr);
    EXPECT_EQ(texture->getDescription(), "<Texture2D | Name = " + std::to_string(texture->getName()) +
                                             " | Dimensions = 2 x 2 | Coordinates = (1.00, 1.00)>");

    // A 16-bit source stays as it is whatever is asked.
    const uint16_t rgb565[4] = {0xF800, 0xF800, 0xF800, 0xF800};
    // Reuses the image and the texture: width, height and path stay, and the new length is 4 * 2 =
    // 8 bytes, which fits 2 x 2 at 16 bits.
    image.data = reinterpret_cast<const unsigned char*>(rgb565);
    image.dataLen = sizeof(rgb565);
    image.renderFormat = PF::RGB565;
    ASSERT_TRUE(texture->initWithImage(image, PF::RGBA8888));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGB565);
}

TEST_F(Texture2DTest, FailuresAreReportedAndLeaveNoGLName)
{
    auto* texture = new Texture2D();
    texture->autorelease();
    const uint8_t few[3] = {1, 2, 3};
    // Too short for 2 x 2 RGBA: GL would read past the buffer.
    EXPECT_FALSE(texture->initWithData(few, sizeof(few), PF::RGBA8888, 2, 2, Size(2, 2)));
    EXPECT_FALSE(texture->initWithData(few, sizeof(few), PF::ETC, 1, 1, Size(1, 1)));
    EXPECT_FALSE(texture->initWithData(few, sizeof(few), PF::PVRTC4, 8, 8, Size(8, 8)));
    // GL itself refuses a size beyond its limit: the result says so.
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_FALSE(texture->initWithData(nullptr, 0, PF::RGBA8888, maxSize + 1, 1, Size()));
    EXPECT_EQ(texture->getName(), 0u);
    // A refused upload can leave errors queued, and they are handed out one at a time, so they are
    // drained before the next case.
    while (glGetError() != GL_NO_ERROR) {
    }

    Texture2D::ImageSource image;
    image.data = few;
    image.dataLen = sizeof(few);
    image.width = maxSize + 1;
    image.height = 1;
    image.renderFormat = PF::RGB888;
    EXPECT_FALSE(texture->initWithImage(image));
    // A vertical alignment outside 0..2 gives no text texture.
    FontDefinition definition;
    definition._vertAlignment = 3;
    EXPECT_FALSE(texture->initWithString("text", definition));
    EXPECT_FALSE(texture->initWithString("", FontDefinition()));
}

TEST_F(Texture2DTest, SamplingSwitchesTouchGLOnlyWhenTheyChangeSomething)
{
    Texture2D* texture = makeTexture(1, 1, {0x80808080}); // already switched to aliased
    // Forgets the cached binding, so that a bind made by the calls below reaches GL and is
    // counted.
    GL::invalidateStateCache();
    GLCallCounter::setEnabled(true);
    texture->setAliasTexParameters();
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 0u);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 1u);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(GLCallCounter::count(GLCall::BindTexture), 1u);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_LINEAR);
}

TEST_F(Texture2DTest, DrawAtPointShowsTheTexture)
{
    Texture2D* texture = makeTexture(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
    Mat4 scale;
    Mat4::createScale(16, 16, 1, &scale);
    renderDirector.modelView = scale;
    GL::blendFunc(GL_ONE, GL_ZERO);
    texture->drawAtPoint(Vec2(1, 1)); // covers 16..48 in both directions
    renderDirector.modelView = Mat4::IDENTITY;
    GL::enableVertexAttribs(0);
    // drawAtPoint puts v = max T at the bottom: texture row 1 is drawn low.
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(24, 24), 0x0000FFFF)) << std::hex << pixelAt(24, 24);
    // With 16 pixels to a texel, (40, 40) falls in column 1 of texture row 0, which is green, as
    // (24, 24) fell in column 0 of row 1, which is blue.
    EXPECT_TRUE(test::GLTestContext::near(pixelAt(40, 40), 0x00FF00FF)) << std::hex << pixelAt(40, 40);
}

TEST_F(Texture2DTest, NinePatchInsetsFallBackToTheTextureWide)
{
    auto* texture = new Texture2D();
    texture->autorelease();
    EXPECT_FALSE(texture->isContain9PatchInfo());
    // Only an address to serve as a key: there is no SpriteFrame behind it, so the cap inset calls
    // must not dereference it.
    auto* frame = reinterpret_cast<SpriteFrame*>(0x10);
    texture->addSpriteFrameCapInset(nullptr, Rect(1, 2, 3, 4));
    texture->addSpriteFrameCapInset(frame, Rect(5, 6, 7, 8));
    EXPECT_TRUE(texture->isContain9PatchInfo());
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame).origin.x, 5.0f);
    texture->removeSpriteFrameCapInset(frame);
    EXPECT_EQ(texture->getSpriteFrameCapInset(frame).origin.x, 1.0f);
}

} // namespace

namespace {

int g_lastTextAlignment = -1;
int g_lastTextFontSize = -1;

// Reports a 2 x 1 bitmap, one orange pixel and one clear one, whatever the text. The buffer comes
// from malloc and no pointer to it is kept here, so it belongs to the caller from then on.
bool fakeTextRasterizer(const char*, const FontDefinition& definition, int alignment, unsigned char** data, int* width,
                        int* height, bool* premultiplied)
{
    g_lastTextAlignment = alignment;
    g_lastTextFontSize = definition._fontSize;
    *width = 2;
    *height = 1;
    *premultiplied = true;
    *data = static_cast<unsigned char*>(std::malloc(8));
    const unsigned char pixels[8] = {255, 128, 0, 255, 0, 0, 0, 0};
    std::memcpy(*data, pixels, 8);
    return true;
}

TEST_F(Texture2DTest, TextTexturesPassAlignmentCodesAndFollowTheDefaultFormat)
{
    Texture2D::setTextRasterizer(&fakeTextRasterizer);
    renderDirector.contentScaleFactor = 2.0f;
    // The high digit of the code stands for the vertical setting and the low one for the
    // horizontal, each mapping 0 to 1, 1 to 3 and 2 to 2. The out-of-range horizontal value 7 is
    // treated like 2, so (7, 0) gives 0x12.
    struct Case {
        int horizontal, vertical, code;
    } cases[] = {{0, 0, 0x11}, {1, 1, 0x33}, {2, 2, 0x22}, {7, 0, 0x12}};
    for (const auto& c : cases) {
        auto* texture = new Texture2D();
        texture->autorelease();
        ASSERT_TRUE(texture->initWithString("hi", "font.ttf", 10, Size(), c.horizontal, c.vertical));
        EXPECT_EQ(g_lastTextAlignment, c.code);
        // The size of 10 is multiplied by the content scale of 2 before it reaches the rasterizer.
        EXPECT_EQ(g_lastTextFontSize, 20);
        EXPECT_EQ(texture->getPixelFormat(), PF::RGBA8888);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
    }
    Texture2D::setDefaultAlphaPixelFormat(PF::RGBA4444);
    auto* texture = new Texture2D();
    texture->autorelease();
    ASSERT_TRUE(texture->initWithString("hi", FontDefinition()));
    EXPECT_EQ(texture->getPixelFormat(), PF::RGBA4444);
    EXPECT_EQ(texture->getContentSize().width, 1.0f); // 2 pixels at scale 2
    // The default format and the rasterizer are static, so they would carry over into later tests
    // if left set.
    Texture2D::setDefaultAlphaPixelFormat(PF::AUTO);
    renderDirector.contentScaleFactor = 1.0f;
    Texture2D::setTextRasterizer(nullptr);
}

} // namespace
