/*
 * Compares eleven ready-made particle effects with a table of expected settings and checks the
 * default texture they share. One loop creates each effect and reads it back through its getters;
 * the other tests decode the built-in image, drop it from the texture cache, look at blending and
 * vary the particle total. The cache comes from the fixture's director and keeps the common
 * texture under ParticleDefaultTexture::kCacheKey, so the first effect in the loop supplies the
 * texture the rest are measured against.
 */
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
#include <string>

namespace e2d {
namespace {

using test::ParticleFixture;

class ParticlePresetTest : public ParticleFixture {};

// Spells out a colour for the failure messages of the table test. std::to_string gives six
// decimals, so 0.76 reads 0.760000 and smaller differences may not show.
std::string describe(const Color4F& c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Every field of every ready-made effect (W and H the window's size): the
// motion, the look, and the fields no effect sets, which keep their start
// values.
TEST_F(ParticlePresetTest, EachPresetCreatesWithItsConfiguration)
{
    const float W = director->getWinSize().width, H = director->getWinSize().height;
    // A base value and the variance around it: {60, 20} stands for 60 with a variance of 20.
    struct Spread {
        float value, variance;
    };
    // Rows fill these members by order, not by name, so a member moved or inserted here shifts the
    // meaning of all eleven rows; between neighbours of one type the compiler will not notice.
    struct Case {
        const char* label;
        // The effects have their own static create functions and meet only in the base type, so
        // each row wraps its call in a lambda.
        std::function<ParticleSystemQuad*()> create;
        int total;
        float duration;
        Vec2 gravity;
        Spread speed, radialAccel, tangentialAccel, angle;
        Vec2 position, posVar;
        Spread life, startSize;
        // Particles per second. In eight rows it equals total over life, such as 200 * 0.25 = 50
        // for the galaxy with a life of 4. The explosion divides by its duration instead, 700 /
        // 0.1 = 7000, and snow and rain have the fixed rates 10 and 20.
        float rate;
        Color4F startColor, startColorVar, endColor, endColorVar;
        bool additive;
    };
    // Used as a variance, greyVar spreads the three colour channels and leaves alpha alone, as its
    // own alpha is 0.
    const Color4F none(0, 0, 0, 0), black(0, 0, 0, 1), grey(0.5f, 0.5f, 0.5f, 1), greyVar(0.5f, 0.5f, 0.5f, 0);
    // The rates need a float operand: 250 / 3 would be cut to 83, while 250 / 3.0f gives about
    // 83.33.
    const Case cases[] = {
        {"fire",
         [] { return ParticleFire::create(); },
         250,
         -1,
         Vec2(0, 0),
         {60, 20},
         {0, 0},
         {0, 0},
         {90, 10},
         Vec2(W / 2, 60),
         Vec2(40, 20),
         {3, 0.25f},
         {54, 10},
         250 / 3.0f,
         Color4F(0.76f, 0.25f, 0.12f, 1),
         none,
         black,
         none,
         true},
        {"fireworks",
         [] { return ParticleFireworks::create(); },
         1500,
         -1,
         Vec2(0, -90),
         {180, 50},
         {0, 0},
         {0, 0},
         {90, 20},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {3.5f, 1},
         {8, 2},
         1500 / 3.5f,
         grey,
         Color4F(0.5f, 0.5f, 0.5f, 0.1f),
         Color4F(0.1f, 0.1f, 0.1f, 0.2f),
         Color4F(0.1f, 0.1f, 0.1f, 0.2f),
         false},
        {"sun",
         [] { return ParticleSun::create(); },
         350,
         -1,
         Vec2(0, 0),
         {20, 5},
         {0, 0},
         {0, 0},
         {90, 360},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {1, 0.5f},
         {30, 10},
         350,
         Color4F(0.76f, 0.25f, 0.12f, 1),
         none,
         black,
         none,
         true},
        {"galaxy",
         [] { return ParticleGalaxy::create(); },
         200,
         -1,
         Vec2(0, 0),
         {60, 10},
         {-80, 0},
         {80, 0},
         {90, 360},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {4, 1},
         {37, 10},
         200 * 0.25f,
         Color4F(0.12f, 0.25f, 0.76f, 1),
         none,
         black,
         none,
         true},
        {"flower",
         [] { return ParticleFlower::create(); },
         250,
         -1,
         Vec2(0, 0),
         {80, 10},
         {-60, 0},
         {15, 0},
         {90, 360},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {4, 1},
         {30, 10},
         250 * 0.25f,
         grey,
         Color4F(0.5f, 0.5f, 0.5f, 0.5f),
         black,
         none,
         true},
        {"meteor",
         [] { return ParticleMeteor::create(); },
         150,
         -1,
         Vec2(-200, 200),
         {15, 5},
         {0, 0},
         {0, 0},
         {90, 360},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {2, 1},
         {60, 10},
         150 * 0.5f,
         Color4F(0.2f, 0.4f, 0.7f, 1),
         Color4F(0, 0, 0.2f, 0.1f),
         black,
         none,
         true},
        {"spiral",
         [] { return ParticleSpiral::create(); },
         500,
         -1,
         Vec2(0, 0),
         {150, 0},
         {-380, 0},
         {45, 0},
         {90, 0},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {12, 0},
         {20, 0},
         500 / 12.0f,
         grey,
         greyVar,
         grey,
         greyVar,
         false},
        {"explosion",
         [] { return ParticleExplosion::create(); },
         700,
         0.1f,
         Vec2(0, 0),
         {70, 40},
         {0, 0},
         {0, 0},
         {90, 360},
         Vec2(W / 2, H / 2),
         Vec2(0, 0),
         {5, 2},
         {15, 10},
         700 / 0.1f,
         Color4F(0.7f, 0.1f, 0.2f, 1),
         greyVar,
         greyVar,
         greyVar,
         false},
        {"smoke",
         [] { return ParticleSmoke::create(); },
         200,
         -1,
         Vec2(0, 0),
         {25, 10},
         {0, 0},
         {0, 0},
         {90, 5},
         Vec2(W / 2, 0),
         Vec2(20, 0),
         {4, 1},
         {60, 10},
         200 * 0.25f,
         Color4F(0.8f, 0.8f, 0.8f, 1),
         Color4F(0.02f, 0.02f, 0.02f, 0),
         black,
         none,
         false},
        {"snow",
         [] { return ParticleSnow::create(); },
         700,
         -1,
         Vec2(0, -1),
         {5, 1},
         {0, 1},
         {0, 1},
         {-90, 5},
         Vec2(W / 2, H + 10),
         Vec2(W / 2, 0),
         {45, 15},
         {10, 5},
         10,
         Color4F(1, 1, 1, 1),
         none,
         Color4F(1, 1, 1, 0),
         none,
         false},
        {"rain",
         [] { return ParticleRain::create(); },
         1000,
         -1,
         Vec2(10, -10),
         {130, 30},
         {0, 1},
         {0, 1},
         {-90, 5},
         Vec2(W / 2, H),
         Vec2(W / 2, 0),
         {4.5f, 0},
         {4, 2},
         20,
         Color4F(0.7f, 0.8f, 1, 1),
         none,
         Color4F(0.7f, 0.8f, 1, 0.5f),
         none,
         false},
    };
    Texture2D* shared = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ParticleSystemQuad* system = c.create();
        // Fatal, as the lines below go through the pointer. The field checks are not, so one wrong
        // value still lets the rest of the row report.
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.total);
        EXPECT_EQ(system->getDuration(), c.duration);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
        EXPECT_EQ(system->getGravity(), c.gravity);
        EXPECT_EQ(system->getSpeed(), c.speed.value);
        EXPECT_EQ(system->getSpeedVar(), c.speed.variance);
        EXPECT_EQ(system->getRadialAccel(), c.radialAccel.value);
        EXPECT_EQ(system->getRadialAccelVar(), c.radialAccel.variance);
        EXPECT_EQ(system->getTangentialAccel(), c.tangentialAccel.value);
        EXPECT_EQ(system->getTangentialAccelVar(), c.tangentialAccel.variance);
        EXPECT_EQ(system->getAngle(), c.angle.value);
        EXPECT_EQ(system->getAngleVar(), c.angle.variance);
        EXPECT_EQ(system->getPosition(), c.position);
        EXPECT_EQ(system->getPosVar(), c.posVar);
        EXPECT_EQ(system->getLife(), c.life.value);
        EXPECT_EQ(system->getLifeVar(), c.life.variance);
        EXPECT_EQ(system->getStartSize(), c.startSize.value);
        EXPECT_EQ(system->getStartSizeVar(), c.startSize.variance);
        EXPECT_EQ(system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        // The only tolerant comparison in this loop: the rate comes out of a division or product
        // that the effect may round differently from the table.
        EXPECT_FLOAT_EQ(system->getEmissionRate(), c.rate);
        EXPECT_EQ(system->getStartColor(), c.startColor) << describe(system->getStartColor());
        EXPECT_EQ(system->getStartColorVar(), c.startColorVar) << describe(system->getStartColorVar());
        EXPECT_EQ(system->getEndColor(), c.endColor) << describe(system->getEndColor());
        EXPECT_EQ(system->getEndColorVar(), c.endColorVar) << describe(system->getEndColorVar());
        EXPECT_EQ(system->isBlendAdditive(), c.additive);
        // Fields no effect sets.
        EXPECT_EQ(system->getStartSpin(), 0.0f);
        EXPECT_EQ(system->getStartSpinVar(), 0.0f);
        EXPECT_EQ(system->getEndSpin(), 0.0f);
        EXPECT_EQ(system->getEndSpinVar(), 0.0f);
        EXPECT_FALSE(system->getRotationIsDir());
        EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::FREE);
        for (float radiusField :
             {system->getStartRadius(), system->getStartRadiusVar(), system->getEndRadius(), system->getEndRadiusVar(),
              system->getRotatePerSecond(), system->getRotatePerSecondVar()})
            EXPECT_EQ(radiusField, 0.0f);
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
    // new leaves one reference with this test, which the release() at the end gives back.
    Image* image = new Image();
    ASSERT_TRUE(image->initWithImageData(ParticleDefaultTexture::pngData(),
                                         static_cast<std::int64_t>(ParticleDefaultTexture::pngSize())));
    // The index arithmetic below has a row length of 32 built in, so a different width would make
    // it read the wrong pixels.
    ASSERT_EQ(image->getWidth(), 32);
    const unsigned char* rgba = image->getData();
    // Four bytes a pixel with alpha last: alpha(23, 16) reads byte (16 * 32 + 23) * 4 + 3 = 2143.
    auto alpha = [&](int x, int y) { return rgba[(y * 32 + x) * 4 + 3]; };
    // Bounds instead of exact bytes describe the disc: nearly opaque in the middle, about half
    // seven pixels to the right, zero at a corner and on the left edge.
    EXPECT_GT(alpha(16, 16), 230);
    EXPECT_GT(alpha(23, 16), 100);
    EXPECT_LT(alpha(23, 16), 150);
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(0, 16), 0);
    // White, premultiplied by the decoder: every colour channel equals alpha.
    EXPECT_EQ(rgba[(16 * 32 + 16) * 4], alpha(16, 16));
    // The + 1 picks green in a half-transparent pixel, where white that was not premultiplied
    // would read 255 instead of roughly 125.
    EXPECT_EQ(rgba[(16 * 32 + 23) * 4 + 1], alpha(23, 16));
    image->release();
}

// Once the cache entry is gone, the next effect has to build a new texture and store it under the
// same key. The old pointer is then only compared, not followed.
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
    // Checked against the texture's own property, so the line holds whether or not the decoder
    // premultiplies; the sun must have the flag off.
    EXPECT_EQ(fire->isOpacityModifyRGB(), fire->getTexture()->hasPremultipliedAlpha());
}

// Only the explosion's rate scales here: 100 particles over a duration of 0.1 make 1000 a second.
// Snow with 50 and rain with 5000 particles keep 10 and 20, and a negative total makes creation
// return null.
TEST_F(ParticlePresetTest, EmissionRatesFollowTheTotalOrStayFixed)
{
    ParticleSystemQuad* explosion = ParticleExplosion::createWithTotalParticles(100);
    ASSERT_NE(explosion, nullptr);
    EXPECT_FLOAT_EQ(explosion->getEmissionRate(), 1000);
    // Eight steps add up to 0.125 seconds, past the duration of 0.1. Each step is worth 15.625
    // particles, so the total of 100 is reached in the seventh. A life of 5 with variance 2 leaves
    // none dead by then, and the tolerance covers rounding.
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
