/*
 * Blinks a node by dividing the action's progress into equal slices, one per blink. The visibility
 * saved at the start is put back in stop(), before the base class's own stop.
 */
#include "2d/motion/Blink.h"

#include <new>

#include "2d/core/Node.h"
#include "base/Log.h"

#include <cmath>

namespace e2d {

Blink* Blink::create(float duration, int blinks)
{
    return initialised(new (std::nothrow) Blink(), duration, blinks);
}

bool Blink::initWithDuration(float duration, int blinks)
{
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _times = blinks;
    return true;
}

Blink* Blink::clone() const
{
    return create(_duration, _times);
}

Blink* Blink::reverse() const
{
    return create(_duration, _times);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _originalState = target->isVisible();
    }
}

void Blink::stop()
{
    if (_target) {
        _target->setVisible(_originalState);
    }
    ActionInterval::stop();
}

void Blink::update(float time)
{
    // Skipped once done: at time 1 the remainder can be 0, which would hide the node.
    if (_target && !isDone()) {
        // Four blinks give slices of 0.25: time 0.3 leaves 0.05, hidden; time 0.4 leaves 0.15,
        // visible.
        const float slice = 1.0f / static_cast<float>(_times);
        const float m = std::fmod(time, slice);
        _target->setVisible(m > slice / 2.0f);
    }
}

} // namespace e2d
