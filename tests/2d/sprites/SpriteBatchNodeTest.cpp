#include "2d/sprites/SpriteFixture.h"

#include "2d/core/Scene.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace e2d {
namespace {

using test::GLTestContext;
using test::SpriteFixture;

class SpriteBatchNodeTest : public SpriteFixture {
protected:
    Texture2D* atlas() { return director->getTextureCache()->addImage("atlas.png"); }

    // One 8 x 8 cell of the atlas image, scaled up so it is easy to probe.
    Sprite* cell(int column, int row, Vec2 position)
    {
        Sprite* sprite = Sprite::createWithTexture(atlas(), Rect(column * 8.0f, row * 8.0f, 8, 8));
        sprite->setScale(2.0f);
        sprite->setPosition(position);
        return sprite;
    }

    Scene* runScene()
    {
        Scene* scene = Scene::create();
        director->setClearColor(Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        return scene;
    }

    // Runs one frame with the GL call counter on; returns the draw calls.
    // Draws of one frame besides the default camera's depth brush, which
    // clears the depth buffer with one quad every frame.
    std::uint64_t countedFrame()
    {
        // The default camera's depth brush draws nothing on a freshly
        // cleared surface, so every draw counted is the batch's.
        runFrames(1); // the scene switch happens in the first frame
        GLCallCounter::reset();
        GLCallCounter::setEnabled(true);
        runFrames(1);
        GLCallCounter::setEnabled(false);
        return GLCallCounter::count(GLCall::DrawElements) + GLCallCounter::count(GLCall::DrawArrays);
    }

    static std::vector<ssize_t> indices(SpriteBatchNode* batch)
    {
        std::vector<ssize_t> out;
        for (Sprite* s : batch->getDescendants())
            out.push_back(s->getAtlasIndex());
        return out;
    }

    static float quadLeft(SpriteBatchNode* batch, ssize_t index)
    {
        return batch->getTextureAtlas()->getQuads()[index].bl.vertices.x;
    }
};

TEST_F(SpriteBatchNodeTest, FourSpritesDrawWithOneCallAndReadBackTheirCells)
{
    Scene* scene = runScene();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
    ASSERT_NE(batch, nullptr);
    const struct {
        int column, row;
        Vec2 at;
        std::uint32_t colour;
    } cells[] = {
        {0, 0, Vec2(40, 200), 0xFF0000FFu},
        {1, 0, Vec2(80, 200), 0x00FF00FFu},
        {0, 1, Vec2(120, 200), 0x0000FFFFu},
        {1, 1, Vec2(160, 200), 0xFFFFFFFFu},
    };
    for (const auto& c : cells)
        batch->addChild(cell(c.column, c.row, c.at));
    scene->addChild(batch);
    EXPECT_EQ(countedFrame(), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);
    for (const auto& c : cells) {
        // pixel() counts y from the top of the 256-high surface.
        const std::uint32_t got = pixel(int(c.at.x), 256 - int(c.at.y));
        EXPECT_TRUE(GLTestContext::near(got, c.colour)) << std::hex << got << " at " << c.at.x;
    }
    EXPECT_TRUE(GLTestContext::near(pixel(60, 56), 0x000000FFu));
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = -1>");

    // Moving a child rewrites its quad: the red cell leaves x 40 for x 220.
    static_cast<Sprite*>(batch->getChildren().at(0))->setPosition(Vec2(220, 200));
    runFrames(1);
    EXPECT_TRUE(GLTestContext::near(pixel(40, 56), 0x000000FFu)) << std::hex << pixel(40, 56);
    EXPECT_TRUE(GLTestContext::near(pixel(220, 56), 0xFF0000FFu)) << std::hex << pixel(220, 56);

    // Removing one leaves the rest drawn and the black background behind it.
    batch->removeChild(batch->getChildren().at(1), true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 3);
    runFrames(1);
    EXPECT_TRUE(GLTestContext::near(pixel(80, 56), 0x000000FFu)) << std::hex << pixel(80, 56);
    EXPECT_TRUE(GLTestContext::near(pixel(120, 56), 0x0000FFFFu)) << std::hex << pixel(120, 56);

    // Hiding one collapses its quad.
    static_cast<Sprite*>(batch->getChildren().at(1))->setVisible(false);
    runFrames(1);
    EXPECT_TRUE(GLTestContext::near(pixel(120, 56), 0x000000FFu)) << std::hex << pixel(120, 56);
}

TEST_F(SpriteBatchNodeTest, AnEmptyBatchDrawsNothing)
{
    Scene* scene = runScene();
    scene->addChild(SpriteBatchNode::createWithTexture(atlas()));
    EXPECT_EQ(countedFrame(), 0u);
}

TEST_F(SpriteBatchNodeTest, TheAtlasGrowsByAThirdWhenFull)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas(), 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    for (int i = 0; i < 30; ++i)
        batch->addChild(cell(0, 0, Vec2(float(i), 0)));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
}

TEST_F(SpriteBatchNodeTest, TheAtlasGrowsUpToWhatItsIndicesReachAndRefusesOnlyWhatIsPastThem)
{
    constexpr ssize_t kMost = TextureAtlas::kMaxCapacity;
    test::LogCapture logCapture;
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas(), 0);
    for (ssize_t i = 0; i < kMost; ++i)
        batch->addChild(Sprite::createWithTexture(atlas(), Rect(0, 0, 8, 8)));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), kMost);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), kMost);
    EXPECT_TRUE(logCapture.empty()) << logCapture.line(0);

    // Past the limit each sprite is refused once, with one line.
    Sprite* past = Sprite::createWithTexture(atlas(), Rect(0, 0, 8, 8));
    batch->addChild(past);
    EXPECT_EQ(past->getBatchNode(), nullptr);
    EXPECT_FALSE(batch->makeRoomForQuadAt(0));
    batch->insertQuadFromSprite(past, kMost);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), kMost);
    ASSERT_EQ(logCapture.size(), 2u);
    EXPECT_NE(logCapture.line(0).find("SpriteBatchNode::appendChild refused"), std::string::npos) << logCapture.line(0);
    EXPECT_NE(logCapture.line(1).find("SpriteBatchNode::insertQuadFromSprite refused"), std::string::npos)
        << logCapture.line(1);

    // Room asked for past the limit stops at it.
    SpriteBatchNode* reserved = SpriteBatchNode::createWithTexture(atlas(), 0);
    reserved->reserveCapacity(kMost + 100);
    EXPECT_EQ(reserved->getTextureAtlas()->getCapacity(), kMost);
    EXPECT_TRUE(reserved->makeRoomForQuadAt(kMost - 1));
    EXPECT_FALSE(reserved->makeRoomForQuadAt(kMost));
    EXPECT_EQ(logCapture.size(), 2u);
}

TEST_F(SpriteBatchNodeTest, ASubtreeEntersInPreOrderAndReordersByZ)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
    Sprite* first = cell(0, 0, Vec2(0, 0));
    Sprite* parent = cell(0, 0, Vec2(100, 0));
    Sprite* a = cell(0, 0, Vec2(10, 0));
    Sprite* b = cell(0, 0, Vec2(20, 0));
    parent->addChild(a);
    parent->addChild(b);
    batch->addChild(first);
    batch->addChild(parent);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first, parent, a, b}));
    EXPECT_EQ(indices(batch), (std::vector<ssize_t>{0, 1, 2, 3}));
    EXPECT_EQ(parent->getDrawMode(), Sprite::DrawMode::BATCHED);
    EXPECT_EQ(a->getBatchNode(), batch);

    // A negative z puts the child before its parent in the atlas.
    parent->reorderChild(b, -1);
    batch->visit(director->getRenderer(), Mat4::IDENTITY, 0);
    director->getRenderer()->clean();
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first, b, parent, a}));
    EXPECT_EQ(indices(batch), (std::vector<ssize_t>{0, 1, 2, 3}));
    // b's left edge in its parent is 20 - 2 * 4 = 12; the parent maps it to
    // 100 + 2 * (12 - 4) in the batch.
    EXPECT_FLOAT_EQ(quadLeft(batch, 1), 116.0f);

    // Removing the parent takes its subtree and shifts nothing before it.
    batch->removeChild(parent, true);
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{first}));
    EXPECT_EQ(first->getAtlasIndex(), 0);
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    EXPECT_EQ(parent->getDrawMode(), Sprite::DrawMode::QUAD);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1);
}

TEST_F(SpriteBatchNodeTest, HidingAParentCollapsesItsSubtreeUntilShownAgain)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
    Sprite* parent = cell(0, 0, Vec2(50, 50));
    Sprite* child = cell(1, 1, Vec2(30, 30));
    parent->addChild(child);
    batch->addChild(parent);
    Renderer* renderer = director->getRenderer();
    auto drawOnce = [&]() {
        batch->visit(renderer, Mat4::IDENTITY, 0);
        renderer->clean();
    };
    auto collapsed = [&](ssize_t index) {
        const V3F_C4B_T2F_Quad& q = batch->getTextureAtlas()->getQuads()[index];
        return q.bl.vertices == Vec3::ZERO && q.tr.vertices == Vec3::ZERO;
    };
    drawOnce();
    EXPECT_FALSE(collapsed(0));
    EXPECT_FALSE(collapsed(1));
    parent->setVisible(false);
    drawOnce();
    EXPECT_TRUE(collapsed(0));
    EXPECT_TRUE(collapsed(1));
    parent->setVisible(true);
    drawOnce();
    EXPECT_FALSE(collapsed(0));
    EXPECT_FALSE(collapsed(1));
    // The child's quad is in batch space: its parent's transform applies.
    EXPECT_FLOAT_EQ(batch->getTextureAtlas()->getQuads()[1].bl.vertices.x, 50.0f + 2.0f * (30.0f - 8.0f - 4.0f));
}

// A batch whose children stayed still does not ask them again; each change
// that moves a quad still reaches the atlas on the draw after it.
TEST_F(SpriteBatchNodeTest, AChangeAfterStillFramesReachesTheAtlas)
{
    // The child's left edge is 22 in its parent (30 - 2 * 4); the parent at
    // x 50, scale 2, anchor 4 maps it to 50 + 2 * (22 - 4) = 86 in the batch.
    const struct {
        const char* what;
        void (*change)(SpriteBatchNode* batch, Sprite* parent, Sprite* child);
        float parentLeft, childLeft;
    } cases[] = {
        {"child moved", [](SpriteBatchNode*, Sprite*, Sprite* child) { child->setPosition(Vec2(40, 30)); }, 42, 106},
        {"parent moved", [](SpriteBatchNode*, Sprite* parent, Sprite*) { parent->setPosition(Vec2(70, 50)); }, 62, 106},
        {"parent scaled", [](SpriteBatchNode*, Sprite* parent, Sprite*) { parent->setScale(3.0f); }, 38, 104},
        {"quad overwritten, then the child marked dirty",
         [](SpriteBatchNode* batch, Sprite*, Sprite* child) {
             V3F_C4B_T2F_Quad blank{};
             batch->getTextureAtlas()->updateQuad(&blank, child->getAtlasIndex());
             child->setDirty(true);
         },
         42, 86},
    };
    Renderer* renderer = director->getRenderer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
        Sprite* parent = cell(0, 0, Vec2(50, 50));
        Sprite* child = cell(1, 1, Vec2(30, 30));
        parent->addChild(child);
        batch->addChild(parent);
        for (int frame = 0; frame < 3; ++frame) {
            batch->visit(renderer, Mat4::IDENTITY, 0);
            renderer->clean();
        }
        EXPECT_FLOAT_EQ(quadLeft(batch, 1), 86.0f);
        c.change(batch, parent, child);
        batch->visit(renderer, Mat4::IDENTITY, 0);
        renderer->clean();
        EXPECT_FLOAT_EQ(quadLeft(batch, 0), c.parentLeft);
        EXPECT_FLOAT_EQ(quadLeft(batch, 1), c.childLeft);
    }
}

// A sprite class of its own may do work in updateTransform every frame, so
// a batch holding one asks every child on every draw.
TEST_F(SpriteBatchNodeTest, ADerivedSpriteIsAskedOnEveryDraw)
{
    struct CountingSprite : Sprite {
        int updates = 0;
        void updateTransform() override
        {
            ++updates;
            Sprite::updateTransform();
        }
    };
    auto* counting = new CountingSprite;
    ASSERT_TRUE(counting->initWithTexture(atlas(), Rect(0, 0, 8, 8)));
    counting->autorelease();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
    batch->addChild(cell(1, 1, Vec2(10, 10)));
    batch->addChild(counting);
    Renderer* renderer = director->getRenderer();
    counting->updates = 0;
    for (int frame = 0; frame < 3; ++frame) {
        batch->visit(renderer, Mat4::IDENTITY, 0);
        renderer->clean();
    }
    EXPECT_EQ(counting->updates, 3);
}

TEST_F(SpriteBatchNodeTest, RemovingInTheMiddleShiftsLaterIndices)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 4; ++i) {
        sprites.push_back(cell(0, 0, Vec2(float(i * 10), 0)));
        batch->addChild(sprites.back());
    }
    batch->removeChild(sprites[1], true);
    EXPECT_EQ(indices(batch), (std::vector<ssize_t>{0, 1, 2}));
    EXPECT_EQ(sprites[3]->getAtlasIndex(), 2);
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(SpriteBatchNodeTest, ForeignChildrenAreRefused)
{
    writeImage("other.png", atlasPixels());
    Texture2D* other = director->getTextureCache()->addImage("other.png");
    ASSERT_NE(other, nullptr);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(atlas());

    batch->addChild(Sprite::createWithTexture(other));
    batch->addChild(Node::create());
    Sprite* mixed = cell(0, 0, Vec2::ZERO);
    mixed->addChild(Sprite::createWithTexture(other));
    batch->addChild(mixed);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);

    // A batched sprite refuses them too.
    Sprite* member = cell(0, 0, Vec2::ZERO);
    batch->addChild(member);
    member->addChild(Sprite::createWithTexture(other));
    EXPECT_EQ(member->getChildrenCount(), 0u);
    member->addChild(cell(1, 1, Vec2::ZERO));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);

    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    EXPECT_EQ(SpriteBatchNode::create("missing.png"), nullptr);
    EXPECT_EQ(SpriteBatchNode::create(""), nullptr);
}

} // namespace
} // namespace e2d
