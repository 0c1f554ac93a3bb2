/*
 * Checks sprites on two levels: the values they hold, such as quad corners, texture coordinates,
 * meshes and hit tests, and the pixels a drawn frame leaves behind. Drawing tests call runScene
 * first, add sprites to the scene, run a frame and then read the surface, so a read shows just the
 * changes made before the last runFrames. Some draw one picture by two routes through the engine
 * and require identical bytes. The images are small and flat-coloured, so that expected texels and
 * positions can be worked out by hand.
 */
#include "2d/sprites/SpriteFixture.h"

#include "2d/core/ModelViewStack.h"
#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"
#include "support/LogCapture.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::SpriteFixture;

class SpriteTest : public SpriteFixture {
protected:
    // The atlas is 16 x 16 texels in four 8 x 8 cells: red top left, green top right, blue bottom
    // left, white bottom right. The colours and coordinates expected below rest on this.
    Texture2D* atlas() { return director->getTextureCache()->addImage("atlas.png"); }

    // A w x h image whose pixels come from colourAt(x, y), y from the top.
    template <typename F> void writeColours(const std::string& name, int w, int h, F colourAt)
    {
        fixtures::Pixels p;
        p.width = w;
        p.height = h;
        p.channels = 4;
        p.data.resize(std::size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A colour is written as 0xRRGGBBAA, so 0xFF0000FF is opaque red: the top byte
                // goes to px[0] and the lowest, the alpha, to px[3].
                const std::uint32_t c = colourAt(x, y);
                std::uint8_t* px = p.data.data() + (std::size_t(y) * w + x) * 4;
                px[0] = std::uint8_t(c >> 24);
                px[1] = std::uint8_t(c >> 16);
                px[2] = std::uint8_t(c >> 8);
                px[3] = std::uint8_t(c);
            }
        writeImage(name, p);
    }

    // The opaque black clear colour is part of the checks: background reads as 0x000000FF, and a
    // pixel with a non-zero red, green or blue byte has been drawn.
    Scene* runScene()
    {
        Scene* scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        return scene;
    }
};

TEST_F(SpriteTest, AnEmptySpriteShowsTheWhiteTexture)
{
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    EXPECT_EQ(sprite->getTexture(), director->getTextureCache()->getTextureForKey(Sprite::kWhiteTextureKey));
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 2);
    // The sprite has a texture to draw with but covers no area, so its rectangle and size are zero
    // despite the 2 pixel wide image.
    EXPECT_EQ(sprite->getTextureRect(), Rect::ZERO);
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
    EXPECT_EQ(sprite->getDescription(), "Sprite");

    test::LogCapture logCapture;
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    // Stopped before the other refusals below, so that the single line expected belongs to this
    // one call.
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    ASSERT_EQ(lines.size(), 1u) << "one line names the missing file";
    EXPECT_NE(lines[0].find("\"missing.png\""), std::string::npos) << lines[0];
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    Sprite* fromFile = Sprite::create("atlas.png");
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getContentSize(), Size(16, 16));
    EXPECT_EQ(fromFile->getResourceName(), "atlas.png");
    // A frame name the cache does not hold leaves the sprite unchanged.
    fromFile->setSpriteFrame("unknown");
    EXPECT_EQ(fromFile->getTextureRect(), Rect(0, 0, 16, 16));
}

// A frame name the cache does not hold: no sprite, and one line naming it.
TEST_F(SpriteTest, AMissingFrameNameIsLoggedOncePerCall)
{
    // The same refusal is reached through the factory, which returns null, and through init on an
    // existing sprite, which returns false.
    const struct {
        const char* name;
        bool throughInit;
        const char* logged;
    } cases[] = {
        {"hero_idle.png", false, "sprite frame \"hero_idle.png\" refused"},
        {"hero_walk.png", true, "sprite frame \"hero_walk.png\" refused"},
        {"", false, "an empty sprite frame name refused"},
        {"", true, "an empty sprite frame name refused"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the count of one line cannot include a line from the
        // case before.
        test::LogCapture logCapture;
        if (c.throughInit) {
            Sprite* sprite = Sprite::create();
            ASSERT_NE(sprite, nullptr);
            EXPECT_FALSE(sprite->initWithSpriteFrameName(c.name));
        } else {
            EXPECT_EQ(Sprite::createWithSpriteFrameName(c.name), nullptr);
        }
        logCapture.stop();
        const std::vector<std::string> lines = logCapture.lines();
        ASSERT_EQ(lines.size(), 1u) << c.logged;
        EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
    }
}

// The texture coordinates of the four corners and the position of the bottom left one; the top
// right position follows from it.
struct QuadCase {
    bool flipX;
    bool flipY;
    Tex2F bl, br, tl, tr;
    Vec2 blPos;
};

TEST_F(SpriteTest, ARotatedTrimmedFrameFillsTheQuad)
{
    // Stored rotated at (8, 0): it covers 8 x 6 texels of the sheet.
    SpriteFrame* frame = SpriteFrame::createWithTexture(atlas(), Rect(8, 0, 6, 8), true, Vec2(1, -1), Size(10, 12));
    // The 6 x 8 frame lies turned in the sheet, so u runs from 8 / 16 = 0.5 to 1 and v from 0 to 6
    // / 16 = 0.375, and going up the sprite means going along u. The trimmed part is centred and
    // then offset: x is (10 - 6) / 2 + 1 = 3 and y is (12 - 8) / 2 - 1 = 1. Flipping negates the
    // offset, giving x 2 - 1 = 1 or y 2 + 1 = 3.
    const std::vector<QuadCase> cases = {
        {false, false, {0.5f, 0.0f}, {0.5f, 0.375f}, {1.0f, 0.0f}, {1.0f, 0.375f}, Vec2(3, 1)},
        // Mirroring left-right runs along v in the sheet, and the offset mirrors.
        {true, false, {0.5f, 0.375f}, {0.5f, 0.0f}, {1.0f, 0.375f}, {1.0f, 0.0f}, Vec2(1, 1)},
        {false, true, {1.0f, 0.0f}, {1.0f, 0.375f}, {0.5f, 0.0f}, {0.5f, 0.375f}, Vec2(3, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        // A new sprite for each case, so that a flip does not carry over; the frame itself is
        // shared.
        Sprite* sprite = Sprite::createWithSpriteFrame(frame);
        ASSERT_NE(sprite, nullptr);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.bl.u);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, c.bl.v);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, c.br.u);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, c.br.v);
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, c.tl.u);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, c.tl.v);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.tr.u);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, c.tr.v);
        EXPECT_FLOAT_EQ(q.bl.vertices.x, c.blPos.x);
        EXPECT_FLOAT_EQ(q.bl.vertices.y, c.blPos.y);
        // The quad has the upright size, 6 x 8, although the texels are stored turned.
        EXPECT_FLOAT_EQ(q.tr.vertices.x, c.blPos.x + 6);
        EXPECT_FLOAT_EQ(q.tr.vertices.y, c.blPos.y + 8);
        // The content size is the untrimmed original and is not affected by the offset or the
        // flips.
        EXPECT_EQ(sprite->getContentSize(), Size(10, 12));
    }
}

TEST_F(SpriteTest, ContentSizeStretchesTheQuadAndFramesRoundTrip)
{
    Sprite* sprite = Sprite::createWithTexture(atlas());
    sprite->setContentSize(Size(32, 8));
    // The atlas is 16 x 16, so 32 / 16 = 2 across and 8 / 16 = 0.5 down.
    EXPECT_EQ(sprite->getStretchScale(), Vec2(2.0f, 0.5f));
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x, 32.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.y, 8.0f);

    // Built from a texture: each ask makes a new frame that is displayed.
    SpriteFrame* a = sprite->getSpriteFrame();
    SpriteFrame* b = sprite->getSpriteFrame();
    EXPECT_NE(a, b);
    // Since each ask gives another object, a frame cannot be recognised by its pointer; what it
    // shows has to match. The next check has the same texture but a smaller rectangle and must
    // fail.
    EXPECT_TRUE(sprite->isFrameDisplayed(a));
    EXPECT_FALSE(sprite->isFrameDisplayed(SpriteFrame::createWithTexture(atlas(), Rect(0, 0, 8, 8))));

    // A meshed frame, then a plain one: the plain one must not draw the old mesh.
    SpriteFrame* meshed = SpriteFrame::createWithTexture(atlas(), Rect(0, 0, 8, 8));
    // Borrows the sprite's current geometry. What matters is that the frame has a mesh, not what
    // shape it is.
    PolygonInfo mesh = sprite->getPolygonInfo();
    meshed->setPolygonInfo(mesh);
    sprite->setSpriteFrame(meshed);
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::POLYGON);
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(atlas(), Rect(8, 8, 8, 8)));
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::QUAD);
    // In quad mode the triangles must point back into the sprite's own quad. The cast works on the
    // quad as consecutive vertices of this type, so its address is that of its first vertex.
    EXPECT_EQ(sprite->getPolygonInfo().getTriangles().verts, reinterpret_cast<const V3F_C4B_T2F*>(&sprite->getQuad()));
}

TEST_F(SpriteTest, MeshedFramesDrawTheirMeshAndMirrorIt)
{
    // One triangle over half of the frame, with the corners (0,0), (8,0) and (0,8); a plain quad
    // would have four vertices.
    const std::string entry = str("spriteSize", "{8,8}") + str("spriteSourceSize", "{8,8}") +
                              str("textureRect", "{{0,0},{8,8}}") + str("vertices", "0 0 8 0 0 8") +
                              str("verticesUV", "0 0 8 0 0 8") + str("triangles", "0 1 2");
    writePlist("mesh.plist", dict("frames", dict("tri", entry)) + metadata(3));
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("mesh.plist");
    Sprite* sprite = Sprite::createWithSpriteFrameName("tri");
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->getDrawMode(), Sprite::DrawMode::POLYGON);
    const auto& mesh = sprite->getPolygonInfo().getTriangles();
    ASSERT_EQ(mesh.vertCount, 3);
    EXPECT_FLOAT_EQ(mesh.verts[1].vertices.x, 8.0f);
    sprite->setFlippedX(true);
    // Mirrored within the 8 wide frame, x becomes 8 - 8 = 0. The triangles are fetched again
    // instead of being read through the earlier reference, so the check does not depend on the old
    // storage.
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().getTriangles().verts[1].vertices.x, 0.0f);
    sprite->setOpacityModifyRGB(false);
    sprite->setColor(Color3B(10, 20, 30));
    // The tint has to reach the mesh vertices as well as the quad; its green part, 20, is looked
    // for on the last vertex.
    EXPECT_EQ(sprite->getPolygonInfo().getTriangles().verts[2].colors.g, 20);

    // A file name and a rectangle without any triangles are enough: the sprite is still in polygon
    // mode and takes its size from the rectangle.
    PolygonInfo info;
    info.setFilename("atlas.png");
    info.setRect(Rect(0, 0, 12, 6));
    Sprite* fromInfo = Sprite::create(info);
    ASSERT_NE(fromInfo, nullptr);
    EXPECT_EQ(fromInfo->getDrawMode(), Sprite::DrawMode::POLYGON);
    EXPECT_EQ(fromInfo->getContentSize(), Size(12, 6));
    info.setFilename("missing.png");
    EXPECT_EQ(Sprite::create(info), nullptr);
}

TEST_F(SpriteTest, CloneCopiesSpriteChildrenOnly)
{
    Sprite* sprite = Sprite::createWithTexture(atlas(), Rect(0, 0, 8, 8));
    sprite->setPosition(Vec2(5, 6));
    sprite->setTag(7);
    sprite->addChild(Sprite::createWithTexture(atlas()));
    sprite->addChild(Sprite::createWithTexture(atlas()));
    // The one child that is not a sprite; with it there are three children, of which the clone
    // gets two.
    sprite->addChild(Node::create());
    Sprite* copy = sprite->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getChildrenCount(), 2u);
    EXPECT_EQ(copy->getPosition(), Vec2(5, 6));
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getTextureRect(), Rect(0, 0, 8, 8));
}

TEST_F(SpriteTest, ADrawnSpriteReadsBackItsCellsAndMirrors)
{
    Scene* scene = runScene();
    Sprite* sprite = Sprite::createWithTexture(atlas());
    // Scaled by 4, the 16 x 16 atlas covers 96 to 160 in both directions and its cells meet at
    // 128. So 110 and 146 fall well inside a cell, away from the edges, and 60 lies on the
    // background.
    sprite->setPosition(Vec2(128, 128));
    sprite->setScale(4.0f);
    scene->addChild(sprite);
    runFrames(1);
    EXPECT_TRUE(sprite->isInView());
    // pixel() counts y from the top, like the image.
    EXPECT_TRUE(test::GLTestContext::near(pixel(110, 110), 0xFF0000FFu)) << std::hex << pixel(110, 110);
    EXPECT_TRUE(test::GLTestContext::near(pixel(146, 110), 0x00FF00FFu)) << std::hex << pixel(146, 110);
    EXPECT_TRUE(test::GLTestContext::near(pixel(110, 146), 0x0000FFFFu)) << std::hex << pixel(110, 146);
    EXPECT_TRUE(test::GLTestContext::near(pixel(146, 146), 0xFFFFFFFFu)) << std::hex << pixel(146, 146);
    EXPECT_TRUE(test::GLTestContext::near(pixel(60, 60), 0x000000FFu)) << std::hex << pixel(60, 60);

    // Mirroring swaps the columns: green moves to the top left and blue to the bottom right. It
    // shows only after another frame is drawn.
    sprite->setFlippedX(true);
    runFrames(1);
    EXPECT_TRUE(test::GLTestContext::near(pixel(110, 110), 0x00FF00FFu)) << std::hex << pixel(110, 110);
    EXPECT_TRUE(test::GLTestContext::near(pixel(146, 146), 0x0000FFFFu)) << std::hex << pixel(146, 146);

    // Far off screen it is culled and draws nothing.
    sprite->setPosition(Vec2(-1000, -1000));
    runFrames(1);
    EXPECT_FALSE(sprite->isInView());
    // The same spot held green a frame ago, so black here shows that the sprite is gone from the
    // picture.
    EXPECT_TRUE(test::GLTestContext::near(pixel(110, 110), 0x000000FFu)) << std::hex << pixel(110, 110);
}

TEST_F(SpriteTest, NeverRotatedSpritesDrawLikeSpritesTurnedBackToZero)
{
    // A sprite never rotated takes the short transform path; one turned and
    // turned back (its rotation holds a negative zero) the full one. Under a
    // parent at the origin the model-view is the sprite's own transform,
    // under a moved parent the product. Every case must draw the same frame
    // both ways, and draw something where its centre lands.
    Scene* scene = runScene();
    const struct Case {
        const char* label;
        // Here at is the place on the surface where the anchor lands, not a position within the
        // parent.
        Vec2 scale, anchor, parentAt, at;
    } cases[] = {
        {"plain, centred", Vec2(4, 4), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(128, 128)},
        {"stretched, anchored off centre", Vec2(3, 5), Vec2(1.0f, 0.25f), Vec2(0, 0), Vec2(100, 90)},
        {"mirrored", Vec2(-4, 2), Vec2(0.5f, 0.0f), Vec2(0, 0), Vec2(60, 200)},
        {"under a moved parent", Vec2(4, 4), Vec2(0.5f, 0.5f), Vec2(30, -20), Vec2(150, 140)},
        {"straddling the left edge", Vec2(4, 4), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(2, 128)},
        {"straddling the top edge", Vec2(4, 4), Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(128, 254)},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> frames[2];
        Mat4 transforms[2];
        for (int turned = 0; turned < 2; ++turned) {
            Node* parent = Node::create();
            parent->setPosition(c.parentAt);
            Sprite* sprite = Sprite::createWithTexture(atlas());
            sprite->setScale(c.scale.x, c.scale.y);
            sprite->setAnchorPoint(c.anchor);
            // Takes the parent's position out again so that the anchor lands on at either way:
            // (150, 140) under a parent at (30, -20) needs the local position (120, 160).
            sprite->setPosition(c.at - c.parentAt);
            if (turned) {
                sprite->setRotation(30.0f);
                sprite->setRotation(0.0f);
            }
            parent->addChild(sprite);
            scene->addChild(parent);
            runFrames(1);
            frames[turned] = test::GLTestContext::get()->readPixels();
            transforms[turned] = sprite->getNodeToParentTransform();
            // Each pass must start from an empty scene, or the second picture would contain both
            // sprites.
            scene->removeChild(parent, true);
        }
        EXPECT_TRUE(transforms[0] == transforms[1]) << c.label;
        // Byte for byte over the whole surface, without a tolerance: one pixel of difference along
        // an edge fails.
        EXPECT_TRUE(frames[0] == frames[1]) << c.label;
        // The quad's centre (the atlas is 16 x 16), clamped to the surface:
        // the straddling cases probe their inside half.
        const float cx = c.at.x + (0.5f - c.anchor.x) * 16.0f * c.scale.x;
        // For the stretched case the centre is x = 100 + (0.5 - 1) * 16 * 3 = 76 and y = 90 + (0.5
        // - 0.25) * 16 * 5 = 110.
        const float cy = c.at.y + (0.5f - c.anchor.y) * 16.0f * c.scale.y;
        const int x = std::min(255, std::max(0, int(cx)));
        // World y grows upwards while the rows read back start at the top, so a centre at y 110 is
        // row 255 - 110 = 145. The clamp keeps the index inside the buffer.
        const int y = std::min(255, std::max(0, 255 - int(cy)));
        const int centre = (y * 256 + x) * 4;
        // Asserted before the buffer is indexed; the arithmetic above assumes 256 x 256 pixels of
        // four bytes.
        ASSERT_EQ(frames[0].size(), std::size_t(256 * 256 * 4)) << c.label;
        // Guards against two equal but empty pictures. Alpha is left out of the sum because the
        // background is opaque too.
        EXPECT_GT(frames[0][centre] + frames[0][centre + 1] + frames[0][centre + 2], 0) << c.label;
    }
}

// A sprite class of its own takes the visit every node takes (push, draw,
// pop); a plain Sprite that is a leaf takes its own shorter one.
class NodeVisitedSprite : public Sprite {
public:
    // Hides the factory of the base class, which would build a plain Sprite. The class changes no
    // behaviour; its different type is the whole point.
    static NodeVisitedSprite* createWithTexture(Texture2D* texture)
    {
        auto* sprite = new NodeVisitedSprite();
        if (!sprite->initWithTexture(texture)) {
            // Deleted directly, because the object has not been handed to the autorelease pool
            // yet.
            delete sprite;
            return nullptr;
        }
        // The caller gets a pool reference, so the sprite has to be given a parent, or retained,
        // before the pool is next drained.
        sprite->autorelease();
        return sprite;
    }
};

TEST_F(SpriteTest, LeafSpritesDrawLikeSpritesVisitedAsNodes)
{
    // Every case is drawn twice with the plain Sprite and twice with the
    // derived class (a second frame after a change, or unchanged): the
    // frames, the model-view and the culling verdict must match, and the
    // model-view stack must end each frame as deep as it began.
    Scene* scene = runScene();
    using Setup = void (*)(Node * parent, Sprite * sprite, Sprite * neighbour);
    // The setup runs before the nodes join the scene, the change after the first frame has been
    // drawn and read. The lambdas capture nothing, which is what lets them convert to plain
    // function pointers.
    const struct Case {
        const char* label;
        Setup setup;
        Setup change; // before the second frame; null leaves all as it was
        bool drawn;   // whether the first frame draws the sprite
    } cases[] = {
        {"plain", [](Node*, Sprite*, Sprite*) {}, nullptr, true},
        {"moved between frames", [](Node*, Sprite*, Sprite*) {},
         [](Node*, Sprite* s, Sprite*) { s->setPosition(Vec2(90, 170)); }, true},
        {"rotated and scaled", [](Node*, Sprite* s, Sprite*) { s->setRotation(30.0f), s->setScale(3.0f, 2.0f); },
         [](Node*, Sprite* s, Sprite*) { s->setRotation(-75.0f); }, true},
        {"skewed, anchored off centre",
         [](Node*, Sprite* s, Sprite*) { s->setSkewX(20.0f), s->setSkewY(-10.0f), s->setAnchorPoint(Vec2(1, 0.25f)); },
         nullptr, true},
        {"mirrored", [](Node*, Sprite* s, Sprite*) { s->setScale(-4.0f, 2.0f), s->setAnchorPoint(Vec2(0.5f, 0)); },
         nullptr, true},
        {"under a moved, turned, scaled parent",
         [](Node* p, Sprite*, Sprite*) { p->setPosition(Vec2(30, -20)), p->setRotation(15.0f), p->setScale(1.5f); },
         [](Node* p, Sprite*, Sprite*) { p->setPosition(Vec2(10, 5)); }, true},
        {"normalized position",
         [](Node* p, Sprite* s, Sprite*) {
             // A normalized position is a fraction of the parent's size, so the parent needs one:
             // (0.25, 0.75) of 256 x 256 is (64, 192), and the later (0.6, 0.4) is (153.6, 102.4).
             p->setContentSize(Size(256, 256));
             s->setPositionNormalized(Vec2(0.25f, 0.75f));
         },
         [](Node*, Sprite* s, Sprite*) { s->setPositionNormalized(Vec2(0.6f, 0.4f)); }, true},
        {"additional transform",
         [](Node*, Sprite* s, Sprite*) {
             // A turn of half a radian put on top of the sprite's own transform, not stored as its
             // rotation.
             Mat4 turn;
             Mat4::createRotationZ(0.5f, &turn);
             s->setAdditionalTransform(turn);
         },
         nullptr, true},
        {"tinted, half transparent, over a neighbour",
         [](Node*, Sprite* s, Sprite* n) {
             // The neighbour starts hidden, so a case that wants it in the picture has to show it.
             // Half opacity lets the blending with what lies behind count as well.
             s->setColor(Color3B(255, 128, 0)), s->setOpacity(128);
             n->setVisible(true);
         },
         nullptr, true},
        {"under its neighbour by global order",
         [](Node*, Sprite* s, Sprite* n) { s->setGlobalZOrder(1.0f), n->setGlobalZOrder(2.0f), n->setVisible(true); },
         [](Node*, Sprite* s, Sprite*) { s->setGlobalZOrder(3.0f); }, true},
        {"with a child", [](Node*, Sprite* s, Sprite*) { s->addChild(Sprite::createWithTexture(s->getTexture())); },
         nullptr, true},
        {"straddling the left edge", [](Node*, Sprite* s, Sprite*) { s->setPosition(Vec2(2, 128)); }, nullptr, true},
        {"culled, then moved into view", [](Node*, Sprite* s, Sprite*) { s->setPosition(Vec2(-500, 128)); },
         [](Node*, Sprite* s, Sprite*) { s->setPosition(Vec2(60, 60)); }, false},
        {"not for the default camera", [](Node*, Sprite* s, Sprite*) { s->setCameraMask(2); },
         [](Node*, Sprite* s, Sprite*) { s->setCameraMask(3); }, false},
        {"invisible", [](Node*, Sprite* s, Sprite*) { s->setVisible(false); },
         [](Node*, Sprite* s, Sprite*) { s->setVisible(true); }, false},
    };
    for (const Case& c : cases) {
        // Indexed by class first (0 plain, 1 derived) and then by frame.
        std::vector<std::uint8_t> frames[2][2];
        Mat4 modelViews[2][2];
        bool inView[2][2] = {};
        for (int derived = 0; derived < 2; ++derived) {
            Node* parent = Node::create();
            Sprite* sprite =
                derived ? NodeVisitedSprite::createWithTexture(atlas()) : Sprite::createWithTexture(atlas());
            ASSERT_NE(sprite, nullptr);
            sprite->setPosition(Vec2(128, 128));
            sprite->setScale(4.0f);
            Sprite* neighbour = Sprite::createWithTexture(atlas());
            // Covers 108 to 172 by 88 to 152 and so overlaps a sprite left at its default place,
            // 96 to 160 both ways. The quarter turn puts different colours on top of each other,
            // so a wrong drawing order changes pixels.
            neighbour->setPosition(Vec2(140, 120));
            neighbour->setScale(4.0f);
            neighbour->setRotation(90.0f);
            neighbour->setVisible(false);
            // Runs after the defaults are set so that a case can override any of them.
            c.setup(parent, sprite, neighbour);
            parent->addChild(sprite);
            parent->addChild(neighbour);
            scene->addChild(parent);
            for (int frame = 0; frame < 2; ++frame) {
                if (frame == 1 && c.change)
                    c.change(parent, sprite, neighbour);
                // Taken before the frame: a push without its pop, or a pop too many, shows as a
                // difference afterwards.
                const std::size_t depth = ModelViewStack::depth();
                runFrames(1);
                EXPECT_EQ(ModelViewStack::depth(), depth) << c.label;
                frames[derived][frame] = test::GLTestContext::get()->readPixels();
                // Read while the sprite is still in the scene, right after the frame that set it.
                modelViews[derived][frame] = sprite->getModelViewTransform();
                inView[derived][frame] = sprite->isInView();
            }
            scene->removeChild(parent, true);
        }
        // Both frames are compared, since state kept from the first one could make the second go
        // wrong after a change.
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_TRUE(frames[0][frame] == frames[1][frame]) << c.label << ", frame " << frame;
            EXPECT_TRUE(modelViews[0][frame] == modelViews[1][frame]) << c.label << ", frame " << frame;
            EXPECT_EQ(inView[0][frame], inView[1][frame]) << c.label << ", frame " << frame;
        }
        // Something was drawn where the case draws: the frame is not all
        // the clear colour.
        const std::vector<std::uint8_t>& first = frames[0][0];
        bool painted = false;
        // Looks at red, green and blue and skips the alpha, which the clear colour already sets to
        // full.
        for (std::size_t i = 0; i + 3 < first.size(); i += 4)
            painted = painted || first[i] || first[i + 1] || first[i + 2];
        // Equal pictures prove little if both are empty by mistake. The cases that start culled,
        // masked out or invisible keep the neighbour hidden, so there the first frame has to be
        // fully black.
        EXPECT_EQ(painted, c.drawn) << c.label;
    }
}

TEST_F(SpriteTest, UntintedSpritesDrawTheSamePixelsAsTintedOnesWould)
{
    // Sprites of one texture, untinted and at full opacity, draw without the
    // colour (their vertices are all opaque white); anything else keeps the
    // colour program or its own. Two sprites side by side, both in one run
    // unless a case gives one a program of its own; each case reads back
    // a cell of each image and which program drew last.
    Scene* scene = runScene();
    // Fetched to compare program names after the draw; the test does not set it on a sprite.
    GLProgram* colourProgram = GLProgramCache::getInstance()->getGLProgram(
        GLProgramCache::nameForType(GLProgramCache::kTypePositionTextureColor_noMVP));
    ASSERT_NE(colourProgram, nullptr);
    // Multiplies the ordinary result by u_tint, so its use shows in the pixels. The vertex shader
    // applies the projection alone, which means that the vertices must arrive already transformed.
    GLProgram* greenProgram = GLProgram::createWithByteArrays(
        "attribute vec4 a_position;\nattribute vec2 a_texCoord;\nattribute vec4 a_color;\n"
        "varying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
        "void main() { gl_Position = CC_PMatrix * a_position; v_texCoord = a_texCoord; v_colour = a_color; }\n",
        "uniform vec4 u_tint;\nvarying vec2 v_texCoord;\nvarying vec4 v_colour;\n"
        "void main() { gl_FragColor = v_colour * u_tint * texture2D(CC_Texture0, v_texCoord); }\n");
    ASSERT_NE(greenProgram, nullptr);
    greenProgram->retain(); // the frames drain the autorelease pool
    using Setup = void (*)(Sprite * left, Sprite * right, GLProgram * green);
    enum class Last { UNTINTED, COLOUR, OWN };
    // The expected colours are the cell times the tint, over black. The tint (255, 128, 0) turns
    // white into FF8000 and leaves red as it is; (0, 255, 255) turns red into black. An opacity of
    // 128 brings 255 down to 128, which is 80 in hex.
    const struct Case {
        const char* label;
        Setup setup;
        // The white and the red cell of each sprite (left, right).
        std::uint32_t leftWhite, leftRed, rightWhite, rightRed;
        Last last; // the program that drew the right-hand sprite
    } cases[] = {
        {"white", [](Sprite*, Sprite*, GLProgram*) {}, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, Last::UNTINTED},
        {"tinted",
         [](Sprite* l, Sprite* r, GLProgram*) { l->setColor(Color3B(255, 128, 0)), r->setColor(Color3B(0, 255, 255)); },
         0xFF8000FF, 0xFF0000FF, 0x00FFFFFF, 0x000000FF, Last::COLOUR},
        {"half opacity", [](Sprite* l, Sprite* r, GLProgram*) { l->setOpacity(128), r->setOpacity(128); }, 0x808080FF,
         0x800000FF, 0x808080FF, 0x800000FF, Last::COLOUR},
        {"mixed run: one white, one tinted", [](Sprite*, Sprite* r, GLProgram*) { r->setColor(Color3B(255, 128, 0)); },
         0xFFFFFFFF, 0xFF0000FF, 0xFF8000FF, 0xFF0000FF, Last::COLOUR},
        {"white again after a tint",
         [](Sprite* l, Sprite*, GLProgram*) {
             // A colour that was set and then taken back must count as no tint: what matters is
             // the colour at the time of drawing.
             l->setColor(Color3B(255, 128, 0));
             l->setColor(Color3B::WHITE);
         },
         0xFFFFFFFF, 0xFF0000FF, 0xFFFFFFFF, 0xFF0000FF, Last::UNTINTED},
        {"a program of its own, untinted",
         [](Sprite*, Sprite* r, GLProgram* green) {
             GLProgramState* state = GLProgramState::create(green);
             // Keeps only green, so the white cell turns green and the red one black.
             state->setUniformVec4("u_tint", Vec4(0, 1, 0, 1));
             r->setGLProgramState(state);
         },
         0xFFFFFFFF, 0xFF0000FF, 0x00FF00FF, 0x000000FF, Last::OWN},
    };
    for (const Case& c : cases) {
        Sprite* left = Sprite::createWithTexture(atlas());
        Sprite* right = Sprite::createWithTexture(atlas());
        ASSERT_TRUE(left && right);
        // 64 x 64 each; the atlas's white cell is its bottom right, red its
        // top left.
        left->setPosition(Vec2(64, 128));
        // At scale 4 the sprites cover x from 32 to 96 and from 160 to 224, both from 96 to 160 in
        // y. They do not overlap, and each probe below sits in the middle of a 32 pixel cell: the
        // left white one spans 64 to 96 by 128 to 160, with its middle at (80, 144).
        right->setPosition(Vec2(192, 128));
        left->setScale(4.0f);
        right->setScale(4.0f);
        c.setup(left, right, greenProgram);
        scene->addChild(left);
        // Added after the left one so that it is drawn last; the program query below depends on
        // this order.
        scene->addChild(right);
        runFrames(1);
        // pixel() counts y from the top.
        const struct {
            int x, y;
            std::uint32_t expected;
            const char* what;
        } reads[] = {{80, 144, c.leftWhite, "left white cell"},
                     {48, 112, c.leftRed, "left red cell"},
                     {208, 144, c.rightWhite, "right white cell"},
                     {176, 112, c.rightRed, "right red cell"}};
        for (const auto& read : reads)
            EXPECT_TRUE(test::GLTestContext::near(pixel(read.x, read.y), read.expected))
                << c.label << ", " << read.what << ": " << std::hex << pixel(read.x, read.y);
        GLint current = 0;
        // The program of the last draw call is still bound once the frame is over, so the query
        // tells which one drew the right-hand sprite.
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        const auto program = static_cast<GLuint>(current);
        switch (c.last) {
        case Last::UNTINTED:
            // The untinted program is not looked up by name; it is enough that neither of the two
            // known programs was in use.
            EXPECT_NE(program, colourProgram->getProgram()) << c.label;
            EXPECT_NE(program, greenProgram->getProgram()) << c.label;
            break;
        case Last::COLOUR:
            EXPECT_EQ(program, colourProgram->getProgram()) << c.label;
            break;
        case Last::OWN:
            EXPECT_EQ(program, greenProgram->getProgram()) << c.label;
            break;
        }
        // Both go before the next case, whose sprites take the same places.
        scene->removeChild(left, true);
        scene->removeChild(right, true);
    }
    // Pairs with the retain made after the program was built.
    greenProgram->release();
}

TEST_F(SpriteTest, NineSliceKeepsBordersAndStretchesTheCentre)
{
    writeColours("wide.png", 128, 64, [](int, int) { return 0xFFFFFFFFu; });
    Sprite* sprite = Sprite::createWithTexture(director->getTextureCache()->addImage("wide.png"), Rect(0, 0, 100, 40));
    // In pixels of the 100 x 40 rectangle the centre is (25, 10, 50, 20), which leaves borders of
    // 25 left and right and 10 above and below.
    sprite->setCenterRectNormalized(Rect(0.25f, 0.25f, 0.5f, 0.5f));
    ASSERT_EQ(sprite->getDrawMode(), Sprite::DrawMode::NINE_SLICE);
    sprite->setContentSize(Size(200, 40));
    // Only the centre stretches: of the 200, the borders keep 50, and the remaining 150 over the
    // centre's 50 gives 3.
    EXPECT_FLOAT_EQ(sprite->getStretchScale().x, 3.0f);
    const auto& mesh = sprite->getPolygonInfo().getTriangles();
    // A grid of 4 x 4 vertices makes nine cells of two triangles each, 9 * 6 = 54 indices.
    ASSERT_EQ(mesh.vertCount, 16);
    ASSERT_EQ(mesh.indexCount, 54);
    // The inner columns keep the border width from either side: 25 and 200 - 25 = 175. The height
    // is unchanged, so the rows stay at 10 and 30.
    const float xs[4] = {0, 25, 175, 200};
    const float ys[4] = {0, 10, 30, 40};
    for (int i = 0; i < 16; ++i) {
        // The vertices run row by row from the bottom, so i % 4 is the column and i / 4 the row;
        // vertex 6 is expected at (175, 10).
        EXPECT_FLOAT_EQ(mesh.verts[i].vertices.x, xs[i % 4]) << i;
        EXPECT_FLOAT_EQ(mesh.verts[i].vertices.y, ys[i / 4]) << i;
    }
    // Mirrored: the grid still runs left to right, the right border's texels now first.
    sprite->setFlippedX(true);
    const auto& flipped = sprite->getPolygonInfo().getTriangles();
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(flipped.verts[i].vertices.x, xs[i]) << i;
    // The first column now shows the right end of the rectangle, texel 100 of an image 128 wide.
    EXPECT_FLOAT_EQ(flipped.verts[0].texCoords.u, 100.0f / 128.0f);
    // Narrower than both borders: each border gets half.
    sprite->setFlippedX(false);
    // The borders together want 50 but have 30, so they meet at 15 and the centre column has no
    // width left.
    sprite->setContentSize(Size(30, 40));
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().getTriangles().verts[1].vertices.x, 15.0f);
    EXPECT_FLOAT_EQ(sprite->getPolygonInfo().getTriangles().verts[3].vertices.x, 30.0f);

    // A centre that covers the whole sprite leaves no borders, so the sprite goes back to a plain
    // quad.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getDrawMode(), Sprite::DrawMode::QUAD);
    Sprite* empty = Sprite::create();
    // A sprite without any area cannot be sliced and stays a quad, whatever centre it is given.
    empty->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(empty->getDrawMode(), Sprite::DrawMode::QUAD);
}

TEST_F(SpriteTest, NineSliceStretchReadsBack)
{
    // Columns of 4 texels: red, green, blue.
    writeColours("bands.png", 12, 12,
                 [](int x, int) { return x < 4 ? 0xFF0000FFu : (x < 8 ? 0x00FF00FFu : 0x0000FFFFu); });
    Scene* scene = runScene();
    Sprite* sprite = Sprite::create("bands.png");
    ASSERT_NE(sprite, nullptr);
    // The centre spans the full height, so there are borders on the left and right only, each 4
    // texels wide.
    sprite->setCenterRect(Rect(4, 0, 4, 12));
    // The width splits into 4 + 112 + 4. Doubled by the scale and moved to x 8, red covers 8 to
    // 16, green 16 to 240 and blue 240 to 248, so the probes at 12, 128 and 244 hit the middle of
    // each band.
    sprite->setContentSize(Size(120, 12));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(8, 100));
    sprite->setScale(2.0f);
    scene->addChild(sprite);
    runFrames(1);
    // The sprite is 24 pixels high and starts at 100, so its middle is at 112; pixel() counts from
    // the top, which makes that row 144.
    const int y = 256 - 112;
    EXPECT_TRUE(test::GLTestContext::near(pixel(12, y), 0xFF0000FFu, 4)) << std::hex << pixel(12, y);
    EXPECT_TRUE(test::GLTestContext::near(pixel(128, y), 0x00FF00FFu, 4)) << std::hex << pixel(128, y);
    EXPECT_TRUE(test::GLTestContext::near(pixel(244, y), 0x0000FFFFu, 4)) << std::hex << pixel(244, y);
    // Past the filtered seam the centre is plain green.
    EXPECT_TRUE(test::GLTestContext::near(pixel(60, y), 0x00FF00FFu, 4)) << std::hex << pixel(60, y);
}

// One point in world coordinates, with y upwards, and whether it must hit the sprite.
struct HitCase {
    const char* label;
    Vec2 world;
    bool flipX;
    bool expected;
};

TEST_F(SpriteTest, HitTestReadsTheAlphaUnderThePoint)
{
    // Quadrants (y from the top): alpha 180, 181 / 0, 255.
    writeColours("alpha.png", 16, 16, [](int x, int y) -> std::uint32_t {
        // The values 180 and 181 lie on either side of the limit: an alpha must be above 180 to
        // count as a hit.
        const std::uint32_t a = y < 8 ? (x < 8 ? 180u : 181u) : (x < 8 ? 0u : 255u);
        return 0xFFFFFF00u | a;
    });
    Sprite* sprite = Sprite::create("alpha.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(Vec2(100, 100));
    // The sprite covers 100 to 116 in both directions. World y goes up and image rows go down, so
    // (102, 110) is 2 across and 10 up and lands in the upper left quadrant, alpha 180. Mirrored,
    // the same point shows the upper right one, alpha 181, and hits. The edge at 116 still belongs
    // to the sprite; 117 does not.
    const std::vector<HitCase> cases = {
        {"alpha 180 misses", Vec2(102, 110), false, false},
        {"alpha 181 hits", Vec2(110, 110), false, true},
        {"transparent misses", Vec2(102, 102), false, false},
        {"opaque hits", Vec2(110, 102), false, true},
        {"top-right edge is inside", Vec2(116, 116), false, true},
        {"outside misses", Vec2(117, 100), false, false},
        {"mirrored: the shown pixel counts", Vec2(102, 110), true, true},
        {"mirrored transparent", Vec2(110, 102), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Set for each case, flipped or not, because the cases share one sprite.
        sprite->setFlippedX(c.flipX);
        EXPECT_EQ(sprite->hitTest(c.world), c.expected);
    }
    sprite->setVisible(false);
    EXPECT_FALSE(sprite->hitTest(Vec2(110, 102)));
}

TEST_F(SpriteTest, HitTestWithASeparateAlphaTextureReadsItsColour)
{
    writeColours("opaque.png", 8, 8, [](int, int) { return 0xFF0000FFu; });
    // The alpha companion: black (transparent) on the left, white on the right.
    writeColours("opaque_alpha.png", 8, 8, [](int x, int) { return x < 4 ? 0x000000FFu : 0xFFFFFFFFu; });
    Texture2D* main = director->getTextureCache()->addImage("opaque.png");
    Texture2D* alpha = director->getTextureCache()->addImage("opaque_alpha.png");
    ASSERT_NE(main, nullptr);
    ASSERT_NE(alpha, nullptr);
    // The main image is opaque throughout, so a miss can come only from the companion. Its alpha
    // is full too; its colour decides, with black meaning transparent.
    main->setAlphaTexture(alpha);
    Sprite* sprite = Sprite::createWithTexture(main);
    // With the anchor at the corner and no position set, world coordinates equal texel columns: x
    // 1 lies in the black half (0 to 4), x 6 in the white one.
    sprite->setAnchorPoint(Vec2::ZERO);
    EXPECT_FALSE(sprite->hitTest(Vec2(1, 4)));
    EXPECT_TRUE(sprite->hitTest(Vec2(6, 4)));
}

} // namespace
} // namespace e2d
