/*
 * Builds an endless burst of multicoloured particles from the window centre. The factories differ
 * only in where the count comes from; each hands back an autoreleased object or null, and the look
 * is set in initWithTotalParticles once the base emitter is ready.
 */
#include "2d/particles/ParticleFlower.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleFlower* ParticleFlower::create()
{
    auto* system = new (std::nothrow) ParticleFlower();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFlower* ParticleFlower::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleFlower();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        // Deleted directly because autorelease has not been called yet.
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFlower::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, 0.0f);
    _modeA.radialAccel = -60.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.tangentialAccel = 15.0f;
    _modeA.tangentialAccelVar = 0.0f;
    _modeA.speed = 80.0f;
    _modeA.speedVar = 10.0f;
    _angle = 90.0f;
    // A variance of 360 around 90 covers the full circle, so particles leave in every direction.
    _angleVar = 360.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0.0f, 0.0f);
    _life = 4.0f;
    _lifeVar = 1.0f;
    _startSize = 30.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // A quarter of the count per second matches the 4 second mean life: 250 particles give 62.5 a
    // second, and 62.5 * 4 = 250 alive.
    _emissionRate = static_cast<float>(_totalParticles) * 0.25f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    // 0.5 with a variance of 0.5 lets red, green and blue each fall anywhere from 0 to 1, which
    // gives the mixed colours.
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    // A null texture is not treated as failure; initialisation still returns true.
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(true);
    return true;
}

} // namespace e2d
