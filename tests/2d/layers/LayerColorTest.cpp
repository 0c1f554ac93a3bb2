// Colour, linear-gradient and radial-gradient layers: their corner data and
// what they leave in the frame buffer.

#include "2d/core/DirectorFixture.h"

#include "2d/core/Scene.h"
#include "2d/layers/LayerColor.h"
#include "2d/layers/LayerGradient.h"
#include "2d/layers/LayerRadialGradient.h"
#include "renderer/Renderer.h"

#include <cmath>

namespace e2d {
namespace {

using test::GLTestContext;

class LayerColorTest : public test::DirectorFixture {
protected:
    void SetUp() override
    {
        test::DirectorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // Draws the node alone in a new scene for one frame; later changes to the node need another
    // runFrames before they can be read back.
    void show(Node* node)
    {
        Scene* scene = Scene::create();
        scene->addChild(node);
        director->runWithScene(scene);
        runFrames(1);
    }

    // GL y (from the bottom) to the read-back row (from the top).
    std::uint32_t at(int x, int glY) { return pixel(x, GLTestContext::kHeight - 1 - glY); }
};

::testing::AssertionResult colorNear(const Color4F& actual, const Color4F& expected)
{
    // One step of a colour byte is 1 / 255, about 0.0039, so this tolerance absorbs float rounding
    // but still tells neighbouring byte values apart.
    const float eps = 1e-4f;
    if (std::fabs(actual.r - expected.r) < eps && std::fabs(actual.g - expected.g) < eps &&
        std::fabs(actual.b - expected.b) < eps && std::fabs(actual.a - expected.a) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
                                         << ") vs (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
                                         << expected.a << ")";
}

::testing::AssertionResult pixelNear(std::uint32_t actual, std::uint32_t expected, int tolerance = 3)
{
    // Read-back bytes depend on how the GPU rounds, so the tolerance counts in byte steps and
    // callers widen it for blended colours.
    if (GLTestContext::near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << actual << " vs " << expected;
}

TEST_F(LayerColorTest, DefaultsAndResizing)
{
    LayerColor* layer = LayerColor::create();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    // A layer made without a colour is fully transparent black, so it shows nothing until it is
    // given an opacity.
    EXPECT_EQ(layer->getDisplayedOpacity(), 0);
    EXPECT_EQ(layer->getDisplayedColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
    ASSERT_NE(layer->getGLProgram(), nullptr);

    LayerColor* sized = LayerColor::create(Color4B(1, 2, 3, 4), 480, 320);
    sized->changeWidth(100);
    // Corner order is bottom left, bottom right, top left, top right, and the gradient tests below
    // use the same indices. Changing the width keeps the height of 320.
    const Vec2 expected[4] = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 320), Vec2(100, 320)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sized->getSquareVertices()[i], expected[i]) << i;
    sized->changeHeight(10);
    EXPECT_EQ(sized->getContentSize(), Size(100, 10));
    sized->changeWidthAndHeight(7, 8);
    EXPECT_EQ(sized->getSquareVertices()[3], Vec2(7, 8));
    EXPECT_TRUE(colorNear(sized->getSquareColors()[2], Color4F(1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 4 / 255.0f)));
}

TEST_F(LayerColorTest, ParentOpacityCascadesIntoTheCorners)
{
    Node* parent = Node::create();
    // Without this switch the parent's opacity would stay its own and not reach the layer.
    parent->setCascadeOpacityEnabled(true);
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
    parent->addChild(layer);
    // 51 / 255 is 0.2, which multiplies the layer's full opacity. The corners must follow at once,
    // as no frame is drawn.
    parent->setOpacity(51);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(colorNear(layer->getSquareColors()[i], Color4F(1, 1, 1, 0.2f))) << i;
}

TEST_F(LayerColorTest, FillsItsRectangleOnly)
{
    // Placed at (20, 30), the rectangle spans x 20 to 120 and y 30 to 80; the probes lie just
    // inside two opposite corners and just outside three sides.
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100, 50);
    layer->setPosition(20, 30);
    show(layer);
    EXPECT_TRUE(pixelNear(at(21, 31), 0xFF0000FF));
    EXPECT_TRUE(pixelNear(at(118, 78), 0xFF0000FF));
    EXPECT_TRUE(pixelNear(at(19, 31), 0x000000FF));
    EXPECT_TRUE(pixelNear(at(121, 31), 0x000000FF));
    EXPECT_TRUE(pixelNear(at(50, 81), 0x000000FF));
    // Queued corners are in view space.
    EXPECT_EQ(layer->getTransformedVertices()[3].x, 120.0f);
    EXPECT_GT(director->getRenderer()->getDrawnBatches(), 0);

    // Half-transparent green over the red: blended with source alpha.
    layer->setColor(Color3B(0, 255, 0));
    layer->setOpacity(128);
    // The frame is cleared again first, so the layer blends with opaque black. Green becomes 255 *
    // 128 / 255 = 128, or 0x80, and alpha 0.75 * 255 = 191, or 0xBF.
    runFrames(1);
    // Alpha blends too: 0.5 * 0.5 + 1 * 0.5.
    EXPECT_TRUE(pixelNear(at(50, 50), 0x008000BF, 4)) << "blended over the black clear";
}

TEST_F(LayerColorTest, GradientCornersFollowTheVector)
{
    struct Case {
        Vec2 vector;
        bool compressed;
        float startWeight[4]; // share of the start colour at each corner
    };
    // The square root of 2 scales the uncompressed cases. A vertical vector gives the bottom
    // corners (1.414 - 1) / 2.828 = 0.146 of the start colour and the top ones 0.854, so neither
    // end is pure. A diagonal gives 1, 0.5, 0.5 and 0 with or without compression.
    const float k = 1.4142135f;
    const Case cases[] = {
        {Vec2(0, -1), true, {0, 0, 1, 1}},      // bottom end, top start
        {Vec2(1, 0), true, {1, 0, 1, 0}},       // start on the left
        {Vec2(1, 1), true, {1, 0.5f, 0.5f, 0}}, // a diagonal reaches the corners
        {Vec2(1, 1), false, {(k + k) / (2 * k), 0.5f, 0.5f, 0}},
        {Vec2(0, -1), false, {(k - 1) / (2 * k), (k - 1) / (2 * k), (k + 1) / (2 * k), (k + 1) / (2 * k)}},
    };
    for (const Case& c : cases) {
        LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255), c.vector);
        // Changing the mode must recompute the corners straight away, since they are read without
        // drawing.
        layer->setCompressedInterpolation(c.compressed);
        for (int i = 0; i < 4; ++i) {
            const float w = c.startWeight[i];
            // Start is pure red and end pure blue, so the red channel is the start weight itself
            // and blue the remainder.
            EXPECT_TRUE(colorNear(layer->getSquareColors()[i], Color4F(w, 0, 1 - w, 1)))
                << "vector " << c.vector.x << "," << c.vector.y << " corner " << i;
        }
    }
}

TEST_F(LayerColorTest, GradientOpacitiesAndAZeroVector)
{
    LayerGradient* layer = LayerGradient::create(Color4B(10, 20, 30, 128), Color4B(0, 0, 0, 0));
    // The alphas passed to create become the start and end opacities; the node's own opacity is
    // separate and stays full.
    EXPECT_EQ(layer->getOpacity(), 255);
    EXPECT_EQ(layer->getStartOpacity(), 128);
    EXPECT_EQ(layer->getEndOpacity(), 0);
    EXPECT_EQ(layer->getStartColor(), Color3B(10, 20, 30));
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
    // Top corners carry the start alpha times the node's opacity.
    EXPECT_TRUE(colorNear(layer->getSquareColors()[2], Color4F(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 128 / 255.0f)));
    // The node's opacity scales the corner alpha: 128 / 255 times 0 is 0.
    layer->setOpacity(0);
    EXPECT_FLOAT_EQ(layer->getSquareColors()[2].a, 0.0f);
    // Full opacity is put back because the zero vector case below expects an alpha of 1.
    layer->setOpacity(255);

    // A zero vector draws the plain displayed colour; start and end opacity
    // play no part.
    layer->setVector(Vec2(0, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(colorNear(layer->getSquareColors()[i], Color4F(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1))) << i;

    LayerGradient* plain = LayerGradient::create();
    EXPECT_EQ(plain->getVector(), Vec2(0, -1));
    EXPECT_TRUE(plain->isCompressedInterpolation());
    EXPECT_EQ(plain->getEndColor(), Color3B(0, 0, 0));
}

TEST_F(LayerColorTest, GradientDrawsBothEndsAndTheMiddle)
{
    LayerGradient* layer = LayerGradient::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255));
    show(layer);
    // Start (red) at the top, end (blue) at the bottom, a blend in between.
    EXPECT_TRUE(pixelNear(at(128, 255), 0xFF0000FF, 3));
    EXPECT_TRUE(pixelNear(at(128, 0), 0x0000FFFF, 3));
    // Row 128 has its centre at 128.5 / 256, about half way up, so red and blue are each near 128,
    // or 0x80.
    EXPECT_TRUE(pixelNear(at(128, 128), 0x800080FF, 4)) << "the middle";
}

TEST_F(LayerColorTest, RadialGradientCentreEdgeAndOutside)
{
    LayerRadialGradient* layer =
        LayerRadialGradient::create(Color4B(255, 255, 0, 255), Color4B(0, 0, 255, 255), 100.0f, Vec2(128, 128), 0.0f);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    show(layer);
    EXPECT_TRUE(pixelNear(at(128, 128), 0xFFFF00FF, 4)) << "centre";
    // The point is 50 from the centre with a radius of 100, so yellow and blue mix equally and
    // every channel comes to about 128.
    EXPECT_TRUE(pixelNear(at(178, 128), 0x808080FF, 5)) << "half way";
    // At a distance of 98 only 2 percent of yellow is left: about 5 in red and green, and 250, or
    // 0xFA, in blue.
    EXPECT_TRUE(pixelNear(at(226, 128), 0x0505FAFF, 6)) << "near the rim";
    // This corner is about 178 from the centre, beyond the radius, so the clear colour remains.
    EXPECT_TRUE(pixelNear(at(2, 2), 0x000000FF)) << "outside the radius";

    // The expand factor keeps the start colour out to that share of the radius.
    layer->setExpand(0.6f);
    runFrames(1);
    EXPECT_TRUE(pixelNear(at(178, 128), 0xFFFF00FF, 4));
}

TEST_F(LayerColorTest, RadialGradientColourSetters)
{
    LayerRadialGradient* layer = LayerRadialGradient::create();
    EXPECT_EQ(layer->getStartColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    layer->setStartOpacity(0);
    EXPECT_EQ(layer->getStartOpacity(), 0);
    // The rendering colour is a float copy of the byte colour, so each setter has to keep both in
    // step.
    EXPECT_FLOAT_EQ(layer->getStartColorForRendering().a, 0.0f);
    layer->setStartColor(Color3B(255, 0, 0)); // three bytes make it opaque again
    EXPECT_EQ(layer->getStartColor(), Color4B(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(layer->getStartColorForRendering().a, 1.0f);
    // The four-byte form does carry alpha: 51 / 255 is 0.2 and 102 / 255 is 0.4.
    layer->setEndColor(Color4B(0, 51, 0, 102));
    EXPECT_EQ(layer->getEndColor3B(), Color3B(0, 51, 0));
    EXPECT_TRUE(colorNear(layer->getEndColorForRendering(), Color4F(0, 0.2f, 0, 0.4f)));
    layer->setEndOpacity(255);
    EXPECT_EQ(layer->getEndOpacity(), 255);
    // The node's colour has no say.
    layer->setColor(Color3B(1, 2, 3));
    EXPECT_EQ(layer->getStartColor3B(), Color3B(255, 0, 0));
}

} // namespace
} // namespace e2d
