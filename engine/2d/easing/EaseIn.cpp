#include "2d/easing/EaseIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseIn* EaseIn::create(ActionInterval* action, float rate)
{
    auto* ease = new (std::nothrow) EaseIn();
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

EaseIn* EaseIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()), _rate);
}

EaseIn* EaseIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->reverse()), 1.0f / _rate);
}

void EaseIn::update(float time)
{
    _inner->update(tweenfunc::rateEaseIn(time, _rate));
}

} // namespace e2d
