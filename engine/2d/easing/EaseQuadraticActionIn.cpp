#include "2d/easing/EaseQuadraticActionIn.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuadraticActionIn* EaseQuadraticActionIn::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuadraticActionIn();
    if (!ease) {
        return nullptr;
    }
    if (!ease->initWithAction(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

EaseQuadraticActionIn* EaseQuadraticActionIn::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuadraticActionIn::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuadraticActionIn::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuadraticActionIn::update(float time)
{
    _inner->update(tweenfunc::quadEaseIn(time));
}

} // namespace e2d
