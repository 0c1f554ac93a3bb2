#include "2d/particles/ParticleSnow.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleSnow* ParticleSnow::create()
{
    auto* system = new (std::nothrow) ParticleSnow();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSnow* ParticleSnow::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleSnow();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSnow::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, -1.0f);
    _modeA.radialAccel = 0.0f;
    _modeA.radialAccelVar = 1.0f;
    _modeA.tangentialAccel = 0.0f;
    _modeA.tangentialAccelVar = 1.0f;
    _modeA.speed = 5.0f;
    _modeA.speedVar = 1.0f;
    _angle = -90.0f;
    _angleVar = 5.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, winSize.height + 10);
    _posVar = Vec2(winSize.width / 2, 0.0f);
    _life = 45.0f;
    _lifeVar = 15.0f;
    _startSize = 10.0f;
    _startSizeVar = 5.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = 10.0f;
    _startColor = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
    _startColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    _endColor = Color4F(1.0f, 1.0f, 1.0f, 0.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(false);
    return true;
}

} // namespace e2d
