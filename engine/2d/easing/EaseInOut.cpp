#include "2d/easing/EaseInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseInOut* EaseInOut::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseInOut();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action, rate)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseInOut* EaseInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _rate);
}

EaseInOut* EaseInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->reverse()), 1.0f / _rate);
}

void EaseInOut::update(float time)
{
    _inner->update(tweenfunc::rateEaseInOut(time, _rate));
}

} // namespace e2d
