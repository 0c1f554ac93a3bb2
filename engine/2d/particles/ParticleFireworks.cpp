#include "2d/particles/ParticleFireworks.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleFireworks* ParticleFireworks::create()
{
    auto* system = new (std::nothrow) ParticleFireworks();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleFireworks* ParticleFireworks::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleFireworks();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleFireworks::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, -90.0f);
    _modeA.radialAccel = 0.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.speed = 180.0f;
    _modeA.speedVar = 50.0f;
    _angle = 90.0f;
    _angleVar = 20.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, winSize.height / 2);
    _life = 3.5f;
    _lifeVar = 1.0f;
    _startSize = 8.0f;
    _startSizeVar = 2.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = static_cast<float>(_totalParticles) / 3.5f;
    _startColor = Color4F(0.5f, 0.5f, 0.5f, 1.0f);
    _startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.1f);
    _endColor = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    _endColorVar = Color4F(0.1f, 0.1f, 0.1f, 0.2f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(false);
    return true;
}

} // namespace e2d
