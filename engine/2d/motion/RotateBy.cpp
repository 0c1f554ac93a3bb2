/*
 * Turns a node by adding a share of an angle to the rotation read at the start. One flag, set by
 * the init overload used, decides whether start and update work on the 3D rotation or on the two
 * skew angles. Both have to follow the same flag, or the start angle would not match what is
 * written.
 */
#include "2d/motion/RotateBy.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return initialised(new (std::nothrow) RotateBy(), duration, deltaAngle);
}

RotateBy* RotateBy::create(float duration, float deltaAngleX, float deltaAngleY)
{
    return initialised(new (std::nothrow) RotateBy(), duration, deltaAngleX, deltaAngleY);
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return initialised(new (std::nothrow) RotateBy(), duration, deltaAngle3D);
}

bool RotateBy::initWithDuration(float duration, float deltaAngle)
{
    // Equal angles on both skew axes turn the node as a whole.
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY)
{
    if (!initWithDuration(duration, Vec3(deltaAngleX, deltaAngleY, 0.0f))) {
        return false;
    }
    // The 3D init sets the flag to true, so it has to be cleared after that call.
    _is3D = false;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _argument = _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

void RotateBy::startWithTarget(Node* target)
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
}

void RotateBy::update(float time)
{
    if (!_target) {
        return;
    }
    // Angles are computed from the recorded start, so a start of 30 and a delta of 90 give 75 at
    // time 0.5, overwriting changes others made to them meanwhile.
    if (_is3D) {
        _target->setRotation3D(_startAngle + _deltaAngle * time);
    } else {
        _target->setRotationSkewX(_startAngle.x + _deltaAngle.x * time);
        _target->setRotationSkewY(_startAngle.y + _deltaAngle.y * time);
    }
}

} // namespace e2d
