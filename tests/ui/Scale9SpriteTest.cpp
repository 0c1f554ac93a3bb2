// Nine-slice sprites: cap insets turned into the sprite's centre rectangle
// (plain and trimmed frames), clamping, the rendering types and states,
// textures with nine-patch markers, copies, and a drawn read-back.

#include "ui/UIFixture.h"

#include "2d/core/TextureCache.h"
#include "2d/sprites/SpriteFrame.h"
#include "renderer/GLProgramState.h"
#include "ui/core/Scale9Sprite.h"

#include <cmath>
#include <limits>

namespace e2d {
namespace {

using ui::Scale9Sprite;

// Draws up small images, builds Scale9Sprite objects from them and checks how the four insets
// become the centre rectangle that the sprite slices by. writeSolid makes the image files from a
// colour function, and rectIs compares rectangles with a small tolerance. Insets are measured on
// the untrimmed image, and the right and bottom ones are what remains after the origin and size of
// the given rectangle. Most tests read the stored values without drawing; the last one starts a
// scene and probes pixels.
class Scale9SpriteTest : public test::UIFixture {
protected:
    void writeSolid(const std::string& name, int w, int h, std::uint32_t (*colour)(int x, int y))
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        // Converted to size_t before multiplying, so the product is not computed in int.
        p.data.resize(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The colour is packed as 0xRRGGBBAA. Taking it apart with shifts gives the byte
                // order R, G, B, A on any machine. Row 0 is the first row of the image.
                const std::uint32_t c = colour(x, y);
                std::uint8_t* px = p.data.data() + (size_t(y) * w + x) * 4;
                px[0] = std::uint8_t(c >> 24);
                px[1] = std::uint8_t(c >> 16);
                px[2] = std::uint8_t(c >> 8);
                px[3] = std::uint8_t(c);
            }
        writeImage(name, p);
    }

    // Returns an AssertionResult so that a failure prints the actual rectangle. The centre is
    // computed in floats, hence the tolerance; a NaN in either rectangle fails each comparison and
    // so counts as a mismatch.
    static ::testing::AssertionResult rectIs(const Rect& actual, const Rect& expected)
    {
        const float eps = 1e-3f;
        if (std::fabs(actual.origin.x - expected.origin.x) < eps &&
            std::fabs(actual.origin.y - expected.origin.y) < eps &&
            std::fabs(actual.size.width - expected.size.width) < eps &&
            std::fabs(actual.size.height - expected.size.height) < eps)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << actual.origin.x << ", " << actual.origin.y << ", "
                                             << actual.size.width << ", " << actual.size.height << ")";
    }
};

std::uint32_t white(int, int)
{
    return 0xFFFFFFFFu;
}

// Without insets the image is cut into equal thirds, 90 / 3 = 30 and 60 / 3 = 20, and the middle
// third is the centre.
TEST_F(Scale9SpriteTest, ZeroInsetsSliceInThirds)
{
    writeSolid("plain.png", 90, 60, white);
    Scale9Sprite* sprite = Scale9Sprite::create("plain.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getInsetLeft(), 30.0f);
    EXPECT_EQ(sprite->getInsetRight(), 30.0f);
    EXPECT_EQ(sprite->getInsetTop(), 20.0f);
    EXPECT_EQ(sprite->getInsetBottom(), 20.0f);
    EXPECT_TRUE(rectIs(sprite->getCapInsets(), Rect(30, 20, 30, 20)));
    EXPECT_TRUE(rectIs(sprite->getCenterRect(), Rect(30, 20, 30, 20)));
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::NINE_SLICE);
    EXPECT_TRUE(sprite->isScale9Enabled());
    EXPECT_EQ(sprite->getOriginalSize(), Size(90, 60));
}

TEST_F(Scale9SpriteTest, TrimmedFramesPlaceTheCentreThroughTheOffset)
{
    writeSolid("sheet.png", 128, 128, white);
    Texture2D* texture = director->getTextureCache()->addImage("sheet.png");
    // Untrimmed 100 x 100, trimmed to 80 x 60, offset (5, -10).
    SpriteFrame* frame =
        SpriteFrame::createWithTexture(texture, Rect(0, 0, 80, 60), false, Vec2(5, -10), Size(100, 100));
    // The insets refer to the 100 x 100 image, so the centre covers 20 to 80 on both axes. The
    // trimmed part covers x 15 to 95, as (100 - 80) / 2 + 5 = 15, and y 30 to 90 from the top, as
    // (100 - 60) / 2 + 10 = 30.
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frame, Rect(20, 20, 60, 60));
    ASSERT_NE(sprite, nullptr);
    for (float inset :
         {sprite->getInsetLeft(), sprite->getInsetRight(), sprite->getInsetTop(), sprite->getInsetBottom()})
        EXPECT_EQ(inset, 20.0f);
    // The overlap, counted from the trimmed corner: x runs from 20 - 15 = 5 to 65, and y from 0,
    // since the centre starts above the trimmed part, to 80 - 30 = 50.
    EXPECT_TRUE(rectIs(sprite->getCenterRect(), Rect(5, 0, 60, 50)));
}

// An origin outside the frame becomes 0 and an extent that does not fit becomes 1. On the 90 x 60
// image, Rect(10, 10, 200, 100) therefore leaves 90 - 10 - 1 = 79 on the right and 60 - 10 - 1 =
// 49 at the bottom.
TEST_F(Scale9SpriteTest, InsetsThatDoNotFitAreClamped)
{
    writeSolid("plain.png", 90, 60, white);
    Scale9Sprite* sprite = Scale9Sprite::create("plain.png");
    struct Case {
        const char* label;
        Rect insets;
        float left, top, right, bottom;
    };
    const Case cases[] = {
        {"origin past the frame", Rect(100, 70, 10, 10), 0, 0, 80, 50},
        {"extent past the frame", Rect(10, 10, 200, 100), 10, 10, 79, 49},
        {"negative", Rect(-5, 10, -3, 10), 0, 10, 89, 40},
    };
    for (const Case& c : cases) {
        sprite->setCapInsets(c.insets);
        EXPECT_EQ(sprite->getInsetLeft(), c.left) << c.label;
        EXPECT_EQ(sprite->getInsetTop(), c.top) << c.label;
        EXPECT_EQ(sprite->getInsetRight(), c.right) << c.label;
        EXPECT_EQ(sprite->getInsetBottom(), c.bottom) << c.label;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN is neither below 0 nor past the edge, so comparing against the range does not catch
    // it. The call is refused as a whole, and the 0 is what the last row left behind.
    sprite->setCapInsets(Rect(nan, 1, 1, 1));
    EXPECT_EQ(sprite->getInsetLeft(), 0.0f) << "non-finite insets are refused";
    sprite->setPreferredSize(Size(-10, 30));
    EXPECT_EQ(sprite->getPreferredSize(), Size(0, 30));
    // Refused as well, so the size from the line before stays; a negative side, by contrast, is
    // raised to 0.
    sprite->setPreferredSize(Size(nan, 30));
    EXPECT_EQ(sprite->getPreferredSize(), Size(0, 30));
    // A sprite without a texture takes insets without dividing by zero.
    Scale9Sprite* empty = Scale9Sprite::create();
    ASSERT_NE(empty, nullptr);
    empty->setCapInsets(Rect(1, 1, 1, 1));
    empty->setPreferredSize(Size(50, 50));
    EXPECT_EQ(empty->getDrawMode(), Sprite::DrawMode::QUAD);
}

// Follows the draw mode through the switches. SIMPLE draws one quad but still stretches it, while
// setScale9Enabled(false) also turns the stretching off.
TEST_F(Scale9SpriteTest, RenderingTypesAndInsetSetters)
{
    writeSolid("plain.png", 90, 60, white);
    Scale9Sprite* sprite = Scale9Sprite::create("plain.png");
    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::QUAD);
    EXPECT_TRUE(sprite->isStretchEnabled()) << "simple still stretches the whole image";
    sprite->setInsetLeft(10);
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::QUAD) << "stored only while simple";
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    // The inset stored while simple takes effect now: 90 - 10 - 30 = 50 wide, with the other three
    // insets still at a third.
    EXPECT_TRUE(rectIs(sprite->getCenterRect(), Rect(10, 20, 50, 20)));
    sprite->setScale9Enabled(false);
    EXPECT_FALSE(sprite->isStretchEnabled());
    EXPECT_EQ(sprite->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    sprite->setScale9Enabled(true);
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::NINE_SLICE);

    // A polygon mesh keeps its mesh but stores insets.
    Scale9Sprite* mesh = Scale9Sprite::create("plain.png");
    PolygonInfo info;
    // Even an empty PolygonInfo switches the sprite to a polygon mesh, which is all this part
    // needs.
    mesh->setPolygonInfo(info);
    ASSERT_EQ(mesh->getDrawMode(), Sprite::DrawMode::POLYGON);
    mesh->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    // The request for SIMPLE is ignored, since it would replace the mesh by a quad.
    EXPECT_EQ(mesh->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    mesh->setCapInsets(Rect(5, 5, 10, 10));
    EXPECT_EQ(mesh->getInsetLeft(), 5.0f);
    EXPECT_EQ(mesh->getDrawMode(), Sprite::DrawMode::POLYGON);
}

TEST_F(Scale9SpriteTest, NinePatchMarkersSupplyTheInsets)
{
    // 12 x 12 with a one-pixel marker border: stretchable columns 4..7
    // and rows 4..7 (image coordinates).
    writeSolid("button.9.png", 12, 12, [](int x, int y) -> std::uint32_t {
        // Opaque black pixels in the top row and left column mark the stretchable run; the rest of
        // the border is transparent. The runs start at 4, so the corner belongs to neither.
        const bool border = x == 0 || y == 0 || x == 11 || y == 11;
        if (!border)
            return 0xFFFFFFFFu;
        if ((y == 0 && x >= 4 && x <= 7) || (x == 0 && y >= 4 && y <= 7))
            return 0x000000FFu;
        return 0x00000000u;
    });
    Scale9Sprite* sprite = Scale9Sprite::create("button.9.png", Rect::ZERO, Rect(1, 1, 2, 2));
    ASSERT_NE(sprite, nullptr);
    const Rect& r = sprite->getTextureRect();
    EXPECT_NEAR(r.origin.x, 1.3f, 1e-5f);
    EXPECT_NEAR(r.origin.y, 1.3f, 1e-5f);
    // The marker border is not drawn: one pixel less on each side makes 12 into 10.
    EXPECT_EQ(r.size, Size(10, 10));
    // The marked run (columns and rows 4..7 of the file), not the insets
    // passed in.
    EXPECT_EQ(sprite->getInsetLeft(), 4.0f);
    EXPECT_EQ(sprite->getInsetTop(), 4.0f);
    // The run is 4 wide, so left 4, run 4 and right 2 add up to the inner width of 10.
    EXPECT_EQ(sprite->getInsetRight(), 2.0f);
    // Later initialisers keep them too.
    const float left = sprite->getInsetLeft();
    // Passes other insets on purpose; a left inset of 2 here would mean that they had replaced the
    // markers.
    sprite->initWithFile(Rect(2, 2, 2, 2), "button.9.png");
    EXPECT_EQ(sprite->getInsetLeft(), left);
}

// The program states are compared by pointer. This works because a lookup with the same name and
// texture returns the same object.
TEST_F(Scale9SpriteTest, StatesSwapThePrograms)
{
    writeSolid("plain.png", 90, 60, white);
    Scale9Sprite* sprite = Scale9Sprite::create("plain.png");
    GLProgramState* normal = sprite->getGLProgramState();
    sprite->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(sprite->getGLProgramState(), normal) << "the current state changes nothing";
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName("ShaderUIGrayScale", sprite->getTexture()));
    sprite->setState(Scale9Sprite::State::NORMAL);
    EXPECT_EQ(sprite->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP", sprite->getTexture()));

    // A copy takes the state value, not the program.
    sprite->setState(Scale9Sprite::State::GRAY);
    sprite->setPreferredSize(Size(120, 80));
    sprite->setCapInsets(Rect(10, 10, 70, 40));
    // The target starts without a texture or size, so what it reports afterwards came from copyTo.
    Scale9Sprite* copy = Scale9Sprite::create();
    sprite->copyTo(copy);
    EXPECT_EQ(copy->getState(), Scale9Sprite::State::GRAY);
    EXPECT_NE(copy->getGLProgramState(), sprite->getGLProgramState());
    EXPECT_EQ(copy->getPreferredSize(), Size(120, 80));
    EXPECT_EQ(copy->getInsetLeft(), 10.0f);
    // The sprite clone goes through the same copy.
    Sprite* clone = sprite->clone();
    // clone returns a plain Sprite pointer; the cast shows that the object is still a nine-slice
    // sprite.
    auto* nineClone = dynamic_cast<Scale9Sprite*>(clone);
    ASSERT_NE(nineClone, nullptr);
    EXPECT_EQ(nineClone->getInsetLeft(), 10.0f);
    EXPECT_EQ(nineClone->getContentSize(), Size(120, 80));
}

TEST_F(Scale9SpriteTest, ResizableCopyTakesNewInsets)
{
    writeSolid("plain.png", 90, 60, white);
    Scale9Sprite* sprite = Scale9Sprite::create("plain.png");
    // 5 + 80 and 5 + 50 leave 5 on the right and at the bottom, so the new insets fit the 90 x 60
    // image. The result uses the same texture object as the source.
    Scale9Sprite* resized = sprite->resizableSpriteWithCapInsets(Rect(5, 5, 80, 50));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->getInsetLeft(), 5.0f);
    EXPECT_EQ(resized->getTexture(), sprite->getTexture());
    EXPECT_EQ(resized->getOriginalSize(), Size(90, 60));
}

TEST_F(Scale9SpriteTest, DrawnSliceKeepsItsCorners)
{
    // 30 x 30 in 10-texel bands: red corners, green edges, blue centre.
    writeSolid("bands.png", 30, 30, [](int x, int y) -> std::uint32_t {
        const bool edgeX = x < 10 || x >= 20;
        const bool edgeY = y < 10 || y >= 20;
        if (edgeX && edgeY)
            return 0xFF0000FFu;
        if (edgeX || edgeY)
            return 0x00FF00FFu;
        return 0x0000FFFFu;
    });
    runScene();
    // The insets match the bands, so each of the nine slices has a single colour.
    Scale9Sprite* sprite = Scale9Sprite::create(Rect(10, 10, 10, 10), "bands.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(20, 20));
    // The sprite covers x 20 to 220 and y 20 to 120. Its corners keep their 10 pixels, so the
    // centre runs from 30 to 210 and from 30 to 110.
    sprite->setPreferredSize(Size(200, 100));
    scene->addChild(sprite);
    runFrames(1);
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    // The corner probes lie 5 pixels inside, away from the filtered band borders. (40, 40) tells
    // slicing from plain stretching: a stretched image would show texel (3, 6) there, counted from
    // that corner, which is red instead of blue. The last two lie outside the sprite and must be
    // background.
    const Probe probes[] = {
        {25, 25, 0xFF0000FFu},  {215, 115, 0xFF0000FFu}, {25, 115, 0xFF0000FFu}, {215, 25, 0xFF0000FFu},
        {120, 25, 0x00FF00FFu}, {25, 70, 0x00FF00FFu},   {120, 70, 0x0000FFFFu}, {40, 40, 0x0000FFFFu},
        {10, 10, 0x000000FFu},  {225, 125, 0x000000FFu},
    };
    for (const Probe& p : probes) {
        const std::uint32_t actual = colourAt(p.x, p.y);
        EXPECT_TRUE(test::GLTestContext::near(actual, p.colour, 4))
            << "(" << p.x << ", " << p.y << ") is " << std::hex << actual;
    }
}

} // namespace
} // namespace e2d
