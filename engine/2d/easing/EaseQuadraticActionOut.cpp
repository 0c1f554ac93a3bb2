#include "2d/easing/EaseQuadraticActionOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuadraticActionOut* EaseQuadraticActionOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuadraticActionOut();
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

EaseQuadraticActionOut* EaseQuadraticActionOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuadraticActionOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuadraticActionOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuadraticActionOut::update(float time)
{
    _inner->update(tweenfunc::quadEaseOut(time));
}

} // namespace e2d
