#include "2d/easing/EaseQuadraticActionInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuadraticActionInOut* EaseQuadraticActionInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuadraticActionInOut();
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

EaseQuadraticActionInOut* EaseQuadraticActionInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuadraticActionInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuadraticActionInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuadraticActionInOut::update(float time)
{
    _inner->update(tweenfunc::quadEaseInOut(time));
}

} // namespace e2d
