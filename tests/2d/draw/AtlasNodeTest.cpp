/*
 * A small AtlasNode subclass fills in one textured quad, and the tests use it to check the base
 * class. initWithTexture derives the grid from texture and cell size, sets how many quads to draw,
 * and takes the blend rule from the texture's alpha. Arithmetic is checked through the getters and
 * the drawn cell by reading pixels back. Textures come from the fixture's cell pattern or from
 * premultipliedTexture, since the two differ in their alpha convention.
 */
#include "2d/sprites/CellTextureFixture.h"

#include "2d/draw/AtlasNode.h"
#include "renderer/TextureAtlas.h"

#include <vector>

namespace e2d {
namespace {

using test::CellTextureFixture;

// AtlasNode leaves the quads to subclasses: this one shows one chosen cell.
class OneCellAtlas : public AtlasNode {
public:
    static OneCellAtlas* make(Texture2D* texture, int itemWidth, int itemHeight, int items)
    {
        auto* node = new OneCellAtlas();
        // A node that fails to initialise is deleted directly, since it has not been given to the
        // autorelease pool. One that succeeds belongs to the pool, and a caller keeping it must
        // retain it.
        if (!node->initWithTexture(texture, itemWidth, itemHeight, items)) {
            delete node;
            return nullptr;
        }
        node->autorelease();
        return node;
    }
    // Needs a node whose init succeeded. Cell 6 in a 32 by 16 texture of 8-pixel cells is column 6
    // % 4 = 2, row 6 / 4 = 1, so left and top are 0.5, right is 0.75 and bottom is 1.
    void showCell(int cell)
    {
        Texture2D* texture = getTexture();
        const float w = static_cast<float>(texture->getPixelsWide());
        const float h = static_cast<float>(texture->getPixelsHigh());
        const float left = static_cast<float>((cell % _itemsPerRow) * _itemWidth) / w;
        const float top = static_cast<float>((cell / _itemsPerRow) * _itemHeight) / h;
        const float right = left + static_cast<float>(_itemWidth) / w;
        const float bottom = top + static_cast<float>(_itemHeight) / h;
        V3F_C4B_T2F_Quad quad{};
        // Texture rows count down from the top while node y goes up, so the lower corners take the
        // larger texture coordinate.
        quad.bl = {Vec3(0, 0, 0), Color4B(255, 255, 255, 255), Tex2F(left, bottom)};
        quad.br = {Vec3(static_cast<float>(_itemWidth), 0, 0), Color4B(255, 255, 255, 255), Tex2F(right, bottom)};
        quad.tl = {Vec3(0, static_cast<float>(_itemHeight), 0), Color4B(255, 255, 255, 255), Tex2F(left, top)};
        quad.tr = {Vec3(static_cast<float>(_itemWidth), static_cast<float>(_itemHeight), 0),
                   Color4B(255, 255, 255, 255), Tex2F(right, top)};
        // Only slot 0 is filled, so the draw count is cut to 1 to keep the remaining slots off the
        // screen.
        _textureAtlas->updateQuad(&quad, 0);
        setQuadsToDraw(1);
    }
};

Texture2D* premultipliedTexture(int width, int height)
{
    // Opaque white is the same with or without premultiplication. The buffer ends with this
    // function, so the upload has to take its bytes during initWithImage.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 255);
    Texture2D::ImageSource source;
    source.data = rgba.data();
    source.dataLen = rgba.size();
    source.width = width;
    source.height = height;
    source.renderFormat = Texture2D::PixelFormat::RGBA8888;
    source.premultipliedAlpha = true;
    auto* texture = new Texture2D();
    texture->initWithImage(source, Texture2D::PixelFormat::RGBA8888);
    texture->autorelease();
    return texture;
}

class AtlasNodeTest : public CellTextureFixture {};

TEST_F(AtlasNodeTest, GridFollowsTheTextureSizeInPointsOrPixels)
{
    Texture2D* texture = makeCellTexture(16, 8, 16, 16); // 256 x 128
    // Partial cells are dropped: 256 / 15 gives 17 and 128 / 15 gives 8. At scale 2 the texture
    // measures 128 by 64 points, so 16-point cells give 8 by 4; ignoring the scale counts pixels
    // again, 16 by 8.
    struct Case {
        float scale;
        bool ignoreScale;
        int item;
        int perRow;
        int perColumn;
    } cases[] = {
        {1.0f, false, 16, 16, 8},
        {1.0f, false, 15, 17, 8},
        {2.0f, false, 16, 8, 4},
        {2.0f, true, 16, 16, 8},
    };
    for (const Case& c : cases) {
        director->setContentScaleFactor(c.scale);
        auto* node = new OneCellAtlas();
        // Set ahead of initWithTexture, which works out the grid; that is why the node is not
        // built through make.
        node->setIgnoreContentScaleFactor(c.ignoreScale);
        ASSERT_TRUE(node->initWithTexture(texture, c.item, c.item, 4));
        EXPECT_EQ(node->getItemsPerRow(), c.perRow) << c.scale << " " << c.item;
        EXPECT_EQ(node->getItemsPerColumn(), c.perColumn) << c.scale << " " << c.item;
        EXPECT_EQ(node->getQuadsToDraw(), 4);
        node->release();
    }
    director->setContentScaleFactor(1.0f);
}

TEST_F(AtlasNodeTest, PremultipliedTexturesPremultiplyTheColourOnce)
{
    OneCellAtlas* node = OneCellAtlas::make(premultipliedTexture(16, 16), 8, 8, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(node->isOpacityModifyRGB());
    // Opacity scales the colour once: 200 * 128 / 255 is 100, and likewise 100 gives 50 and 50
    // gives 25. A second scaling would show 50 for red. getColor keeps the colour as set.
    node->setOpacity(128);
    node->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(node->getDisplayedColor(), Color3B(100, 50, 25));
    EXPECT_EQ(node->getColor(), Color3B(200, 100, 50));
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getDisplayedColor(), Color3B(200, 100, 50));

    // The cell texture is not premultiplied, so opacity leaves the colour channels alone.
    OneCellAtlas* plain = OneCellAtlas::make(makeCellTexture(2, 2, 8, 8), 8, 8, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->getBlendFunc() == BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    plain->setOpacity(128);
    plain->setColor(Color3B(200, 100, 50));
    EXPECT_EQ(plain->getDisplayedColor(), Color3B(200, 100, 50));
    // A new texture brings its own blending rule.
    plain->setTexture(premultipliedTexture(16, 16));
    EXPECT_TRUE(plain->getBlendFunc() == BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(plain->isOpacityModifyRGB());
}

TEST_F(AtlasNodeTest, DrawsTheChosenCell)
{
    OneCellAtlas* node = OneCellAtlas::make(makeCellTexture(4, 2, 8, 8), 8, 8, 2);
    ASSERT_NE(node, nullptr);
    node->showCell(6); // second row, third column
    // The 8 by 8 cell covers x 20 to 28 and y 30 to 38. (24, 34) is its middle, and (18, 34) lies
    // two pixels to its left on the black background.
    node->setPosition(Vec2(20, 30));
    drawOneFrame(node);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(24, 34), cellColor(6))) << std::hex << pixelUp(24, 34);
    EXPECT_TRUE(test::GLTestContext::near(pixelUp(18, 34), 0x000000FFu)) << std::hex << pixelUp(18, 34);
}

TEST_F(AtlasNodeTest, RefusesMissingTexturesAndEmptyCells)
{
    // A zero or negative cell size gives no usable grid. The negative count and the count of
    // 1048576 are refused too, and make turns each refusal into null.
    Texture2D* texture = makeCellTexture(2, 2, 8, 8);
    struct Case {
        Texture2D* texture;
        int width;
        int height;
        int items;
    } cases[] = {{nullptr, 8, 8, 1},  {texture, 0, 8, 1},  {texture, 8, 0, 1},
                 {texture, -8, 8, 1}, {texture, 8, 8, -1}, {texture, 8, 8, 1 << 20}};
    for (const Case& c : cases)
        EXPECT_EQ(OneCellAtlas::make(c.texture, c.width, c.height, c.items), nullptr)
            << c.width << "x" << c.height << " " << c.items;
    EXPECT_EQ(AtlasNode::create("no/such/tiles.png", 8, 8, 1), nullptr);
    OneCellAtlas* node = OneCellAtlas::make(texture, 8, 8, 2);
    ASSERT_NE(node, nullptr);
    // A request beyond the two items the node was made with is cut down to two.
    node->setQuadsToDraw(100);
    EXPECT_EQ(node->getQuadsToDraw(), 2);
}

} // namespace
} // namespace e2d
