/*
 * Runs the life of an emitter whose particles live in parallel arrays, where slots 0 to
 * _particleCount - 1 are in use. The init step sizes the arrays and resets the modes, and must
 * come before applyPreset, which derives its emission rate from the total. After that, each update
 * emits through addParticles, ages and removes, moves the survivors, then hands over to the
 * drawing hooks. Emission stores a change per second for colour, size and spin, so the frame step
 * just adds delta times dt. The texture and the blend function are tied together through
 * refreshBlendFunc.
 */
#include "2d/particles/ParticleSystem.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/particles/ParticleDefaultTexture.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

namespace {

constexpr float kParticleDegreesToRadians = 0.017453292f;
constexpr float kParticleRadiansToDegrees = 57.29578f;

// The emitter's own generator: one rand() seed per emission batch, then a
// 32-bit linear congruential sequence. Each draw is uniform in [-1, 1).
class ParticleRandom {
public:
    explicit ParticleRandom(std::uint32_t seed) : _state(seed) {}
    float next()
    {
        _state = _state * 134775813u + 1u;
        // Puts the low 15 bits of the state into the top of the mantissa of a float whose exponent
        // gives 2 to 4, so value is 2 + k/16384 and the result -1 + k/16384. Seed 0 steps to state
        // 1, so k is 1 and the draw is about -0.99994.
        const std::uint32_t bits = 0x40000000u | ((_state & 0x7FFFu) << 8);
        float value;
        // Copies the bit pattern, since reading an integer through a float pointer would be
        // undefined behaviour.
        std::memcpy(&value, &bits, sizeof(value));
        return value - 3.0f;
    }

private:
    std::uint32_t _state;
};

float clampUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

ParticleSystem::ParticleSystem() = default;

ParticleSystem::~ParticleSystem()
{
    _particleData.release();
    if (_texture)
        _texture->release();
}

Vector<ParticleSystem*>& ParticleSystem::getAllParticleSystems()
{
    // Built on the first call, so it does not depend on the order in which static objects of other
    // files are set up.
    static Vector<ParticleSystem*> systems;
    return systems;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    return initialised(new (std::nothrow) ParticleSystem(),
                       [&](ParticleSystem* system) { return system->initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int numberOfParticles)
{
    return initialised(new (std::nothrow) ParticleSystem(),
                       [&](ParticleSystem* system) { return system->initWithTotalParticles(numberOfParticles); });
}

bool ParticleSystem::init()
{
    return initWithTotalParticles(150);
}

// Also serves to initialise again: the old arrays are released before the new ones are made. A
// refused count changes nothing, but after a failed allocation the total already holds the new
// count and the old arrays are gone.
bool ParticleSystem::initWithTotalParticles(int numberOfParticles)
{
    if (numberOfParticles < 0 || numberOfParticles > kMaxTotalParticles) {
        log("ParticleSystem: %d total particles refused: the count must lie in 0..%d", numberOfParticles,
            kMaxTotalParticles);
        return false;
    }
    _totalParticles = numberOfParticles;
    _particleData.release();
    if (!_particleData.init(numberOfParticles)) {
        log("ParticleSystem: no memory for %d particles", numberOfParticles);
        return false;
    }
    _allocatedParticles = numberOfParticles;
    // A smaller second initialisation must not leave the count pointing past the new arrays.
    _particleCount = std::min(_particleCount, numberOfParticles);
    if (_batchNode) {
        for (int i = 0; i < _totalParticles; ++i)
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
    // These defaults overwrite what was set earlier, so mode, position type, blending and
    // auto-removal have to be chosen after initialisation.
    _isActive = true;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _positionType = PositionType::FREE;
    _emitterMode = Mode::GRAVITY;
    _isAutoRemoveOnFinish = false;
    return true;
}

// --- emission -------------------------------------------------------------------

void ParticleSystem::addParticles(int count)
{
    if (_paused)
        return;
    if (count < 0) {
        log("ParticleSystem::addParticles: count %d refused: it is negative", count);
        return;
    }
    // The arrays may be smaller than the total when a subclass failed to grow them.
    const int room = std::min(_totalParticles, _particleData.maxCount) - _particleCount;
    // Room can be negative when the total was lowered below the live count, hence the clamp to 0
    // here and in the log.
    if (count > room) {
        log("ParticleSystem::addParticles: %d particles cut to the %d free slots", count, std::max(room, 0));
        count = std::max(room, 0);
    }
    // Taken before the test for an empty batch, so update uses up one rand() value even in a frame
    // that emits nothing. Moving the return above this line would change what a run repeated with
    // srand() produces.
    ParticleRandom random(static_cast<std::uint32_t>(std::rand()));
    const int start = _particleCount;
    _particleCount += count;
    const int end = _particleCount;
    if (count <= 0)
        return;

    ParticleData& p = _particleData;
    // Each property is drawn for the whole batch before the next one starts. The order of these
    // loops decides which draw goes to which property, so reordering them changes a repeatable
    // run.
    for (int i = start; i < end; ++i)
        p.timeToLive[i] = std::max(0.0f, _life + _lifeVar * random.next());
    for (int i = start; i < end; ++i)
        p.posx[i] = _sourcePosition.x + _posVar.x * random.next();
    for (int i = start; i < end; ++i)
        p.posy[i] = _sourcePosition.y + _posVar.y * random.next();

    float* colors[4] = {p.colorR, p.colorG, p.colorB, p.colorA};
    float* deltas[4] = {p.deltaColorR, p.deltaColorG, p.deltaColorB, p.deltaColorA};
    const float startColor[4] = {_startColor.r, _startColor.g, _startColor.b, _startColor.a};
    const float startVar[4] = {_startColorVar.r, _startColorVar.g, _startColorVar.b, _startColorVar.a};
    const float endColor[4] = {_endColor.r, _endColor.g, _endColor.b, _endColor.a};
    const float endVar[4] = {_endColorVar.r, _endColorVar.g, _endColorVar.b, _endColorVar.a};
    for (int c = 0; c < 4; ++c)
        for (int i = start; i < end; ++i)
            colors[c][i] = clampUnit(startColor[c] + startVar[c] * random.next());
    // The delta arrays first hold the clamped end colour, then are turned into change per second.
    // Red going from 0.8 to 0 over a life of 4 seconds gives -0.2.
    for (int c = 0; c < 4; ++c) {
        for (int i = start; i < end; ++i)
            deltas[c][i] = clampUnit(endColor[c] + endVar[c] * random.next());
        // A life clamped to 0 makes this division non-finite, but update removes such a particle
        // before it applies the deltas.
        for (int i = start; i < end; ++i)
            deltas[c][i] = (deltas[c][i] - colors[c][i]) / p.timeToLive[i];
    }

    for (int i = start; i < end; ++i)
        p.size[i] = std::max(0.0f, _startSize + _startSizeVar * random.next());
    // The marker value takes no random draws and ignores _endSizeVar; the size then stays as
    // emitted.
    if (_endSize == START_SIZE_EQUAL_TO_END_SIZE) {
        for (int i = start; i < end; ++i)
            p.deltaSize[i] = 0.0f;
    } else {
        for (int i = start; i < end; ++i) {
            const float endSize = std::max(0.0f, _endSize + _endSizeVar * random.next());
            p.deltaSize[i] = (endSize - p.size[i]) / p.timeToLive[i];
        }
    }
    for (int i = start; i < end; ++i)
        p.rotation[i] = _startSpin + _startSpinVar * random.next();
    for (int i = start; i < end; ++i) {
        const float endSpin = _endSpin + _endSpinVar * random.next();
        p.deltaRotation[i] = (endSpin - p.rotation[i]) / p.timeToLive[i];
    }

    // Records where the emitter was at emission: its world position for FREE, its position in the
    // parent for RELATIVE, and zero for GROUPED. The stored value does not change when the emitter
    // moves later.
    Vec2 origin;
    if (_positionType == PositionType::FREE)
        origin = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        origin = _position;
    for (int i = start; i < end; ++i) {
        p.startPosX[i] = origin.x;
        p.startPosY[i] = origin.y;
    }

    if (_emitterMode == Mode::GRAVITY) {
        for (int i = start; i < end; ++i)
            p.modeA.radialAccel[i] = _modeA.radialAccel + _modeA.radialAccelVar * random.next();
        for (int i = start; i < end; ++i)
            p.modeA.tangentialAccel[i] = _modeA.tangentialAccel + _modeA.tangentialAccelVar * random.next();
        for (int i = start; i < end; ++i) {
            // Turns angle and speed into a velocity: 90 degrees at speed 25 gives about (0, 25),
            // straight up, and -90 degrees at speed 5 gives (0, -5).
            const float a = (_angle + _angleVar * random.next()) * kParticleDegreesToRadians;
            const float s = _modeA.speed + _modeA.speedVar * random.next();
            p.modeA.dirX[i] = std::cos(a) * s;
            p.modeA.dirY[i] = std::sin(a) * s;
            // Replaces the start spin drawn above with the negated heading in degrees, so a
            // velocity straight up gives -90.
            if (_modeA.rotationIsDir)
                p.rotation[i] = -std::atan2(p.modeA.dirY[i], p.modeA.dirX[i]) * kParticleRadiansToDegrees;
        }
    } else {
        for (int i = start; i < end; ++i)
            p.modeB.radius[i] = _modeB.startRadius + _modeB.startRadiusVar * random.next();
        for (int i = start; i < end; ++i)
            p.modeB.angle[i] = (_angle + _angleVar * random.next()) * kParticleDegreesToRadians;
        // Despite the array's name, the stored value is in radians a second, which update adds
        // directly to the angle in radians.
        for (int i = start; i < end; ++i)
            p.modeB.degreesPerSecond[i] =
                (_modeB.rotatePerSecond + _modeB.rotatePerSecondVar * random.next()) * kParticleDegreesToRadians;
        if (_modeB.endRadius == START_RADIUS_EQUAL_TO_END_RADIUS) {
            for (int i = start; i < end; ++i)
                p.modeB.deltaRadius[i] = 0.0f;
        } else {
            for (int i = start; i < end; ++i) {
                const float endRadius = _modeB.endRadius + _modeB.endRadiusVar * random.next();
                p.modeB.deltaRadius[i] = (endRadius - p.modeB.radius[i]) / p.timeToLive[i];
            }
        }
    }
}

// Ends emission only; live particles keep moving and ageing in update until their time runs out.
void ParticleSystem::stopSystem()
{
    _isActive = false;
    _elapsed = _duration;
    _emitCounter = 0.0f;
}

// Expires the live particles without removing them here; the next update does that, even one with
// a dt of 0.
void ParticleSystem::resetSystem()
{
    _isActive = true;
    _elapsed = 0.0f;
    for (int i = 0; i < _particleCount; ++i)
        _particleData.timeToLive[i] = 0.0f;
}

// --- the per-frame step -------------------------------------------------------

void ParticleSystem::updateWithNoTime()
{
    update(0.0f);
}

// The order matters: new particles are emitted first and age in the same call, and expired ones
// are removed before the movement loops, which therefore touch live particles alone.
void ParticleSystem::update(float dt)
{
    if (_isActive && _emissionRate != 0.0f) {
        // Seconds per particle. At 10 particles a second this is 0.1, so a counter of 0.25 emits 2
        // and keeps about 0.05 for the next frame.
        const float rate = 1.0f / _emissionRate;
        const int capacity = std::min(_totalParticles, _particleData.maxCount);
        // Time is not saved up while the system is full, which avoids a burst once slots come
        // free.
        if (_particleCount < capacity) {
            _emitCounter += dt;
            if (_emitCounter < 0.0f)
                _emitCounter = 0.0f;
        }
        // In double and bounded before the cast: a rate of zero or a
        // non-finite counter must not reach the integer conversion.
        const double wanted = static_cast<double>(_emitCounter) / static_cast<double>(rate);
        const int room = std::max(0, capacity - _particleCount);
        // Stays 0 when wanted is not a number, because both comparisons below are then false.
        int emitCount = 0;
        if (wanted >= static_cast<double>(room))
            emitCount = room;
        else if (wanted > 0.0)
            emitCount = static_cast<int>(wanted);
        addParticles(emitCount);
        // Charged even when addParticles returned early because emission is paused, so resuming
        // does not release the particles of the paused time.
        _emitCounter -= rate * static_cast<float>(emitCount);

        // Advances only while the system is active with a non-zero rate, so the duration measures
        // emitting time.
        _elapsed = std::max(0.0f, _elapsed + dt);
        if (_duration != DURATION_INFINITY && _duration < _elapsed)
            stopSystem();
    }

    ParticleData& p = _particleData;
    for (int i = 0; i < _particleCount; ++i)
        p.timeToLive[i] -= dt;

    const int countBefore = _particleCount;
    for (int i = 0; i < _particleCount; ++i) {
        if (p.timeToLive[i] > 0.0f)
            continue;
        // Drops expired particles from the tail first, so the one copied into slot i is alive. The
        // loop moves on without testing slot i again. One particle is always kept, which covers
        // the case where the last one has expired too.
        while (_particleCount > 1 && p.timeToLive[_particleCount - 1] <= 0.0f)
            --_particleCount;
        if (i >= _particleCount)
            break;
        p.copyParticle(i, _particleCount - 1);
        --_particleCount;
        if (_particleCount == 0 && _isAutoRemoveOnFinish) {
            // The return below skips the later clean-up, so the slots used at the start of the
            // frame are disabled here, while the batch node is still known.
            if (_batchNode) {
                for (int k = 0; k < countBefore; ++k)
                    _batchNode->disableParticle(_atlasIndex + k);
            }
            unscheduleUpdate();
            if (_parent)
                _parent->removeChild(this, true);
            // Removal from the parent may drop the last reference, so no member may be touched
            // after it.
            return;
        }
    }
    // The quad of particle i sits at the block's slot i, so the slots the
    // shrunk count no longer writes must stop showing what they last held.
    if (_batchNode) {
        for (int k = _particleCount; k < countBefore; ++k)
            _batchNode->disableParticle(_atlasIndex + k);
    }

    const int count = _particleCount;
    const float flip = static_cast<float>(_yCoordFlipped);
    if (_emitterMode == Mode::GRAVITY) {
        for (int i = 0; i < count; ++i) {
            float radialX = 0.0f;
            float radialY = 0.0f;
            const float x = p.posx[i];
            const float y = p.posy[i];
            // A particle exactly at the origin has no outward direction and gets neither radial
            // nor tangential pull; the length test also keeps tiny values out of the division.
            if (x != 0.0f || y != 0.0f) {
                const float length = std::sqrt(x * x + y * y);
                if (length >= 2e-37f) {
                    radialX = x / length;
                    radialY = y / length;
                }
            }
            // The outward direction turned a quarter turn anticlockwise: at (3, 4) radial is (0.6,
            // 0.8) and tangential (-0.8, 0.6). A negative radial acceleration pulls towards the
            // origin.
            const float tangentialX = -radialY;
            const float tangentialY = radialX;
            const float ra = p.modeA.radialAccel[i];
            const float ta = p.modeA.tangentialAccel[i];
            p.modeA.dirX[i] += (_modeA.gravity.x + radialX * ra + tangentialX * ta) * dt;
            p.modeA.dirY[i] += (_modeA.gravity.y + radialY * ra + tangentialY * ta) * dt;
        }
        // Uses the velocity already updated for this frame.
        for (int i = 0; i < count; ++i) {
            p.posx[i] += p.modeA.dirX[i] * dt * flip;
            p.posy[i] += p.modeA.dirY[i] * dt * flip;
        }
    } else {
        for (int i = 0; i < count; ++i)
            p.modeB.angle[i] += p.modeB.degreesPerSecond[i] * dt;
        for (int i = 0; i < count; ++i)
            p.modeB.radius[i] += p.modeB.deltaRadius[i] * dt;
        // Computes the position afresh from angle and radius, so the start position drawn at
        // emission has no effect in this mode. Angle 0 with radius 10 lies at (-10, 0), because
        // both axes are negated.
        for (int i = 0; i < count; ++i) {
            p.posx[i] = -std::cos(p.modeB.angle[i]) * p.modeB.radius[i];
            p.posy[i] = -std::sin(p.modeB.angle[i]) * p.modeB.radius[i] * flip;
        }
    }

    for (int i = 0; i < count; ++i)
        p.colorR[i] += p.deltaColorR[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorG[i] += p.deltaColorG[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorB[i] += p.deltaColorB[i] * dt;
    for (int i = 0; i < count; ++i)
        p.colorA[i] += p.deltaColorA[i] * dt;
    for (int i = 0; i < count; ++i)
        p.size[i] = std::max(0.0f, p.size[i] + p.deltaSize[i] * dt);
    for (int i = 0; i < count; ++i)
        p.rotation[i] += p.deltaRotation[i] * dt;

    updateParticleQuads();
    if (_visible && !_batchNode)
        postStep();
}

// --- stage --------------------------------------------------------------------

void ParticleSystem::onEnter()
{
    Node::onEnter();
    scheduleUpdateWithPriority(1);
    getAllParticleSystems().pushBack(this);
}

void ParticleSystem::onExit()
{
    unscheduleUpdate();
    Node::onExit();
    // Comes last because the list holds a reference, which may be the final one.
    getAllParticleSystems().eraseObject(this);
}

// --- texture, blending, batch ---------------------------------------------------

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (!assignRetained(_texture, texture))
        return;
    refreshBlendFunc();
}

void ParticleSystem::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blendFunc == blendFunc)
        return;
    _blendFunc = blendFunc;
    refreshBlendFunc();
}

// Works in one direction: premultiplied blending falls back to the plain form when the image lacks
// premultiplied alpha, while other functions, additive included, stay as set. Without a texture
// the decision waits for setTexture.
void ParticleSystem::refreshBlendFunc()
{
    if (!_texture)
        return;
    _opacityModifyRGB = false;
    if (_blendFunc == BlendFunc::ALPHA_PREMULTIPLIED) {
        if (_texture->hasPremultipliedAlpha())
            _opacityModifyRGB = true;
        else
            _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    }
}

bool ParticleSystem::isBlendAdditive() const
{
    return _blendFunc == BlendFunc::ADDITIVE;
}

// Writes the function directly and leaves _opacityModifyRGB as the last refresh set it;
// applyPreset relies on this.
void ParticleSystem::setBlendAdditive(bool additive)
{
    if (additive)
        _blendFunc = BlendFunc::ADDITIVE;
    else if (!_texture || _texture->hasPremultipliedAlpha())
        _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    else
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

void ParticleSystem::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    // Kept as a plain pointer without a retain. Attaching numbers the slots from 0, as quad i
    // belongs to particle i.
    _batchNode = batchNode;
    if (batchNode) {
        const int n = std::min(_totalParticles, _particleData.maxCount);
        for (int i = 0; i < n; ++i)
            _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
    }
}

// --- ready-made effects -----------------------------------------------------------

void ParticleSystem::applyPreset(const ParticlePreset& preset)
{
    const Size& winSize = Director::getInstance()->getWinSize();
    // In an 800 by 600 window, fraction (0.5, 1) with offset (0, 10) gives (400, 610), just above
    // the top edge. A variance fraction of 0.5 across gives 400 to either side, the full width.
    // The result is fixed now and does not follow a later resize.
    auto inWindow = [&winSize](const ParticlePreset::WindowPoint& point) {
        return Vec2(winSize.width * point.fraction.x + point.offset.x,
                    winSize.height * point.fraction.y + point.offset.y);
    };
    _duration = preset.duration;
    _emitterMode = Mode::GRAVITY;
    _modeA.gravity = preset.gravity;
    _modeA.radialAccel = preset.radialAccel.value;
    _modeA.radialAccelVar = preset.radialAccel.variance;
    _modeA.tangentialAccel = preset.tangentialAccel.value;
    _modeA.tangentialAccelVar = preset.tangentialAccel.variance;
    _modeA.speed = preset.speed.value;
    _modeA.speedVar = preset.speed.variance;
    _angle = preset.angle.value;
    _angleVar = preset.angle.variance;
    const Vec2 position = inWindow(preset.position);
    setPosition(position.x, position.y);
    _posVar = inWindow(preset.positionVariance);
    _life = preset.life.value;
    _lifeVar = preset.life.variance;
    _startSize = preset.startSize.value;
    _startSizeVar = preset.startSize.variance;
    _endSize = START_SIZE_EQUAL_TO_END_SIZE;
    // A total of 200 over 4 seconds gives 50 a second, which with a mean life of 4 seconds keeps
    // about 200 alive. A total of 0 gives rate 0, and update then skips emission.
    _emissionRate =
        preset.emissionRate > 0.0f ? preset.emissionRate : static_cast<float>(_totalParticles) / preset.emissionSpan;
    _startColor = preset.startColor;
    _startColorVar = preset.startColorVariance;
    _endColor = preset.endColor;
    _endColorVar = preset.endColorVariance;
    using Blend = ParticlePreset::Blend;
    // Set before the image, so the refresh in setTexture sees additive blending and leaves
    // _opacityModifyRGB false. In the other cases it runs with the premultiplied function from
    // initialisation, and the flag it sets for a premultiplied image survives the call below.
    if (preset.blend == Blend::AdditiveUnmultiplied)
        setBlendAdditive(true);
    if (Texture2D* texture = ParticleDefaultTexture::get())
        setTexture(texture);
    if (preset.blend != Blend::AdditiveUnmultiplied)
        setBlendAdditive(preset.blend == Blend::Additive);
}

} // namespace e2d
