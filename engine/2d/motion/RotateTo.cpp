#include "2d/motion/RotateTo.h"

#include "2d/core/Node.h"

#include <cmath>

namespace e2d {

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration, dstAngleX, dstAngleY);
    action->autorelease();
    return action;
}

RotateTo* RotateTo::create(float duration, float dstAngle)
{
    return create(duration, dstAngle, dstAngle);
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D)
{
    auto* action = new RotateTo();
    action->initWithDuration(duration, dstAngle3D);
    action->autorelease();
    return action;
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _dstAngle = Vec3(dstAngleX, dstAngleY, 0.0f);
    _is3D = false;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _dstAngle = dstAngle3D;
    _is3D = true;
    return true;
}

RotateTo* RotateTo::clone() const
{
    if (_is3D) {
        return create(_duration, _dstAngle);
    }
    return create(_duration, _dstAngle.x, _dstAngle.y);
}

RotateTo* RotateTo::reverse() const
{
    return nullptr;
}

void RotateTo::calculateAngles(float& start, float& delta, float destination)
{
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    delta = destination - start;
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    if (delta < -180.0f) {
        delta += 360.0f;
    }
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    if (_is3D) {
        _startAngle = target->getRotation3D();
    } else {
        _startAngle = Vec3(target->getRotationSkewX(), target->getRotationSkewY(), 0.0f);
    }
    calculateAngles(_startAngle.x, _diffAngle.x, _dstAngle.x);
    calculateAngles(_startAngle.y, _diffAngle.y, _dstAngle.y);
    if (_is3D) {
        calculateAngles(_startAngle.z, _diffAngle.z, _dstAngle.z);
    }
}

void RotateTo::update(float time)
{
    if (!_target) {
        return;
    }
    if (_is3D) {
        _target->setRotation3D(_startAngle + _diffAngle * time);
    } else {
        _target->setRotationSkewX(_startAngle.x + _diffAngle.x * time);
        _target->setRotationSkewY(_startAngle.y + _diffAngle.y * time);
    }
}

} // namespace e2d
