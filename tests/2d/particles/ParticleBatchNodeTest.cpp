/*
 * Checks how particle systems share one texture atlas and one draw call inside a batch node. Each
 * child owns a block of quads as long as its particle total, and its atlas index is the sum of the
 * totals before it in child order, so adding, removing or reordering children renumbers the
 * blocks. While it is batched, a system writes into the atlas, has no quads of its own and cannot
 * change its size. When it leaves, or when the batch is destroyed, it gets its own quads back and
 * goes on working alone.
 */
#include "2d/particles/ParticleFixture.h"

#include "2d/particles/ParticleBatchNode.h"
#include "renderer/Renderer.h"
#include "renderer/TextureAtlas.h"

namespace e2d {
namespace {

using test::ParticleFixture;
using test::ProbeParticles;

class ParticleBatchNodeTest : public ParticleFixture {
protected:
    // Reads the first quad of each block in child order. The unchecked cast relies on the batch
    // refusing children that are not particle systems.
    std::vector<int> atlasIndices(ParticleBatchNode* batch)
    {
        std::vector<int> out;
        for (Node* child : batch->getChildren())
            out.push_back(static_cast<ParticleSystem*>(child)->getAtlasIndex());
        return out;
    }
    std::vector<int> totals(ParticleBatchNode* batch)
    {
        std::vector<int> out;
        for (Node* child : batch->getChildren())
            out.push_back(static_cast<ParticleSystem*>(child)->getTotalParticles());
        return out;
    }
    // True when the tested corner coordinates are all zero, which is how a dead particle's quad
    // stays in the atlas without covering any area. A live quad must have at least one of them
    // away from zero to be told apart.
    static bool collapsed(const V3F_C4B_T2F_Quad& quad)
    {
        return quad.bl.vertices.x == 0 && quad.bl.vertices.y == 0 && quad.tr.vertices.x == 0 &&
               quad.tr.vertices.y == 0 && quad.tl.vertices.x == 0 && quad.br.vertices.y == 0;
    }
};

TEST_F(ParticleBatchNodeTest, BlocksFollowChildrenOrderThroughAddRemoveAndReorder)
{
    // Room for 10 quads only, so the atlas has to grow while the 170 quads are being added.
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(whiteTexture(), 10);
    ASSERT_NE(batch, nullptr);
    // The three totals differ so that the list of totals also tells which system stands where.
    ProbeParticles* a = ProbeParticles::make(100);
    ProbeParticles* b = ProbeParticles::make(50);
    ProbeParticles* c = ProbeParticles::make(20);
    a->setBlendAdditive(true);
    batch->addChild(a, 5);
    batch->addChild(b, 1);
    // Has the same z order as a and therefore goes behind it, while b with z order 1 comes first.
    // The blocks start at 0, 0 + 50 = 50 and 50 + 100 = 150.
    batch->addChild(c, 5);
    EXPECT_EQ(batch->getBlendFunc(), BlendFunc::ADDITIVE); // from the first child only
    EXPECT_EQ(totals(batch), (std::vector<int>{50, 100, 20}));
    EXPECT_EQ(atlasIndices(batch), (std::vector<int>{0, 50, 150}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 170);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 170);
    EXPECT_EQ(a->getBatchNode(), batch);
    // The batched system has given up its own quads, as its particles are written to the shared
    // atlas.
    EXPECT_EQ(a->getQuads(), nullptr);

    // Reordering to the current z order changes nothing.
    batch->reorderChild(a, 5);
    EXPECT_EQ(totals(batch), (std::vector<int>{50, 100, 20}));
    // Past the others: the block moves and every index is renumbered.
    b->setLocalZOrder(9);
    EXPECT_EQ(totals(batch), (std::vector<int>{100, 20, 50}));
    EXPECT_EQ(atlasIndices(batch), (std::vector<int>{0, 100, 120}));

    // Closes the gap in the middle: b's block moves down by c's 20 quads, from 120 to 100. The
    // pool still holds c, so it can be asked for its batch node below.
    batch->removeChild(c, true);
    EXPECT_EQ(totals(batch), (std::vector<int>{100, 50}));
    EXPECT_EQ(atlasIndices(batch), (std::vector<int>{0, 100}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 150);
    EXPECT_EQ(c->getBatchNode(), nullptr);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(ParticleBatchNodeTest, RefusesWhatItCannotHold)
{
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(whiteTexture());
    batch->addChild(Node::create(), 0);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_TRUE(loggedContaining("not a particle system"));
    // The first system is as large as a system can be and still fits; the second would take the
    // sum past the atlas limit and is left out.
    for (int i = 0; i < 2; ++i)
        batch->addChild(ProbeParticles::make(ParticleSystem::kMaxTotalParticles), 0);
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_TRUE(loggedContaining("atlas limit"));
    // A batched system keeps its block size.
    auto* system = static_cast<ParticleSystem*>(batch->getChildren().at(0));
    // Ignored, because the blocks after this one are placed by its total.
    system->setTotalParticles(10);
    EXPECT_EQ(system->getTotalParticles(), ParticleSystem::kMaxTotalParticles);
    EXPECT_EQ(ParticleBatchNode::createWithTexture(whiteTexture(), -1), nullptr);
}

TEST_F(ParticleBatchNodeTest, SeveralSystemsDrawInOneDrawCall)
{
    Texture2D* white = whiteTexture();
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(white);
    const struct {
        Vec2 at;
        Color4F colour;
    } systems[] = {
        {Vec2(30, 30), Color4F(1, 0, 0, 1)}, {Vec2(90, 30), Color4F(0, 1, 0, 1)}, {Vec2(30, 90), Color4F(0, 0, 1, 1)}};
    for (const auto& s : systems) {
        ProbeParticles* system = ProbeParticles::make(3);
        // Sets the emission rate to 0, so the single particle added below is the only one drawn
        // for this system.
        system->makeQuiet();
        system->setTexture(white);
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setStartSize(16);
        system->setStartColor(s.colour);
        system->setEndColor(s.colour);
        system->setPosition(s.at);
        // One draw call has one blend function and one texture, so all three systems are given the
        // same of each.
        system->setBlendFunc(BlendFunc::ALPHA_NON_PREMULTIPLIED);
        batch->addChild(system);
        // Added after the system has joined, so the particle is written straight to the shared
        // atlas.
        system->addParticles(1);
    }
    drawOneFrame({batch});
    EXPECT_EQ(pixelUp(30, 30), 0xFF0000FFu);
    EXPECT_EQ(pixelUp(90, 30), 0x00FF00FFu);
    EXPECT_EQ(pixelUp(30, 90), 0x0000FFFFu);
    // The shift drops the alpha byte; only the colour between the systems has to be black.
    EXPECT_EQ(pixelUp(60, 60) >> 8, 0u);
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

TEST_F(ParticleBatchNodeTest, DeadParticlesStopShowing)
{
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(whiteTexture());
    ProbeParticles* first = ProbeParticles::make(4);
    ProbeParticles* second = ProbeParticles::make(4);
    batch->addChild(first);
    batch->addChild(second);
    second->makeQuiet();
    second->setPosition(Vec2(50, 50));
    second->setPositionType(ParticleSystem::PositionType::GROUPED);
    second->addParticles(3);
    // Two of the three particles get a short life, while the first keeps the 100 seconds set by
    // makeQuiet.
    second->data().timeToLive[1] = 0.1f;
    second->data().timeToLive[2] = 0.1f;
    // A step of no time writes the quads without ageing the particles.
    second->update(0.0f);
    // The first system's block covers quads 0 to 3, so the second system's particles start at quad
    // 4. The pointer is fetched after both have joined, since adding systems can make the atlas
    // grow.
    V3F_C4B_T2F_Quad* quads = batch->getTextureAtlas()->getQuads();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(collapsed(quads[4 + i])) << i;
    // Copied before the particle dies, to compare with what its quad holds afterwards.
    const Color4B colour = quads[5].tl.colors;
    const Tex2F uv = quads[5].tl.texCoords;
    // Longer than the 0.1 seconds left to two particles, so one survives in quad 4 and quads 5 and
    // 6 must be cleared, or they would go on being drawn.
    second->update(0.5f);
    EXPECT_EQ(second->getParticleCount(), 1);
    EXPECT_FALSE(collapsed(quads[4]));
    EXPECT_TRUE(collapsed(quads[5]));
    EXPECT_TRUE(collapsed(quads[6]));
    // Only the corners collapse.
    EXPECT_EQ(quads[5].tl.colors, colour);
    EXPECT_EQ(quads[5].tl.texCoords.u, uv.u);

    // Leaving the batch gives the system its own quads again.
    batch->removeChild(second, true);
    // The system has been a user of the atlas only, so on leaving it needs its own storage, and it
    // keeps the batch's texture.
    EXPECT_NE(second->getQuads(), nullptr);
    EXPECT_EQ(second->getTexture(), batch->getTexture());
}

TEST_F(ParticleBatchNodeTest, ChildrenOutlivingTheBatchGetTheirOwnQuadsBack)
{
    auto* batch = ParticleBatchNode::createWithTexture(whiteTexture());
    // With its own reference the test decides when the batch goes: release gives this one up, and
    // clearing the pool drops the last.
    batch->retain();
    ProbeParticles* system = ProbeParticles::make(6);
    batch->addChild(system);
    // A batched system keeps its block size, through a reload as well.
    EXPECT_FALSE(system->initWithTotalParticles(12));
    EXPECT_TRUE(loggedContaining("refused while the system is in a batch node"));
    // Keeps the system alive when both the batch and the pool let go of it.
    system->retain();
    batch->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    // The batch must clear this link while it is being destroyed; otherwise the system would go on
    // writing to an atlas that is gone.
    EXPECT_EQ(system->getBatchNode(), nullptr);
    ASSERT_NE(system->getQuads(), nullptr);
    system->makeQuiet();
    system->addParticles(2);
    // Emitting and updating now run on the system's own quads, and both particles outlive the half
    // second.
    system->update(0.5f);
    EXPECT_EQ(system->getParticleCount(), 2);
    system->release();
}

} // namespace
} // namespace e2d
