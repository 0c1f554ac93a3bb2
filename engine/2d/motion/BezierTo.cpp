/*
 * Reuses BezierBy's evaluation by rewriting its relative curve at each start.
 */
#include "2d/motion/BezierTo.h"

#include <new>

namespace e2d {

BezierTo* BezierTo::create(float duration, const ccBezierConfig& config)
{
    return initialised(new (std::nothrow) BezierTo(), duration, config);
}

void BezierTo::startWithTarget(Node* target)
{
    // Must run first, as it records the start position subtracted below.
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _argument.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _argument.controlPoint_2 - _startPosition;
    _config.endPosition = _argument.endPosition - _startPosition;
}

} // namespace e2d
