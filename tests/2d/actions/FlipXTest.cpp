/*
 * Applies horizontal and vertical flips to a sprite that shows one cell of an atlas, and reads the
 * result from both the flip flags and the texture coordinates of its quad. Flips are instant
 * actions, so starting one and stepping it once with no time is enough to finish it. Created,
 * reversed and cloned flips go through one table, followed by a flip and its reverse in a sequence
 * and by flips on a node that is no sprite.
 */
#include "2d/sprites/SpriteFixture.h"

#include "2d/actions/FlipX.h"
#include "2d/actions/FlipY.h"
#include "2d/actions/Sequence.h"
#include "2d/core/NodeStateText.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"

#include <functional>

namespace e2d {
namespace {

using test::SpriteFixture;

class FlipXTest : public SpriteFixture {
protected:
    // The red top-left cell of the atlas: u 0..0.5, v 0..0.5.
    Sprite* redCell()
    {
        Texture2D* atlas = director->getTextureCache()->addImage("atlas.png");
        return Sprite::createWithSpriteFrame(SpriteFrame::createWithTexture(atlas, Rect(0, 0, 8, 8)));
    }

    static void runInstant(ActionInstant* action, Node* target)
    {
        action->startWithTarget(target);
        action->step(0.0f);
        EXPECT_TRUE(action->isDone());
    }
};

TEST_F(FlipXTest, FlipsMirrorTheQuadTextureCoordinates)
{
    struct Case {
        const char* name;
        // A factory, not an action, so each flip is built only when its case runs.
        std::function<ActionInstant*()> make;
        Tex2F bl, br, tl, tr;
        bool flippedX, flippedY;
    };
    // Unflipped, the cell has v = 0 at the top, so bl is (0, 0.5) and tr is (0.5, 0). A horizontal
    // flip swaps u between left and right: bl becomes (0.5, 0.5). A vertical flip swaps v between
    // bottom and top: bl becomes (0, 0). The reverse of a flip to true expects the unflipped
    // corners.
    const Case cases[] = {
        {"FlipX(true)", [] { return FlipX::create(true); }, {0.5f, 0.5f}, {0, 0.5f}, {0.5f, 0}, {0, 0}, true, false},
        {"FlipY(true)", [] { return FlipY::create(true); }, {0, 0}, {0.5f, 0}, {0, 0.5f}, {0.5f, 0.5f}, false, true},
        {"FlipX(false)", [] { return FlipX::create(false); }, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0.5f, 0}, false, false},
        {"FlipX(true) reversed",
         [] { return FlipX::create(true)->reverse(); },
         {0, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {0.5f, 0},
         false,
         false},
        {"FlipY(true) cloned",
         [] { return FlipY::create(true)->clone(); },
         {0, 0},
         {0.5f, 0},
         {0, 0.5f},
         {0.5f, 0.5f},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sprite for each case, so no flip carries over from the case before.
        Sprite* sprite = redCell();
        ASSERT_NE(sprite, nullptr);
        runInstant(c.make(), sprite);
        EXPECT_EQ(sprite->isFlippedX(), c.flippedX);
        EXPECT_EQ(sprite->isFlippedY(), c.flippedY);
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        for (auto [got, want] : {std::pair{q.bl.texCoords, c.bl}, std::pair{q.br.texCoords, c.br},
                                 std::pair{q.tl.texCoords, c.tl}, std::pair{q.tr.texCoords, c.tr}}) {
            EXPECT_FLOAT_EQ(got.u, want.u);
            EXPECT_FLOAT_EQ(got.v, want.v);
        }
    }
}

TEST_F(FlipXTest, AFlipAndItsReverseInASequenceRestoreTheSprite)
{
    Sprite* sprite = redCell();
    auto* flip = FlipY::create(true);
    Sequence* both = Sequence::create(flip, flip->reverse(), nullptr);
    both->startWithTarget(sprite);
    // The sequence takes no time either, so this one step has to run both flips.
    both->step(0.0f);
    EXPECT_TRUE(both->isDone());
    EXPECT_FALSE(sprite->isFlippedY());
    // With the first flip still in force, the top-left v would be 0.5.
    EXPECT_FLOAT_EQ(sprite->getQuad().tl.texCoords.v, 0.0f);
}

TEST_F(FlipXTest, ATargetThatIsNotASpriteIsLeftAlone)
{
    Node* node = test::unusualNode();
    const std::string before = test::nodeStateText(node);
    runInstant(FlipX::create(true), node);
    runInstant(FlipY::create(true), node);
    EXPECT_EQ(test::nodeStateText(node), before);
    // The same flips do act on a sprite (the check above can fail).
    Sprite* sprite = redCell();
    runInstant(FlipX::create(true), sprite);
    EXPECT_TRUE(sprite->isFlippedX());
}

} // namespace
} // namespace e2d
