/*
 * Builds a continuous, upright flame near the bottom of the window. Both factories allocate,
 * initialise and autorelease, and both end in initWithTotalParticles, which sets up the base
 * emitter and then writes the flame's values over it.
 */
#include "2d/particles/ParticleFire.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleFire* ParticleFire::create()
{
    auto* system = new (std::nothrow) ParticleFire();
    if (!system)
        return nullptr;
    if (!system->init()) {
        // Not yet autoreleased, so a failed object has to be deleted here.
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFire* ParticleFire::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleFire();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFire::initWithTotalParticles(int numberOfParticles)
{
    // Must come first: the emission rate below is worked out from _totalParticles.
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, 0.0f);
    _modeA.radialAccel = 0.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.speed = 60.0f;
    _modeA.speedVar = 20.0f;
    _angle = 90.0f;
    _angleVar = 10.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    // The window size is read only here, so a later resize does not move the emitter.
    setPosition(winSize.width / 2, 60.0f);
    _posVar = Vec2(40.0f, 20.0f);
    _life = 3.0f;
    _lifeVar = 0.25;
    _startSize = 54.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // Count over the 3 second life: 250 particles give about 83 a second, enough to keep roughly
    // the full count alive.
    _emissionRate = static_cast<float>(_totalParticles) / 3.0f;
    _startColor = Color4F(0.76f, 0.25f, 0.12f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    // Under additive blending black adds no light, so flames fade out although alpha stays 1.
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(true);
    return true;
}

} // namespace e2d
