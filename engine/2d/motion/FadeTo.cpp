#include "2d/motion/FadeTo.h"

#include <new>

#include "2d/core/Node.h"
#include "math/TruncatedInt.h"

namespace e2d {

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    return initialised(new (std::nothrow) FadeTo(), duration, opacity);
}

bool FadeTo::initWithDuration(float duration, std::uint8_t opacity)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return create(_duration, _toOpacity);
}

FadeTo* FadeTo::reverse() const
{
    return nullptr;
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float time)
{
    if (_target) {
        const float value = _fromOpacity + (_toOpacity - _fromOpacity) * time;
        // Through int so an eased progress outside [0, 1] wraps to a byte;
        // one far outside ends at the integer range first.
        _target->setOpacity(static_cast<std::uint8_t>(truncatedInt(value)));
    }
}

} // namespace e2d
