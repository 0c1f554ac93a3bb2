#include "2d/particles/ParticleExplosion.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleExplosion* ParticleExplosion::create()
{
    auto* system = new (std::nothrow) ParticleExplosion();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleExplosion* ParticleExplosion::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleExplosion();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleExplosion::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = 0.1f;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, 0.0f);
    _modeA.radialAccel = 0.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.tangentialAccel = 0.0f;
    _modeA.tangentialAccelVar = 0.0f;
    _modeA.speed = 70.0f;
    _modeA.speedVar = 40.0f;
    _angle = 90.0f;
    _angleVar = 360.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0.0f, 0.0f);
    _life = 5.0f;
    _lifeVar = 2.0f;
    _startSize = 15.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = static_cast<float>(_totalParticles) / _duration;
    _startColor = Color4F(0.7f, 0.1f, 0.2f, 1.0f);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    _endColor = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    _endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(false);
    return true;
}

} // namespace e2d
