/*
 * Turns a node to absolute angles on top of RotateBy: after each base start, the turn on each axis
 * in use is replaced by the short way from the reduced start angle to the angle create was given.
 */
#include "2d/motion/RotateTo.h"

#include <cmath>
#include <new>

namespace e2d {

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY)
{
    return initialised(new (std::nothrow) RotateTo(), duration, dstAngleX, dstAngleY);
}

RotateTo* RotateTo::create(float duration, float dstAngle)
{
    return initialised(new (std::nothrow) RotateTo(), duration, dstAngle);
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D)
{
    return initialised(new (std::nothrow) RotateTo(), duration, dstAngle3D);
}

void RotateTo::calculateAngles(float& start, float& delta, float destination)
{
    start = start > 0.0f ? std::fmod(start, 360.0f) : std::fmod(start, -360.0f);
    delta = destination - start;
    // From 350 to 10 delta is -340, which the second test turns into +20; from 10 to 350 it is 340
    // and becomes -20.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    if (delta < -180.0f) {
        delta += 360.0f;
    }
}

void RotateTo::startWithTarget(Node* target)
{
    RotateBy::startWithTarget(target);
    if (!target) {
        return;
    }
    calculateAngles(_startAngle.x, _deltaAngle.x, _argument.x);
    calculateAngles(_startAngle.y, _deltaAngle.y, _argument.y);
    if (_is3D) {
        calculateAngles(_startAngle.z, _deltaAngle.z, _argument.z);
    }
}

} // namespace e2d
