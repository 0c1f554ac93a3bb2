#include "2d/particles/ParticleSpiral.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleSpiral* ParticleSpiral::create()
{
    auto* system = new (std::nothrow) ParticleSpiral();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSpiral* ParticleSpiral::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleSpiral();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSpiral::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, 0.0f);
    _modeA.radialAccel = -380.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.tangentialAccel = 45.0f;
    _modeA.tangentialAccelVar = 0.0f;
    _modeA.speed = 150.0f;
    _modeA.speedVar = 0.0f;
    _angle = 90.0f;
    _angleVar = 0.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, winSize.height / 2);
    _posVar = Vec2(0.0f, 0.0f);
    _life = 12.0f;
    _lifeVar = 0.0f;
    _startSize = 20.0f;
    _startSizeVar = 0.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = static_cast<float>(_totalParticles) / 12.0f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    _endColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    _endColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.0f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(false);
    return true;
}

} // namespace e2d
