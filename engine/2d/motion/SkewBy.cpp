#include "2d/motion/SkewBy.h"

namespace e2d {

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    auto* action = new SkewBy();
    action->initWithDuration(duration, deltaSkewX, deltaSkewY);
    action->autorelease();
    return action;
}

bool SkewBy::initWithDuration(float duration, float deltaSkewX, float deltaSkewY)
{
    if (!SkewTo::initWithDuration(duration, deltaSkewX, deltaSkewY)) {
        return false;
    }
    _skewX = deltaSkewX;
    _skewY = deltaSkewY;
    return true;
}

SkewBy* SkewBy::clone() const
{
    return create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const
{
    return create(_duration, -_skewX, -_skewY);
}

void SkewBy::startWithTarget(Node* target)
{
    // The start of SkewTo with the deltas as its end; only the reduced
    // start values are kept from it.
    _endSkewX = _skewX;
    _endSkewY = _skewY;
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

} // namespace e2d
