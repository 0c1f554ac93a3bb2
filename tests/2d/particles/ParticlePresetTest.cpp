#include "2d/particles/ParticleFixture.h"

#include "2d/core/TextureCache.h"
#include "2d/particles/ParticleDefaultTexture.h"
#include "2d/particles/ParticleExplosion.h"
#include "2d/particles/ParticleFire.h"
#include "2d/particles/ParticleFireworks.h"
#include "2d/particles/ParticleFlower.h"
#include "2d/particles/ParticleGalaxy.h"
#include "2d/particles/ParticleMeteor.h"
#include "2d/particles/ParticleRain.h"
#include "2d/particles/ParticleSmoke.h"
#include "2d/particles/ParticleSnow.h"
#include "2d/particles/ParticleSpiral.h"
#include "2d/particles/ParticleSun.h"
#include "renderer/images/Image.h"

#include <functional>

namespace e2d {
namespace {

using test::ParticleFixture;

class ParticlePresetTest : public ParticleFixture {};

TEST_F(ParticlePresetTest, EachPresetCreatesWithItsConfiguration)
{
    const Size win = director->getWinSize();
    struct Case {
        const char* label;
        std::function<ParticleSystemQuad*()> create;
        int total;
        float duration;
        float rate;
        Vec2 position;
        Vec2 posVar;
        bool additive;
    } cases[] = {
        {"fire", [] { return ParticleFire::create(); }, 250, -1, 250 / 3.0f, Vec2(win.width / 2, 60), Vec2(40, 20),
         true},
        {"fireworks", [] { return ParticleFireworks::create(); }, 1500, -1, 1500 / 3.5f,
         Vec2(win.width / 2, win.height / 2), Vec2(0, 0), false},
        {"sun", [] { return ParticleSun::create(); }, 350, -1, 350, Vec2(win.width / 2, win.height / 2), Vec2(0, 0),
         true},
        {"galaxy", [] { return ParticleGalaxy::create(); }, 200, -1, 50, Vec2(win.width / 2, win.height / 2),
         Vec2(0, 0), true},
        {"flower", [] { return ParticleFlower::create(); }, 250, -1, 62.5f, Vec2(win.width / 2, win.height / 2),
         Vec2(0, 0), true},
        {"meteor", [] { return ParticleMeteor::create(); }, 150, -1, 75, Vec2(win.width / 2, win.height / 2),
         Vec2(0, 0), true},
        {"spiral", [] { return ParticleSpiral::create(); }, 500, -1, 500 / 12.0f, Vec2(win.width / 2, win.height / 2),
         Vec2(0, 0), false},
        {"explosion", [] { return ParticleExplosion::create(); }, 700, 0.1f, 7000, Vec2(win.width / 2, win.height / 2),
         Vec2(0, 0), false},
        {"smoke", [] { return ParticleSmoke::create(); }, 200, -1, 50, Vec2(win.width / 2, 0), Vec2(20, 0), false},
        {"snow", [] { return ParticleSnow::create(); }, 700, -1, 10, Vec2(win.width / 2, win.height + 10),
         Vec2(win.width / 2, 0), false},
        {"rain", [] { return ParticleRain::create(); }, 1000, -1, 20, Vec2(win.width / 2, win.height),
         Vec2(win.width / 2, 0), false},
    };
    Texture2D* shared = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ParticleSystemQuad* system = c.create();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.total);
        EXPECT_FLOAT_EQ(system->getDuration(), c.duration);
        EXPECT_NEAR(system->getEmissionRate(), c.rate, c.rate * 1e-5f);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
        EXPECT_EQ(system->getPosition(), c.position);
        EXPECT_EQ(system->getPosVar(), c.posVar);
        EXPECT_FLOAT_EQ(system->getEndSize(), -1);
        EXPECT_EQ(system->isBlendAdditive(), c.additive);
        ASSERT_NE(system->getTexture(), nullptr);
        if (!shared)
            shared = system->getTexture();
        EXPECT_EQ(system->getTexture(), shared);
    }
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(ParticleDefaultTexture::kCacheKey), shared);
    EXPECT_EQ(shared->getPixelsWide(), 32);
    EXPECT_EQ(shared->getPixelsHigh(), 32);
}

TEST_F(ParticlePresetTest, TheDefaultImageIsASoftWhiteDisc)
{
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageData(ParticleDefaultTexture::pngData(),
                                         static_cast<std::int64_t>(ParticleDefaultTexture::pngSize())));
    ASSERT_EQ(image->getWidth(), 32);
    const unsigned char* rgba = image->getData();
    auto alpha = [&](int x, int y) { return rgba[(y * 32 + x) * 4 + 3]; };
    EXPECT_GT(alpha(16, 16), 230);
    EXPECT_GT(alpha(23, 16), 100);
    EXPECT_LT(alpha(23, 16), 150);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(0, 16), 0);
    // White, premultiplied by the decoder: every colour channel equals alpha.
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4], alpha(16, 16));
    EXPECT_EQ(rgba[(16 * 32 + 23) * 4 + 1], alpha(23, 16));
    image->release();
}

TEST_F(ParticlePresetTest, RemovingTheCachedTextureDecodesItAgain)
{
    ParticleSystemQuad* first = ParticleSmoke::create();
    Texture2D* texture = first->getTexture();
    director->getTextureCache()->removeTextureForKey(ParticleDefaultTexture::kCacheKey);
    ParticleSystemQuad* second = ParticleSmoke::create();
    EXPECT_NE(second->getTexture(), texture);
    EXPECT_EQ(director->getTextureCache()->getTextureForKey(ParticleDefaultTexture::kCacheKey), second->getTexture());
}

TEST_F(ParticlePresetTest, SunAndFireBlendAdditivelyWithTheirOwnColourRule)
{
    ParticleSystemQuad* sun = ParticleSun::create();
    EXPECT_EQ(sun->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_FALSE(sun->isOpacityModifyRGB());
    ParticleSystemQuad* fire = ParticleFire::create();
    EXPECT_EQ(fire->getBlendFunc(), BlendFunc::ADDITIVE);
    EXPECT_EQ(fire->isOpacityModifyRGB(), fire->getTexture()->hasPremultipliedAlpha());
}

TEST_F(ParticlePresetTest, EmissionRatesFollowTheTotalOrStayFixed)
{
    ParticleSystemQuad* explosion = ParticleExplosion::createWithTotalParticles(100);
    ASSERT_NE(explosion, nullptr);
    EXPECT_FLOAT_EQ(explosion->getEmissionRate(), 1000);
    for (int i = 0; i < 8; ++i)
        explosion->update(1.0f / 64);
    EXPECT_NEAR(explosion->getParticleCount(), 100, 2);
    EXPECT_FALSE(explosion->isActive());

    EXPECT_FLOAT_EQ(ParticleSnow::createWithTotalParticles(50)->getEmissionRate(), 10);
    EXPECT_FLOAT_EQ(ParticleRain::createWithTotalParticles(5000)->getEmissionRate(), 20);
    EXPECT_EQ(ParticleRain::createWithTotalParticles(-3), nullptr);
}

} // namespace
} // namespace e2d
