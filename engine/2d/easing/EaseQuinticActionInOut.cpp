#include "2d/easing/EaseQuinticActionInOut.h"

#include "2d/easing/TweenFunction.h"

#include <new>

namespace e2d {

EaseQuinticActionInOut* EaseQuinticActionInOut::create(ActionInterval* action)
{
    auto* ease = new (std::nothrow) EaseQuinticActionInOut();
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

EaseQuinticActionInOut* EaseQuinticActionInOut::clone() const
{
    if (!_inner) {
        return nullptr;
    }
    return create(dynamic_cast<ActionInterval*>(_inner->clone()));
}

ActionEase* EaseQuinticActionInOut::reverse() const
{
    if (!_inner) {
        return nullptr;
    }
    return EaseQuinticActionInOut::create(dynamic_cast<ActionInterval*>(_inner->reverse()));
}

void EaseQuinticActionInOut::update(float time)
{
    _inner->update(tweenfunc::quintEaseInOut(time));
}

} // namespace e2d
