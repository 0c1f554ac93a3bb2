#include "2d/easing/EaseOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseOut* EaseOut::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseOut();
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

EaseOut* EaseOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _rate);
}

EaseOut* EaseOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->reverse()), 1.0f / _rate);
}

void EaseOut::update(float time)
{
    _inner->update(tweenfunc::rateEaseOut(time, _rate));
}

} // namespace e2d
