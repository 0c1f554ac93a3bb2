#include "2d/motion/SkewBy.h"

#include <new>

namespace e2d {

SkewBy* SkewBy::create(float duration, float deltaSkewX, float deltaSkewY)
{
    return initialised(new (std::nothrow) SkewBy(), duration, deltaSkewX, deltaSkewY);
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
