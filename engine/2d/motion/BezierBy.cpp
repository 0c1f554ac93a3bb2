/*
 * Moves a node along a cubic curve by adding the curve's offset to a base position on each update.
 * The base is recorded at the start and shifted by outside movement. _argument stays as given for
 * clone, while _config is the curve evaluated.
 */
#include "2d/motion/BezierBy.h"

#include "2d/core/Node.h"

#include <new>

namespace e2d {

namespace {

// The curve's start point is the origin.
float bezierByOffset(float c1, float c2, float end, float t)
{
    // At t = 0.5 with c1 = 8, c2 = 16 and end = 8 this gives 3 + 6 + 1 = 10.
    const float u = 1.0f - t;
    return 3.0f * t * u * u * c1 + 3.0f * t * t * u * c2 + t * t * t * end;
}

} // namespace

BezierBy* BezierBy::create(float duration, const ccBezierConfig& config)
{
    return initialised(new (std::nothrow) BezierBy(), duration, config);
}

bool BezierBy::initWithDuration(float duration, const ccBezierConfig& config)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _argument = _config = config;
    return true;
}

BezierBy* BezierBy::reverse() const
{
    ccBezierConfig reversed;
    // Measures the curve from its old end and swaps the controls: end 100 with controls 20 and 70
    // becomes end -100 with controls -30 and -80.
    reversed.endPosition = -_config.endPosition;
    reversed.controlPoint_1 = _config.controlPoint_2 - _config.endPosition;
    reversed.controlPoint_2 = _config.controlPoint_1 - _config.endPosition;
    return create(_duration, reversed);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition();
    }
}

void BezierBy::update(float time)
{
    if (!_target) {
        return;
    }
    const float x = bezierByOffset(_config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, time);
    const float y = bezierByOffset(_config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, time);

    const Vec2 current = _target->getPosition();
    _startPosition += current - _previousPosition;
    const Vec2 next(_startPosition.x + x, _startPosition.y + y);
    _target->setPosition(next);
    _previousPosition = next;
}

} // namespace e2d
