/*
 * Animates a node's skew to fixed angles. Each start reads the node's skew, reduces it and takes
 * the short way to the end angles; update then sets start + delta * time on both axes.
 */
#include "2d/motion/SkewTo.h"

#include "2d/core/Node.h"

#include <cmath>
#include <new>

namespace e2d {

SkewTo* SkewTo::create(float duration, float skewX, float skewY)
{
    return initialised(new (std::nothrow) SkewTo(), duration, skewX, skewY);
}

bool SkewTo::initWithDuration(float duration, float skewX, float skewY)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _skewX = _endSkewX = skewX;
    _skewY = _endSkewY = skewY;
    return true;
}

namespace {

float skewShortWay(float delta)
{
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    if (delta < -180.0f) {
        delta += 360.0f;
    }
    return delta;
}

} // namespace

void SkewTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    const float skewX = target->getSkewX();
    // fmod keeps the sign of its first operand, so a skew x of 190 becomes 10 and -190 becomes
    // -10.
    _startSkewX = skewX > 0.0f ? std::fmod(skewX, 180.0f) : std::fmod(skewX, -180.0f);
    _deltaX = skewShortWay(_endSkewX - _startSkewX);

    const float skewY = target->getSkewY();
    _startSkewY = skewY > 0.0f ? std::fmod(skewY, 360.0f) : std::fmod(skewY, -360.0f);
    // From 350 to 10 the difference -340 becomes +20.
    _deltaY = skewShortWay(_endSkewY - _startSkewY);
}

void SkewTo::update(float time)
{
    if (!_target) {
        return;
    }
    _target->setSkewX(_startSkewX + _deltaX * time);
    _target->setSkewY(_startSkewY + _deltaY * time);
}

} // namespace e2d
