/*
 * Places the node at a start point plus a linear share of the offset plus a parabola repeated once
 * per jump. startWithTarget has to record the start before update can use it. Between updates the
 * start shifts by whatever else moved the node.
 */
#include "2d/motion/JumpBy.h"

#include "2d/core/Node.h"
#include "base/Log.h"

#include <cmath>
#include <new>

namespace e2d {

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps)
{
    return initialised(new (std::nothrow) JumpBy(), duration, position, height, jumps);
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    return initJump(duration, position, height, jumps, "JumpBy::initWithDuration error: Number of jumps must be >= 0");
}

bool JumpBy::initJump(float duration, const Vec2& position, float height, int jumps, const char* refusal)
{
    if (jumps < 0) {
        log("%s", refusal);
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _argument = _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition();
    }
}

void JumpBy::update(float time)
{
    if (!_target) {
        return;
    }
    // With 2 jumps and height 50, time 0.25 gives frac 0.5 and a lift of 50 * 4 * 0.5 * 0.5 = 50,
    // the peak; at time 0.5 frac is 0 and the lift is gone.
    const float frac = std::fmod(time * static_cast<float>(_jumps), 1.0f);
    const float y = _height * 4.0f * frac * (1.0f - frac) + _delta.y * time;
    const float x = _delta.x * time;

    const Vec2 current = _target->getPosition();
    _startPosition = _startPosition + (current - _previousPosition);
    const Vec2 next(_startPosition.x + x, _startPosition.y + y);
    _target->setPosition(next);
    _previousPosition = next;
}

} // namespace e2d
