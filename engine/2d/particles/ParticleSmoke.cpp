#include "2d/particles/ParticleSmoke.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleDefaultTexture.h"

#include <new>

namespace e2d {

ParticleSmoke* ParticleSmoke::create()
{
    auto* system = new (std::nothrow) ParticleSmoke();
    if (!system)
        return nullptr;
    if (!system->init()) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

ParticleSmoke* ParticleSmoke::createWithTotalParticles(int numberOfParticles)
{
    auto* system = new (std::nothrow) ParticleSmoke();
    if (!system)
        return nullptr;
    if (!system->initWithTotalParticles(numberOfParticles)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}

bool ParticleSmoke::initWithTotalParticles(int numberOfParticles)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    _duration = DURATION_INFINITY;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = Vec2(0.0f, 0.0f);
    _modeA.radialAccel = 0.0f;
    _modeA.radialAccelVar = 0.0f;
    _modeA.speed = 25.0f;
    _modeA.speedVar = 10.0f;
    _angle = 90.0f;
    _angleVar = 5.0f;
    const Size& winSize = Director::getInstance()->getWinSize();
    setPosition(winSize.width / 2, 0.0f);
    _posVar = Vec2(20.0f, 0.0f);
    _life = 4.0f;
    _lifeVar = 1.0f;
    _startSize = 60.0f;
    _startSizeVar = 10.0f;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    _emissionRate = static_cast<float>(_totalParticles) * 0.25f;
    _startColor = Color4F(0.8f, 0.8f, 0.8f, 1.0f);
    _startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0.0f);
    _endColor = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
    _endColorVar = Color4F(0.0f, 0.0f, 0.0f, 0.0f);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    setBlendAdditive(false);
    return true;
}

} // namespace e2d
