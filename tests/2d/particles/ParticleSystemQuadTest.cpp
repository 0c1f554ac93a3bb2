/*
 * Follows particle data on its way to the screen. Several tests add particles to a ProbeParticles
 * system, write to its data() arrays and have updateParticleQuads() turn them into the quads they
 * then read, so the writes must come before that call. The others draw a frame and read pixels,
 * change the capacity, or set a texture rectangle.
 */
#include "2d/particles/ParticleFixture.h"

#include "renderer/Renderer.h"

namespace e2d {
namespace {

using test::ParticleFixture;
using test::ProbeParticles;

class ParticleSystemQuadTest : public ParticleFixture {
protected:
    // The midpoint of one diagonal, which is the centre of a rotated quad too.
    static Vec2 quadCentre(const V3F_C4B_T2F_Quad& quad)
    {
        return Vec2((quad.bl.vertices.x + quad.tr.vertices.x) / 2, (quad.bl.vertices.y + quad.tr.vertices.y) / 2);
    }
};

// A size of 10 puts the corners 5 from the centre on each axis. Rotation counts clockwise, so 90
// degrees takes (x, y) to (y, -x): bottom left (-5, -5) lands on (-5, 5).
TEST_F(ParticleSystemQuadTest, QuadCornersFollowSizeAndRotation)
{
    ProbeParticles* system = ProbeParticles::make(1);
    system->makeQuiet();
    system->setPositionType(ParticleSystem::PositionType::GROUPED);
    system->addParticles(1);
    system->data().size[0] = 10;
    system->data().rotation[0] = 90;
    system->updateParticleQuads();
    const V3F_C4B_T2F_Quad& quad = system->getQuads()[0];
    EXPECT_NEAR(quad.bl.vertices.x, -5, 1e-4f);
    EXPECT_NEAR(quad.bl.vertices.y, 5, 1e-4f);
    EXPECT_NEAR(quad.tr.vertices.x, 5, 1e-4f);
    EXPECT_NEAR(quad.tr.vertices.y, -5, 1e-4f);
}

TEST_F(ParticleSystemQuadTest, ColoursArePremultipliedWhenOpacityModifiesRGB)
{
    ProbeParticles* system = ProbeParticles::make(1);
    system->makeQuiet();
    system->addParticles(1);
    system->data().colorR[0] = 1;
    system->data().colorG[0] = 0.5f;
    system->data().colorB[0] = 0;
    system->data().colorA[0] = 0.5f;
    // Channels are cut, not rounded. With the flag on, green is 0.5 * 0.5 * 255 = 63.75 and
    // becomes 63; with it off, 127.5 becomes 127. Alpha is 127 either way.
    struct Case {
        bool modify;
        Color4B expected;
    } cases[] = {{true, Color4B(127, 63, 0, 127)}, {false, Color4B(255, 127, 0, 127)}};
    for (const Case& c : cases) {
        system->setOpacityModifyRGB(c.modify);
        system->updateParticleQuads();
        EXPECT_EQ(system->getQuads()[0].tl.colors, c.expected);
        EXPECT_EQ(system->getQuads()[0].br.colors, c.expected);
    }
    // Out-of-range channels are pinned instead of wrapping.
    system->data().colorR[0] = 3;
    system->data().colorG[0] = -2;
    system->updateParticleQuads();
    // 3 * 255 = 765 would wrap to 253 in a byte. The loop left the flag off, so alpha does not
    // scale the red checked here.
    EXPECT_EQ(system->getQuads()[0].tl.colors.r, 255);
    EXPECT_EQ(system->getQuads()[0].tl.colors.g, 0);
}

// The node moves by 30 after the particle is born, and the centre is read in the system's own
// space: -30 means the particle stayed behind, 0 that it was carried along. FREE follows neither
// node, RELATIVE only the parent, GROUPED both.
TEST_F(ParticleSystemQuadTest, PositionTypesDecideWhoParticlesFollow)
{
    struct Case {
        ParticleSystem::PositionType type;
        bool moveSystem; // else the parent moves
        float expectedX; // quad centre in the system's space
    } cases[] = {
        {ParticleSystem::PositionType::FREE, true, -30},     {ParticleSystem::PositionType::FREE, false, -30},
        {ParticleSystem::PositionType::RELATIVE, true, -30}, {ParticleSystem::PositionType::RELATIVE, false, 0},
        {ParticleSystem::PositionType::GROUPED, true, 0},    {ParticleSystem::PositionType::GROUPED, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.moveSystem);
        Node* parent = Node::create();
        ProbeParticles* system = ProbeParticles::make(1);
        parent->addChild(system);
        system->makeQuiet();
        system->setPositionType(c.type);
        system->addParticles(1);
        (c.moveSystem ? static_cast<Node*>(system) : parent)->setPosition(Vec2(30, 0));
        system->updateParticleQuads();
        EXPECT_NEAR(quadCentre(system->getQuads()[0]).x, c.expectedX, 1e-3f);
    }
}

TEST_F(ParticleSystemQuadTest, DrawnParticlesReadBackAsPixels)
{
    Texture2D* white = whiteTexture();
    auto make = [white](const Vec2& at, const Color4F& colour) {
        ProbeParticles* system = ProbeParticles::make(4);
        system->makeQuiet();
        system->setTexture(white);
        system->setPositionType(ParticleSystem::PositionType::GROUPED);
        system->setStartSize(20);
        system->setStartColor(colour);
        system->setEndColor(colour);
        system->setPosition(at);
        system->addParticles(1);
        return system;
    };
    ProbeParticles* red = make(Vec2(40, 40), Color4F(1, 0, 0, 1));
    ProbeParticles* green = make(Vec2(100, 40), Color4F(0, 1, 0, 1));
    ProbeParticles* empty = ProbeParticles::make(4);
    drawOneFrame({red, green, empty});
    EXPECT_EQ(pixelUp(40, 40), 0xFF0000FFu);
    EXPECT_EQ(pixelUp(100, 40), 0x00FF00FFu);
    // The quad reaches 10 from its centre, so 20 above it is background. pixelUp packs red first
    // and alpha last; the shift drops alpha.
    EXPECT_EQ(pixelUp(40, 60) >> 8, 0u);
    EXPECT_EQ(pixelUp(70, 40) >> 8, 0u);
    // Two systems of one texture batch into one draw; the empty one adds nothing.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
    // Counted as six per quad, two triangles, not as four corners.
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 2 * 6);
}

TEST_F(ParticleSystemQuadTest, SetTotalParticlesGrowsOrLowersTheCount)
{
    ProbeParticles* system = ProbeParticles::make(20);
    system->makeQuiet();
    system->setLife(4);
    const V3F_C4B_T2F_Quad* quads = system->getQuads();

    system->setTotalParticles(8);
    EXPECT_EQ(system->getTotalParticles(), 8);
    EXPECT_EQ(system->getQuads(), quads);
    // Setting the total recomputes the rate as total over life: 8 / 4 = 2, and 200 / 4 = 50
    // further down.
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 2);

    system->setTotalParticles(200);
    EXPECT_EQ(system->getTotalParticles(), 200);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50);
    system->setEmissionRate(1000);
    system->update(1);
    EXPECT_EQ(system->getParticleCount(), 200);
    // Six indices and four corners a quad: index 1194 must name corner 796, so the index buffer
    // has grown along with the total.
    EXPECT_EQ(system->getQuadIndices()[6 * 199], 4 * 199);

    system->setTotalParticles(ParticleSystem::kMaxTotalParticles + 1);
    EXPECT_EQ(system->getTotalParticles(), 200);
    EXPECT_TRUE(loggedContaining("setTotalParticles"));
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 200>");
}

TEST_F(ParticleSystemQuadTest, TextureRectSetsEveryQuadsCoordinates)
{
    ProbeParticles* system = ProbeParticles::make(3);
    Texture2D* texture = whiteTexture();
    // The expected values fit a texture of 8 by 8 pixels: u runs from 2 / 8 to 6 / 8 and v from 4
    // / 8 to 6 / 8, with v growing downwards.
    system->setTextureWithRect(texture, Rect(2, 4, 4, 2));
    EXPECT_EQ(system->getTexture(), texture);
    for (int i = 0; i < 3; ++i) {
        const V3F_C4B_T2F_Quad& quad = system->getQuads()[i];
        EXPECT_FLOAT_EQ(quad.tl.texCoords.u, 0.25f);
        EXPECT_FLOAT_EQ(quad.tl.texCoords.v, 0.5f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.u, 0.75f);
        EXPECT_FLOAT_EQ(quad.br.texCoords.v, 0.75f);
    }
}

} // namespace
} // namespace e2d
